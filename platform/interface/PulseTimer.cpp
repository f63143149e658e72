/*
 * Sends B_PULSE to a target at a fixed rate from a thread of its own, until stopped or a send
 * fails. Starting again at the same rate keeps the running thread.
 */
#include <WindowStatePrivate.h>

#include <AppDefs.h>

#include <chrono>

namespace platform {

PulseTimer::~PulseTimer()
{
	Stop();
}


void
PulseTimer::Start(BMessenger target, bigtime_t rate)
{
	{
		std::lock_guard<std::mutex> lock(fLock);
		if (fThread.joinable() && !fStopping && fRate == rate)
			return;
	}
	Stop();
	if (rate <= 0)
		return;
	std::lock_guard<std::mutex> lock(fLock);
	fStopping = false;
	fRate = rate;
	fThread = std::thread(&PulseTimer::Run, this, target, rate);
}


void
PulseTimer::Stop()
{
	std::thread thread;
	{
		std::lock_guard<std::mutex> lock(fLock);
		fStopping = true;
		// The thread is taken out under the lock but joined without it, because Run needs the lock
		// to finish.
		thread.swap(fThread);
	}
	fChanged.notify_all();
	if (thread.joinable() && thread.get_id() != std::this_thread::get_id())
		thread.join();
	else if (thread.joinable())
		thread.detach();
}


void
PulseTimer::Run(BMessenger target, bigtime_t rate)
{
	std::unique_lock<std::mutex> lock(fLock);
	auto next = std::chrono::steady_clock::now();
	while (!fStopping) {
		// Counting from the last deadline keeps sending time from adding up as drift.
		next += std::chrono::microseconds(rate);
		if (fChanged.wait_until(lock, next, [this] { return fStopping; }))
			break;
		lock.unlock();
		// A window that went away just makes the send fail.
		if (target.SendMessage(B_PULSE) != B_OK) {
			lock.lock();
			break;
		}
		lock.lock();
	}
}

}	// namespace platform
