#include "AdderTurns.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace results_private {

namespace {

// How often a waiting adder looks again whether its view came on screen.
constexpr auto kUrgencyPoll = std::chrono::milliseconds(20);

}	// namespace


AdderTurns::AdderTurns(std::ptrdiff_t turns, const AdderTurns* first)
	:
	fFirst(first),
	fFree(std::max<std::ptrdiff_t>(1, turns))
{
}


void
AdderTurns::Acquire(const std::atomic<bool>& urgent)
{
	fBusy++;
	std::unique_lock lock(fLock);
	bool countedUrgent = false;
	while (true) {
		const bool isUrgent = urgent.load();
		if (isUrgent != countedUrgent) {
			fUrgentWaiting += isUrgent ? 1 : -1;
			countedUrgent = isUrgent;
		}
		// The other kind's adders are not told of: looked at again at the
		// next poll.
		if (fFree > 0 && (isUrgent || (fUrgentWaiting == 0 && (fFirst == nullptr || !fFirst->Busy()))))
			break;
		fChanged.wait_for(lock, kUrgencyPoll);
	}
	if (countedUrgent)
		fUrgentWaiting--;
	fFree--;
}


void
AdderTurns::Release()
{
	{
		std::lock_guard lock(fLock);
		fFree++;
	}
	fBusy--;
	fChanged.notify_all();
}


std::ptrdiff_t
AdderTurns::Default()
{
	return std::max<std::ptrdiff_t>(1, std::ptrdiff_t(std::thread::hardware_concurrency()) / 2);
}

}	// namespace results_private
