// The icon cache: one bitmap for each distinct icon data and size, so that
// the many rows whose files carry the same icon render it once.
//
// Keys are the digest of a file's "BEOS:V:STD_ICON" data and the size drawn.
// Entries stay until the program ends: icon data is small and repeats, so
// the cache never grows far. The cache owns its bitmaps and never hands one
// out; callers always get a copy of their own.
//
// Locking: the result views build their rows on background threads, outside
// the window's lock, so the cache has a lock of its own, gBitmapCacheLock.
// It is held only around a look-up or an insert, never while an icon
// renders, so one slow icon holds up no other row. Two threads missing the
// same key at once therefore both render it; the later insert replaces the
// earlier bitmap (and deletes it). Whoever reads gBitmapCache from outside
// holds the lock too.
#pragma once

#include "Hash.h"

#include <SupportDefs.h>

#include <map>
#include <mutex>

class BBitmap;
class BNode;

// Which icon data, at which size in pixels.
class BitmapCacheKey {
public:
	BitmapCacheKey(const MD4Hash& digest, int32 size);

	const MD4Hash& Digest() const { return fDigest; }
	int32 Size() const { return fSize; }

	bool operator==(const BitmapCacheKey& other) const;
	bool operator!=(const BitmapCacheKey& other) const { return !(*this == other); }
	// By size, then by digest.
	bool operator<(const BitmapCacheKey& other) const;

private:
	MD4Hash fDigest;
	int32 fSize;
};

// The cached bitmaps, owned by the cache and released when the program ends.
extern std::map<BitmapCacheKey, BBitmap*> gBitmapCache;
extern std::mutex gBitmapCacheLock;

// A new bitmap (the caller deletes it) with the icon of the file at path,
// size pixels square; null when the platform has no icon at that size.
// Files with icon data share one cached rendering per size; with useCache
// false the icon renders afresh and replaces the cached one. Files without
// icon data show the platform's icon for their type, never cached: the
// platform keeps those itself.
BBitmap* getBitmap(const char* path, int32 size, bool useCache);
// The same for the node already open on path, which spares opening it again
// (and, where the entry is no link, reading through its path).
BBitmap* getBitmap(const BNode& node, const char* path, int32 size, bool useCache);
