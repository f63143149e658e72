// QueryClock: the time relative dates in predicates are read from (seconds
// since the epoch): the real one, or one a test sets.
#pragma once

#include <SupportDefs.h>

#include <atomic>

namespace platform {

class QueryClock {
public:
	int64 Now() const;
	// 0 returns to the real clock.
	void SetForTesting(int64 now) { fTestTime = now; }
	bool IsReal() const { return fTestTime.load() == 0; }
	// Milliseconds from now to `when` (seconds) on the real clock, at least 0.
	int64 MillisecondsUntil(int64 when) const;

private:
	std::atomic<int64> fTestTime{0};
};

}	// namespace platform
