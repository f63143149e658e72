// A looper's queue and its recursive, first-come-first-served lock.

#include "LooperPrivate.h"
#include "MessagePrivate.h"
#include "SendOwned.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace platform {

namespace {

thread_local HeldWakeups* tHeldWakeups = nullptr;

}	// namespace


HeldWakeups::HeldWakeups()
	:
	fOuter(tHeldWakeups)
{
	tHeldWakeups = this;
}


HeldWakeups::~HeldWakeups()
{
	tHeldWakeups = fOuter;
	for (const std::shared_ptr<LooperState>& looper : fLoopers)
		looper->queueChanged.notify_one();
}


HeldWakeups*
HeldWakeups::Current()
{
	return tHeldWakeups;
}


void
HeldWakeups::Hold(std::shared_ptr<LooperState> looper)
{
	if (std::find(fLoopers.begin(), fLoopers.end(), looper) == fLoopers.end())
		fLoopers.push_back(std::move(looper));
}


status_t
LooperState::Push(std::unique_ptr<BMessage> message)
{
	// A sender waiting for the reply wakes the looper whatever is held
	// before it in the queue.
	const bool awaitsReply = message != nullptr && MessageAccess::AwaitsReply(*message);
	HeldWakeups* held = awaitsReply ? nullptr : HeldWakeups::Current();
	bool pushed = false, wake = false;
	{
		std::lock_guard<std::mutex> guard(queueLock);
		if (!closed) {
			// The looper only sleeps on an empty queue: waking it for every
			// message would cost a system call each.
			wake = queue.empty();
			queue.push_back(std::move(message));
			pushed = true;
			// A held looper still wakes once this many wait for it: a slow
			// one (a window) starts on them as it would unheld.
			constexpr size_t kMostHeld = 64;
			if (awaitsReply || (wake && held == nullptr)
				|| (held != nullptr && queue.size() == kMostHeld))
				queueChanged.notify_one();
		}
	}
	if (!pushed) {
		// Dropped outside the lock: deleting it may wake a waiting sender.
		message.reset();
		return B_BAD_PORT_ID;
	}
	if (wake && held != nullptr)
		held->Hold(shared_from_this());
	return B_OK;
}


status_t
LooperState::PushFront(std::unique_ptr<BMessage> message)
{
	{
		std::lock_guard<std::mutex> guard(queueLock);
		if (!closed) {
			queue.push_front(std::move(message));
			queueChanged.notify_one();
			return B_OK;
		}
	}
	message.reset();
	return B_BAD_PORT_ID;
}


std::deque<std::unique_ptr<BMessage>>
LooperState::TakeBatch()
{
	std::unique_lock<std::mutex> guard(queueLock);
	queueChanged.wait(guard, [this] { return !queue.empty() || quitRequested; });
	std::deque<std::unique_ptr<BMessage>> batch;
	if (!quitRequested)
		batch.swap(queue);
	return batch;
}


bool
LooperState::QuitRequested()
{
	return quitRequested.load();
}


void
LooperState::RequestQuit()
{
	std::lock_guard<std::mutex> guard(queueLock);
	quitRequested = true;
	queueChanged.notify_all();
}


std::deque<std::unique_ptr<BMessage>>
LooperState::Close()
{
	std::lock_guard<std::mutex> guard(queueLock);
	closed = true;
	quitRequested = true;
	queueChanged.notify_all();
	std::deque<std::unique_ptr<BMessage>> rest;
	rest.swap(queue);
	return rest;
}


bool
LooperState::IsMessageWaiting()
{
	std::lock_guard<std::mutex> guard(queueLock);
	return !queue.empty();
}


status_t
LooperState::Lock(bigtime_t timeout)
{
	thread_id caller = find_thread(nullptr);
	std::unique_lock<std::mutex> guard(lock);
	if (owner == caller) {
		count++;
		return B_OK;
	}
	auto refused = [&] { return quitting && caller != thread; };
	if (refused())
		return B_BAD_VALUE;
	if (owner < 0 && waiters.empty()) {
		owner = caller;
		count = 1;
		return B_OK;
	}
	if (timeout <= 0)
		return B_WOULD_BLOCK;

	auto self = waiters.insert(waiters.end(), caller);
	auto ready = [&] { return refused() || (owner < 0 && waiters.front() == caller); };
	bool done;
	if (timeout == B_INFINITE_TIMEOUT) {
		lockChanged.wait(guard, ready);
		done = true;
	} else {
		done = lockChanged.wait_for(guard, std::chrono::microseconds(timeout), ready);
	}
	waiters.erase(self);
	if (!done || refused()) {
		// The next in line may be free to go now.
		lockChanged.notify_all();
		return done ? B_BAD_VALUE : B_TIMED_OUT;
	}
	owner = caller;
	count = 1;
	return B_OK;
}


void
LooperState::Unlock()
{
	std::lock_guard<std::mutex> guard(lock);
	if (owner != find_thread(nullptr)) {
		fprintf(stderr, "BLooper::Unlock: the looper is not locked by this thread\n");
		return;
	}
	if (--count == 0) {
		owner = -1;
		lockChanged.notify_all();
	}
}


int32
LooperState::UnlockAll()
{
	std::lock_guard<std::mutex> guard(lock);
	if (owner != find_thread(nullptr))
		return 0;
	int32 held = count;
	count = 0;
	owner = -1;
	lockChanged.notify_all();
	return held;
}


bool
LooperState::IsLockedByCaller()
{
	std::lock_guard<std::mutex> guard(lock);
	return owner >= 0 && owner == find_thread(nullptr);
}


thread_id
LooperState::Owner()
{
	std::lock_guard<std::mutex> guard(lock);
	return owner;
}


int32
LooperState::Count()
{
	std::lock_guard<std::mutex> guard(lock);
	return count;
}


void
LooperState::MarkQuitting()
{
	std::lock_guard<std::mutex> guard(lock);
	quitting = true;
	lockChanged.notify_all();
}


bool
LooperState::IsQuitting()
{
	return quitting.load();
}

}	// namespace platform


namespace platform {

thread_id
LooperState::Thread()
{
	return thread.load();
}


void
LooperState::SetThread(thread_id looperThread)
{
	std::lock_guard<std::mutex> guard(lock);
	thread = looperThread;
}

}	// namespace platform
