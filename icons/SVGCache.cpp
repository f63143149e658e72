#include "SVGCache.h"

#include "NodeUtilities.h"

#include <Bitmap.h>
#include <Node.h>

#include <cstdlib>
#include <memory>

std::map<BitmapCacheKey, BBitmap*> gBitmapCache;
std::mutex gBitmapCacheLock;

namespace {

// Deletes the cached bitmaps when the program ends. Defined after the map
// and its lock, it is destroyed before them.
struct BitmapCacheReleaser {
	~BitmapCacheReleaser()
	{
		std::lock_guard<std::mutex> lock(gBitmapCacheLock);
		for (auto& [key, bitmap] : gBitmapCache)
			delete bitmap;
		gBitmapCache.clear();
	}
} sBitmapCacheReleaser;


struct FreeDeleter {
	void operator()(char* buffer) const { free(buffer); }
};

constexpr const char* kIconAttribute = "BEOS:V:STD_ICON";

}	// namespace


BitmapCacheKey::BitmapCacheKey(const MD4Hash& digest, int32 size)
	:
	fDigest(digest),
	fSize(size)
{
}


bool
BitmapCacheKey::operator==(const BitmapCacheKey& other) const
{
	return fSize == other.fSize && fDigest == other.fDigest;
}


bool
BitmapCacheKey::operator<(const BitmapCacheKey& other) const
{
	if (fSize != other.fSize)
		return fSize < other.fSize;
	return fDigest < other.fDigest;
}


BBitmap*
getBitmap(const char* path, int32 size, bool useCache)
{
	if (path == nullptr)
		return nullptr;
	return getBitmap(BNode(path), path, size, useCache);
}


BBitmap*
getBitmap(const BNode& node, const char* path, int32 size, bool useCache)
{
	if (path == nullptr)
		return nullptr;

	int32 length = 0;
	std::unique_ptr<char, FreeDeleter> data(ReadAttribute(node, kIconAttribute, &length));
	if (data == nullptr || length <= 0)
		return ReadNodeIcon(node, path, size);

	MD4Hash digest;
	digest.CalcHash(data.get(), length);
	data.reset();
	BitmapCacheKey key(digest, size);

	if (useCache) {
		std::lock_guard<std::mutex> lock(gBitmapCacheLock);
		auto found = gBitmapCache.find(key);
		if (found != gBitmapCache.end())
			return new BBitmap(*found->second);
	}

	// Rendered outside the lock: see the header.
	std::unique_ptr<BBitmap> rendered(ReadNodeIcon(node, path, size));
	if (rendered == nullptr)
		return nullptr;
	// The caller's copy is made before the cache takes the bitmap over, so
	// the cached one is never touched outside the lock.
	BBitmap* copy = new BBitmap(*rendered);

	std::unique_ptr<BBitmap> displaced;
	{
		std::lock_guard<std::mutex> lock(gBitmapCacheLock);
		auto [slot, inserted] = gBitmapCache.try_emplace(key, rendered.get());
		if (!inserted) {
			displaced.reset(slot->second);
			slot->second = rendered.get();
		}
		rendered.release();
	}
	return copy;
}
