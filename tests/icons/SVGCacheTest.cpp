// getBitmap on real files with real icon attributes: what is cached under
// which key, that callers always get bitmaps of their own, and what is
// never cached.
#include "IconCacheTestSupport.h"

#include <Bitmap.h>
#include <SVGCache.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

using namespace icons_test;

namespace {

using IconCache = IconCacheTest;

}	// namespace


TEST_F(IconCache, FilesWithTheSameIconDataShareOneEntry)
{
	std::string svg = IconSvg("shared");
	std::string first = MakeIconFile("first", &svg);
	std::string second = MakeIconFile("second", &svg);
	std::filesystem::create_symlink("first", fBoot.Host("/boot/home/icons/link"));
	size_t before = CacheSize();

	std::unique_ptr<BBitmap> one(getBitmap(first.c_str(), 16, true));
	BBitmap* cached = CachedBitmap(KeyOf(svg, 16));
	ASSERT_NE(cached, nullptr);
	std::unique_ptr<BBitmap> two(getBitmap(second.c_str(), 16, true));
	// The link's node is its target's: the same data.
	std::unique_ptr<BBitmap> three(getBitmap("/boot/home/icons/link", 16, true));

	EXPECT_EQ(CacheSize(), before + 1);
	EXPECT_EQ(CachedBitmap(KeyOf(svg, 16)), cached);
	EXPECT_TRUE(IsSquare(one.get(), 16));
	EXPECT_NE(one.get(), two.get());
	EXPECT_NE(one.get(), cached);
	EXPECT_NE(two.get(), cached);
	EXPECT_NE(one->Bits(), two->Bits());
	EXPECT_TRUE(SameBitmap(one.get(), two.get()));
	EXPECT_TRUE(SameBitmap(three.get(), one.get()));
	EXPECT_TRUE(SameBitmap(one.get(), PlatformIcon(first, 16).get()));
}


TEST_F(IconCache, EachSizeHasAnEntryOfItsOwn)
{
	std::string svg = IconSvg("sizes");
	std::string path = MakeIconFile("sized", &svg);
	size_t before = CacheSize();

	std::unique_ptr<BBitmap> small(getBitmap(path.c_str(), 16, true));
	std::unique_ptr<BBitmap> large(getBitmap(path.c_str(), 32, true));
	std::unique_ptr<BBitmap> smallAgain(getBitmap(path.c_str(), 16, true));

	EXPECT_EQ(CacheSize(), before + 2);
	EXPECT_NE(CachedBitmap(KeyOf(svg, 16)), nullptr);
	EXPECT_NE(CachedBitmap(KeyOf(svg, 32)), nullptr);
	EXPECT_TRUE(IsSquare(small.get(), 16));
	EXPECT_TRUE(IsSquare(large.get(), 32));
	EXPECT_TRUE(SameBitmap(large.get(), PlatformIcon(path, 32).get()));
	EXPECT_TRUE(SameBitmap(smallAgain.get(), small.get()));
}


TEST_F(IconCache, FilesWithoutIconDataAreNeverCached)
{
	std::string empty;
	std::string folder = "/boot/home/icons/folder";
	browser_test::MakeFolders(fBoot.Host(folder));
	std::string typed = MakeIconFile("typed");
	browser_test::WriteBytes(typed, "BEOS:TYPE", browser_test::WithNul("text/plain"));
	std::filesystem::create_symlink("gone", fBoot.Host("/boot/home/icons/dangling"));
	std::filesystem::create_symlink("typed", fBoot.Host("/boot/home/icons/to-typed"));

	const std::string paths[] = {
		MakeIconFile("plain"),
		MakeIconFile("empty", &empty),
		typed,
		folder,
		"/boot/home/icons/to-typed",
		"/boot/home/icons/dangling",
		"/boot/home/icons/not-there",
	};
	size_t before = CacheSize();
	for (const std::string& path : paths) {
		for (bool useCache : {true, false}) {
			std::unique_ptr<BBitmap> icon(getBitmap(path.c_str(), 16, useCache));
			EXPECT_TRUE(IsSquare(icon.get(), 16)) << path;
			EXPECT_TRUE(SameBitmap(icon.get(), PlatformIcon(path, 16).get())) << path;
		}
	}
	EXPECT_EQ(CacheSize(), before);
}


