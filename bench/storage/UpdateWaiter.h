// UpdateWaiter: a looper that counts the live query updates it receives and
// wakes whoever waits for a count, for the storage benchmarks.
#pragma once

#include <AppDefs.h>
#include <Looper.h>
#include <Message.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class UpdateWaiter : public BLooper {
public:
	UpdateWaiter() : BLooper("bench waiter") {}

	void MessageReceived(BMessage* message) override
	{
		if (message->what != B_QUERY_UPDATE)
			return;
		std::lock_guard lock(fLock);
		fCount++;
		fChanged.notify_all();
	}

	bool WaitFor(uint64_t count, std::chrono::seconds patience = std::chrono::seconds(5))
	{
		std::unique_lock lock(fLock);
		return fChanged.wait_for(lock, patience, [&] { return fCount >= count; });
	}

	uint64_t Count()
	{
		std::lock_guard lock(fLock);
		return fCount;
	}

private:
	std::mutex fLock;
	std::condition_variable fChanged;
	uint64_t fCount = 0;
};
