// Helpers of the looper tests: a gate between threads, and loopers and
// handlers whose behaviour a test sets with a function.
#pragma once

#include <testsupport/Eventually.h>

#include <Handler.h>
#include <Looper.h>
#include <Message.h>
#include <OS.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace apptest {

// A one-shot gate between threads; waiting gives up at the suite's deadline.
class Gate {
public:
	void Open()
	{
		std::lock_guard<std::mutex> guard(fLock);
		fOpen = true;
		fChanged.notify_all();
	}
	bool Wait()
	{
		std::unique_lock<std::mutex> guard(fLock);
		return fChanged.wait_for(guard, testsupport::kPatience, [this] { return fOpen; });
	}
	bool IsOpen()
	{
		std::lock_guard<std::mutex> guard(fLock);
		return fOpen;
	}

private:
	std::mutex fLock;
	std::condition_variable fChanged;
	bool fOpen = false;
};


class FunctionLooper : public BLooper {
public:
	explicit FunctionLooper(std::function<void(FunctionLooper*, BMessage*)> received,
		std::atomic<bool>* destroyed = nullptr, const char* name = "test looper")
		:
		BLooper(name),
		fReceived(std::move(received)),
		fDestroyed(destroyed)
	{
	}
	~FunctionLooper() override
	{
		if (fDestroyed != nullptr)
			fDestroyed->store(true);
	}

	void MessageReceived(BMessage* message) override
	{
		if (fReceived)
			fReceived(this, message);
		else
			BLooper::MessageReceived(message);
	}

	std::function<void()> batchDone;
	std::function<bool()> quitRequested;

protected:
	void DispatchBatchDone() override
	{
		if (batchDone)
			batchDone();
	}
	bool QuitRequested() override
	{
		return quitRequested ? quitRequested() : true;
	}

private:
	std::function<void(FunctionLooper*, BMessage*)> fReceived;
	std::atomic<bool>* fDestroyed;
};


class FunctionHandler : public BHandler {
public:
	explicit FunctionHandler(std::function<void(FunctionHandler*, BMessage*)> received,
		std::atomic<bool>* destroyed = nullptr)
		:
		BHandler("test handler"),
		fReceived(std::move(received)),
		fDestroyed(destroyed)
	{
	}
	~FunctionHandler() override
	{
		if (fDestroyed != nullptr)
			fDestroyed->store(true);
	}

	void MessageReceived(BMessage* message) override
	{
		if (fReceived)
			fReceived(this, message);
		else
			BHandler::MessageReceived(message);
	}

private:
	std::function<void(FunctionHandler*, BMessage*)> fReceived;
	std::atomic<bool>* fDestroyed;
};


// Locks through a messenger and quits: safe whatever state the looper is in.
inline bool
QuitThrough(const BMessenger& messenger)
{
	BLooper* looper = nullptr;
	if (!messenger.LockTarget())
		return false;
	messenger.Target(&looper);
	looper->Quit();
	return true;
}

}	// namespace apptest
