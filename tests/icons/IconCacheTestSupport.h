// What the icon cache's tests share: files with and without icon data on a
// private boot volume, the cache's keys and entries as the tests see them,
// and bitmap comparison.
#pragma once

#include "BrowserTestSupport.h"

#include <testsupport/TemporaryBoot.h>

#include <Bitmap.h>
#include <Entry.h>
#include <SVGCache.h>
#include <TrackerIcon.h>
#include <TypeConstants.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>

namespace icons_test {

// A valid two-colour icon. The tag, an XML comment, changes the data but not
// the drawing, so each test has keys of its own in the one cache the
// program has.
inline std::string
IconSvg(const std::string& tag)
{
	return "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 16 16'><!-- " + tag + " -->"
		"<rect x='1' y='1' width='14' height='14' rx='3' fill='#3465a4'/>"
		"<circle cx='8' cy='8' r='4' fill='#fce94f'/></svg>";
}


inline BitmapCacheKey
KeyOf(const std::string& data, int32 size)
{
	MD4Hash digest;
	digest.CalcHash(data.data(), int32(data.size()));
	return BitmapCacheKey(digest, size);
}


inline size_t
CacheSize()
{
	std::lock_guard<std::mutex> lock(gBitmapCacheLock);
	return gBitmapCache.size();
}


// The cache's own bitmap for key, or null.
inline BBitmap*
CachedBitmap(const BitmapCacheKey& key)
{
	std::lock_guard<std::mutex> lock(gBitmapCacheLock);
	auto found = gBitmapCache.find(key);
	return found != gBitmapCache.end() ? found->second : nullptr;
}


// The platform's icon of the entry itself, drawn now, past any cache.
inline std::unique_ptr<BBitmap>
PlatformIcon(const std::string& path, int32 size)
{
	BEntry entry(path.c_str(), false);
	const BBitmap* icon = Z::Tracker::GetTrackerIcon(entry, uint32(size));
	return icon != nullptr ? std::make_unique<BBitmap>(*icon) : nullptr;
}


// Same bounds, colour space, layout and bits.
inline testing::AssertionResult
SameBitmap(const BBitmap* a, const BBitmap* b)
{
	if (a == nullptr || b == nullptr)
		return testing::AssertionFailure() << "a null bitmap";
	if (a->Bounds() != b->Bounds() || a->ColorSpace() != b->ColorSpace()
		|| a->BytesPerRow() != b->BytesPerRow() || a->BitsLength() != b->BitsLength()) {
		return testing::AssertionFailure() << "shapes differ";
	}
	if (memcmp(a->Bits(), b->Bits(), size_t(a->BitsLength())) != 0)
		return testing::AssertionFailure() << "bits differ";
	return testing::AssertionSuccess();
}


inline bool
IsSquare(const BBitmap* bitmap, int32 size)
{
	return bitmap != nullptr && bitmap->ColorSpace() == B_RGBA32
		&& bitmap->Bounds() == BRect(0, 0, size - 1, size - 1);
}


class IconCacheTest : public testing::Test {
protected:
	// A file at /boot/home/icons/<leaf>; with icon data when svg is given.
	std::string MakeIconFile(const std::string& leaf, const std::string* svg = nullptr)
	{
		std::string path = "/boot/home/icons/" + leaf;
		browser_test::MakeFile(fBoot.Host(path));
		if (svg != nullptr)
			browser_test::WriteBytes(path, "BEOS:V:STD_ICON", *svg, B_RAW_TYPE);
		return path;
	}

	testsupport::TemporaryBoot fBoot;
};

}	// namespace icons_test
