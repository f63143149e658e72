// FairMutex: a mutex taken in the order it was asked for. A plain mutex let
// go and asked for again at once is nearly always taken again by the same
// thread, so a thread that holds it in turns (the fills of a browser's
// queries at start-up, the index's batches of events under a steady stream
// of changes) would keep every other waiting for the whole of its work, not
// for one turn of it.
#pragma once

#include <SupportDefs.h>

#include <condition_variable>
#include <mutex>

namespace platform {

class FairMutex {
public:
	void lock()
	{
		std::unique_lock guard(fGuard);
		const uint64 ticket = fNextTicket++;
		if (ticket == fServing)
			return;
		fWaiting++;
		fTurn.wait(guard, [&] { return fServing == ticket; });
		fWaiting--;
	}

	void unlock()
	{
		std::lock_guard guard(fGuard);
		fServing++;
		// Few threads ever wait at once: each wakes and looks at its ticket.
		if (fWaiting > 0)
			fTurn.notify_all();
	}

private:
	std::mutex fGuard;
	std::condition_variable fTurn;
	uint64 fNextTicket = 0;
	uint64 fServing = 0;
	int fWaiting = 0;
};

}	// namespace platform
