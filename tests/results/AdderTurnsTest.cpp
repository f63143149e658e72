// The turns the background adders take: a view not on screen builds rows
// only once no fetch waits or runs, the view on screen at once.

#include "AdderTurns.h"

#include <testsupport/Eventually.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using results_private::AdderTurn;
using results_private::AdderTurns;


TEST(AdderTurns, RowsOfAHiddenViewWaitForEveryFetchAndThoseOnScreenDoNot)
{
	AdderTurns fetchers(2);
	AdderTurns builders(2, &fetchers);
	const std::atomic<bool> hidden{false}, shown{true};

	std::atomic<bool> fetching{true}, hiddenBuilt{false}, shownBuilt{false};
	std::thread fetch([&] {
		AdderTurn turn(fetchers, hidden);
		while (fetching.load())
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
	});
	ASSERT_EVENTUALLY(fetchers.Busy());
	std::thread hiddenRows([&] {
		AdderTurn turn(builders, hidden);
		hiddenBuilt = true;
	});
	std::thread shownRows([&] {
		AdderTurn turn(builders, shown);
		shownBuilt = true;
	});

	EXPECT_EVENTUALLY(shownBuilt.load());
	// Several polls of the hidden view's adder go by while the fetch runs.
	std::this_thread::sleep_for(std::chrono::milliseconds(100));
	EXPECT_FALSE(hiddenBuilt.load());
	fetching = false;
	EXPECT_EVENTUALLY(hiddenBuilt.load());

	fetch.join();
	hiddenRows.join();
	shownRows.join();
	EXPECT_FALSE(fetchers.Busy());
	EXPECT_FALSE(builders.Busy());
}

}	// namespace
