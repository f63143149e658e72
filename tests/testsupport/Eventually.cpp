#include "Eventually.h"

#include <algorithm>
#include <cstdio>

namespace testsupport {

namespace {

constexpr Patience kFirstPause = std::chrono::milliseconds(1);
constexpr Patience kLongestPause = std::chrono::milliseconds(20);

}	// namespace


Patience
NextPause(Patience pause)
{
	return pause < kFirstPause ? kFirstPause : std::min(pause * 2, kLongestPause);
}


::testing::AssertionResult
TimedOut(const char* awaited, Patience patience)
{
	char seconds[32];
	snprintf(seconds, sizeof(seconds), "%g",
		std::chrono::duration<double>(patience).count());
	return ::testing::AssertionFailure() << "waited " << seconds << " s for: " << awaited;
}

}	// namespace testsupport