TEST_F(IconCache, HitsCopyTheCachedBitmap)
{
	std::string svg = IconSvg("hits");
	std::string path = MakeIconFile("hit", &svg);
	std::unique_ptr<BBitmap> expected = PlatformIcon(path, 16);

	// What the caller does with its bitmap stays with it.
	BBitmap* first = getBitmap(path.c_str(), 16, true);
	ASSERT_NE(first, nullptr);
	memset(first->Bits(), 0x5a, size_t(first->BitsLength()));
	delete first;
	BBitmap* cached = CachedBitmap(KeyOf(svg, 16));
	ASSERT_NE(cached, nullptr);
	EXPECT_TRUE(SameBitmap(cached, expected.get()));

	std::unique_ptr<BBitmap> second(getBitmap(path.c_str(), 16, true));
	EXPECT_TRUE(SameBitmap(second.get(), expected.get()));

	// A hit does not render: it shows whatever the cache holds.
	memset(cached->Bits(), 0x11, size_t(cached->BitsLength()));
	std::unique_ptr<BBitmap> third(getBitmap(path.c_str(), 16, true));
	EXPECT_TRUE(SameBitmap(third.get(), cached));
	EXPECT_FALSE(SameBitmap(third.get(), expected.get()));
}


TEST_F(IconCache, WithoutTheCacheTheIconRendersAndReplacesTheEntry)
{
	std::string svg = IconSvg("refresh");
	std::string path = MakeIconFile("refreshed", &svg);
	std::unique_ptr<BBitmap> expected = PlatformIcon(path, 16);
	size_t before = CacheSize();

	// Not cached yet: stored all the same.
	std::unique_ptr<BBitmap> first(getBitmap(path.c_str(), 16, false));
	EXPECT_EQ(CacheSize(), before + 1);
	BBitmap* cached = CachedBitmap(KeyOf(svg, 16));
	ASSERT_NE(cached, nullptr);
	EXPECT_NE(first.get(), cached);
	memset(cached->Bits(), 0x11, size_t(cached->BitsLength()));

	// Cached: rendered afresh, and the fresh bitmap takes the old one's place.
	std::unique_ptr<BBitmap> second(getBitmap(path.c_str(), 16, false));
	EXPECT_TRUE(SameBitmap(second.get(), expected.get()));
	EXPECT_EQ(CacheSize(), before + 1);
	BBitmap* replaced = CachedBitmap(KeyOf(svg, 16));
	EXPECT_NE(replaced, cached);
	EXPECT_NE(replaced, second.get());
	EXPECT_TRUE(SameBitmap(replaced, expected.get()));

	std::unique_ptr<BBitmap> third(getBitmap(path.c_str(), 16, true));
	EXPECT_TRUE(SameBitmap(third.get(), expected.get()));
}


TEST_F(IconCache, NoIconAtAnUnusableSizeOrPath)
{
	std::string svg = IconSvg("no size");
	std::string withData = MakeIconFile("data", &svg);
	std::string without = MakeIconFile("none");
	size_t before = CacheSize();

	for (int32 size : {0, -16, int32(Z::Tracker::kMaxTrackerIconSize) + 1}) {
		for (bool useCache : {true, false}) {
			EXPECT_EQ(getBitmap(withData.c_str(), size, useCache), nullptr) << size;
			EXPECT_EQ(getBitmap(without.c_str(), size, useCache), nullptr) << size;
		}
	}
	EXPECT_EQ(getBitmap(nullptr, 16, true), nullptr);
	EXPECT_EQ(CacheSize(), before);
}
