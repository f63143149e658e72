// getBitmap from several threads at once, each rendering its misses: every
// caller gets the right icon, and the racing inserts leave one entry a key.
// The renders draw through Qt on every thread, which ThreadSanitizer cannot
// see into: this one runs in the normal and ASan builds only.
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

using IconCacheRenderThreads = IconCacheTest;

}	// namespace


TEST_F(IconCacheRenderThreads, ConcurrentMissesGiveEachCallerTheRightIcon)
{
	// Three distinct icons, each on two files, and a file without one, at
	// two sizes.
	struct Case {
		std::string path;
		int32 size;
		std::unique_ptr<BBitmap> expected;
	};
	std::vector<std::string> svgs;
	std::vector<Case> cases;
	for (int icon = 0; icon < 3; icon++) {
		svgs.push_back(IconSvg("threads " + std::to_string(icon)));
		for (int copy = 0; copy < 2; copy++) {
			std::string path = MakeIconFile(
				"icon" + std::to_string(icon) + "-" + std::to_string(copy), &svgs.back());
			for (int32 size : {16, 32})
				cases.push_back({path, size, PlatformIcon(path, size)});
		}
	}
	std::string plain = MakeIconFile("plain");
	for (int32 size : {16, 32})
		cases.push_back({plain, size, PlatformIcon(plain, size)});
	size_t before = CacheSize();

	constexpr int kThreads = 8;
	constexpr int kRounds = 20;
	std::atomic<int> wrong{0};
	std::atomic<int> ready{0};
	std::vector<std::thread> threads;
	for (int t = 0; t < kThreads; t++) {
		threads.emplace_back([&, t] {
			// Start together, so the first misses race.
			ready++;
			while (ready.load() < kThreads)
				std::this_thread::yield();
			for (int round = 0; round < kRounds; round++) {
				for (size_t i = 0; i < cases.size(); i++) {
					const Case& each = cases[(i + size_t(t)) % cases.size()];
					bool useCache = (round + t) % 5 != 0;
					std::unique_ptr<BBitmap> icon(
						getBitmap(each.path.c_str(), each.size, useCache));
					if (!SameBitmap(icon.get(), each.expected.get()))
						wrong++;
				}
			}
		});
	}
	for (std::thread& thread : threads)
		thread.join();

	EXPECT_EQ(wrong.load(), 0);
	EXPECT_EQ(CacheSize(), before + svgs.size() * 2);
	for (const std::string& svg : svgs) {
		for (int32 size : {16, 32}) {
			BBitmap* cached = CachedBitmap(KeyOf(svg, size));
			ASSERT_NE(cached, nullptr);
			EXPECT_TRUE(IsSquare(cached, size));
		}
	}
}
