// The cache's lock: many threads copying cached icons while one thread
// keeps replacing an entry they read. Only that one thread renders, so Qt
// draws on one thread at a time and ThreadSanitizer sees every access to the
// map and its bitmaps.
#include "IconCacheTestSupport.h"

#include <Bitmap.h>
#include <SVGCache.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace icons_test;

namespace {

using IconCacheLock = IconCacheTest;

}	// namespace


TEST_F(IconCacheLock, HitsStayWholeWhileAnEntryIsReplaced)
{
	std::string steadySvg = IconSvg("lock steady");
	std::string replacedSvg = IconSvg("lock replaced");
	std::string steady = MakeIconFile("steady", &steadySvg);
	std::string replaced = MakeIconFile("replaced", &replacedSvg);
	std::unique_ptr<BBitmap> expected = PlatformIcon(steady, 16);
	ASSERT_TRUE(SameBitmap(expected.get(), PlatformIcon(replaced, 16).get()));
	delete getBitmap(steady.c_str(), 16, true);
	delete getBitmap(replaced.c_str(), 16, true);
	BBitmap* steadyBitmap = CachedBitmap(KeyOf(steadySvg, 16));
	size_t before = CacheSize();

	constexpr int kReaders = 6;
	constexpr int kReplacements = 40;
	std::atomic<bool> done{false};
	std::atomic<int> wrong{0};
	std::atomic<int> hits{0};
	std::vector<std::thread> readers;
	for (int r = 0; r < kReaders; r++) {
		readers.emplace_back([&, r] {
			const std::string& path = r % 2 == 0 ? replaced : steady;
			// At least a few reads each, however fast the replacing goes.
			for (int i = 0; !done.load() || i < 20; i++) {
				std::unique_ptr<BBitmap> icon(getBitmap(path.c_str(), 16, true));
				if (!SameBitmap(icon.get(), expected.get()))
					wrong++;
				hits++;
			}
		});
	}
	for (int i = 0; i < kReplacements; i++) {
		std::unique_ptr<BBitmap> icon(getBitmap(replaced.c_str(), 16, false));
		if (!SameBitmap(icon.get(), expected.get()))
			wrong++;
	}
	done = true;
	for (std::thread& reader : readers)
		reader.join();

	EXPECT_EQ(wrong.load(), 0);
	EXPECT_GE(hits.load(), kReaders * 20);
	EXPECT_EQ(CacheSize(), before);
	EXPECT_EQ(CachedBitmap(KeyOf(steadySvg, 16)), steadyBitmap);
}
