// Waiting in a test until something holds: polled, with one deadline for the
// whole suite, and a failure that says what was awaited.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace testsupport {

using Patience = std::chrono::steady_clock::duration;

// Generous, for a loaded machine running the sanitizers: a condition that
// holds ends the wait at once, so only a test that fails waits this long.
constexpr Patience kPatience = std::chrono::seconds(20);

// The pause before the next look at a condition that does not hold yet:
// short at first, longer the longer the wait, so that a slow wait does not
// take the processor from what it waits for.
Patience NextPause(Patience pause);

::testing::AssertionResult TimedOut(const char* awaited, Patience patience);


// Whether condition came to hold within patience.
template<typename Condition>
[[nodiscard]] bool
WaitUntil(Condition&& condition, Patience patience = kPatience)
{
	const auto end = std::chrono::steady_clock::now() + patience;
	Patience pause{};
	while (!condition()) {
		if (std::chrono::steady_clock::now() > end)
			return false;
		pause = NextPause(pause);
		std::this_thread::sleep_for(pause);
	}
	return true;
}


// WaitUntil as an assertion; awaited says what the failure waited for.
template<typename Condition>
::testing::AssertionResult
Eventually(Condition&& condition, const char* awaited, Patience patience = kPatience)
{
	if (WaitUntil(condition, patience))
		return ::testing::AssertionSuccess();
	return TimedOut(awaited, patience);
}

}	// namespace testsupport

// The expression is the condition, and its text the failure's.
#define EXPECT_EVENTUALLY(condition) \
	EXPECT_TRUE(::testsupport::Eventually([&] { return bool(condition); }, #condition))
#define ASSERT_EVENTUALLY(condition) \
	ASSERT_TRUE(::testsupport::Eventually([&] { return bool(condition); }, #condition))
