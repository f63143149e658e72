// YieldingMutex: a mutex that no thread waits for long while others keep
// taking it. A plain mutex let go and taken again at once is nearly always
// taken again by the same thread, and a waiter woken once it is free nearly
// always finds it taken again by a thread that runs: under a steady stream
// of events a window's call into the index service, or the fills of a
// browser's queries at start-up, waited for seconds.
//
// So a thread that has waited for it longer than a moment goes ahead of
// every thread that asks later, and a holder doing a long job in pieces
// gives way between them to the threads already waiting (GiveWay), then
// goes ahead of later ones to have it back. Until someone has waited that
// long it costs what a plain mutex costs, so that many short holders at
// once (threads watching nodes) take it as fast as it comes free.
#pragma once

#include <SupportDefs.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform {

class YieldingMutex {
public:
	void lock()
	{
		if (fAhead.load() > 0) {
			std::unique_lock turn(fTurnLock);
			fTurnTaken.wait(turn, [this] { return fAhead.load() == 0; });
		}
		if (!fMutex.try_lock()) {
			fWaiting.fetch_add(1);
			// Timed by the wall clock, whose timed lock thread checkers
			// follow (they miss the steady clock's); a jump of the clock
			// only makes one wait longer or shorter.
			if (!fMutex.try_lock_until(std::chrono::system_clock::now() + kPatience))
				TakeAhead();
			fWaiting.fetch_sub(1);
		}
		fTurns.fetch_add(1);
		if (fGivingWay.load() > 0)
			TellTurn();
	}
	void unlock() { fMutex.unlock(); }

	// With the mutex held through lock: lets it go, waits until as many
	// turns have been taken as threads were waiting for it (not those that
	// come later, or a steady stream of them would keep the job waiting),
	// and takes it again ahead of those.
	void GiveWay(std::unique_lock<YieldingMutex>& lock)
	{
		// Both change only with the mutex taken, but for new waiters.
		const uint32 turns = fTurns.load();
		const uint32 waiting = fWaiting.load();
		if (waiting == 0)
			return;
		fGivingWay.fetch_add(1);
		lock.unlock();
		{
			std::unique_lock turn(fTurnLock);
			fTurnTaken.wait(turn, [&] { return fTurns.load() - turns >= waiting; });
		}
		fGivingWay.fetch_sub(1);
		TakeAhead();
		lock.release();
		lock = std::unique_lock(*this, std::adopt_lock);
	}

private:
	static constexpr std::chrono::milliseconds kPatience{1};

	// Takes the mutex while threads that ask meanwhile wait for it to be.
	void TakeAhead()
	{
		fAhead.fetch_add(1);
		fMutex.lock();
		fAhead.fetch_sub(1);
		TellTurn();
	}
	void TellTurn()
	{
		std::lock_guard turn(fTurnLock);
		fTurnTaken.notify_all();
	}

	std::timed_mutex fMutex;
	// Threads waiting in fMutex, and turns taken of it.
	std::atomic<uint32> fWaiting{0};
	std::atomic<uint32> fTurns{0};
	// Holders giving way, and threads taking it ahead of later ones.
	std::atomic<uint32> fGivingWay{0};
	std::atomic<uint32> fAhead{0};
	std::mutex fTurnLock;
	std::condition_variable fTurnTaken;
};

}	// namespace platform
