// Four threads change a small tree at random while three live queries watch
// it; once they stop, every live set and a fresh fetch must agree with what
// the host holds, and go on agreeing.
#include "Churn.h"
#include "ExactTestSupport.h"

#include "index/IndexService.h"

#include <testsupport/Eventually.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

using namespace exacttest;

constexpr int kWorkers = 4;
constexpr auto kChurnTime = std::chrono::seconds(3);
constexpr auto kGenerous = std::chrono::seconds(10);


// HOLLISK_EXACT_SEED repeats a run; otherwise each run tries another.
uint32
ChurnSeed()
{
	if (const char* given = getenv("HOLLISK_EXACT_SEED"))
		return uint32(strtoul(given, nullptr, 10));
	return uint32(std::chrono::steady_clock::now().time_since_epoch().count());
}


// HOLLISK_EXACT_SEED repeats a run; HOLLISK_TRACE_INDEX prints the index's
// events and changes, and a failing run lists the host's tree beside them.
// bench/exact measures the same churn.
TEST_F(ExactTest, LiveSetsAreExactSoonAfterFourWorkersChurn)
{
	const uint32 seed = ChurnSeed();
	SCOPED_TRACE("HOLLISK_EXACT_SEED=" + std::to_string(seed));
	RecordProperty("seed", std::to_string(seed));
	const Churn churn(fBoot.Host(), fOutside, seed);
	churn.MakeTree();
	Watch(ChurnPredicates());
	ASSERT_TRUE(Exact()) << "before the churn";

	const uint64 overflowsBefore = platform::IndexService::Default().Overflows();
	const ChurnFigures figures = churn.Run(kWorkers, kChurnTime);
	std::chrono::duration<double> waited{};
	const ::testing::AssertionResult exact = WaitExact(fBoot.Host(), fSets, kGenerous, &waited);
	const uint64 overflows = platform::IndexService::Default().Overflows() - overflowsBefore;
	RecordProperty("overflows", std::to_string(overflows));
	// A folder whose watch could not be placed where it just was (it moved
	// on, and its move was still to come) is watched at the index's next
	// look, read again then: every folder ends watched, if not always by
	// the moment the sets agree.
	std::string problems;
	EXPECT_TRUE(testsupport::WaitUntil([&] {
		problems = platform::IndexService::Default().WatchProblemsForTesting();
		return problems.empty();
	}, kGenerous)) << problems;
	EXPECT_TRUE(exact) << figures.operations << " operations in " << figures.seconds << " s, "
		<< overflows << " overflows of the host's event queue";
	const int64 milliseconds = int64(waited.count() * 1000);
	RecordProperty("exact_after_ms", std::to_string(milliseconds));
	std::cout << (exact ? "live sets exact " : "live sets not exact after ") << milliseconds
		<< " ms, after " << figures.operations << " operations in " << figures.seconds << " s"
		<< (exact && milliseconds > 1000 ? " (slower than the second they should take)" : "")
		<< std::endl;

	if (!exact) {
		// What the host holds, to read beside HOLLISK_TRACE_INDEX's trace.
		const std::string list = "find " + fBoot.Host() + " -printf 'HOST %i %s %p\\n' >&2";
		(void)std::system(list.c_str());
		return;
	}
	// Agreeing once could be a moment between two updates still queued.
	std::this_thread::sleep_for(std::chrono::milliseconds(300));
	EXPECT_TRUE(WaitExact(fBoot.Host(), fSets, kGenerous))
		<< "exact once, then no longer";
}

}	// namespace
