/*
 * Reads the time in seconds, with a test time overriding the real clock in Now but not in
 * MillisecondsUntil.
 */
#include "QueryClock.h"

#include <algorithm>
#include <ctime>

namespace platform {

int64
QueryClock::Now() const
{
	const int64 now = fTestTime.load();
	return now != 0 ? now : int64(time(nullptr));
}


int64
QueryClock::MillisecondsUntil(int64 when) const
{
	struct timespec now;
	clock_gettime(CLOCK_REALTIME, &now);
	// At 10.25 seconds, waiting for 12 gives 1750.
	return std::max<int64>(0, (when - now.tv_sec) * 1000 - now.tv_nsec / 1000000);
}

}	// namespace platform
