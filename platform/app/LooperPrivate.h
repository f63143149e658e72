// Internals shared by the looper, handler and messenger: the registry that
// turns tokens into live objects, and a looper's queue and lock, which live
// in a shared state so waiters and senders holding it stay safe while the
// looper itself goes away.
#pragma once

#include <Handler.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace platform {

struct LooperState : std::enable_shared_from_this<LooperState> {
	explicit LooperState(BLooper* looper) : looper(looper) {}

	// Queue. Push fails with B_BAD_PORT_ID once the queue is closed.
	[[nodiscard]] status_t Push(std::unique_ptr<BMessage> message);
	[[nodiscard]] status_t PushFront(std::unique_ptr<BMessage> message);
	// Waits for messages or a quit request; empty when quitting.
	std::deque<std::unique_ptr<BMessage>> TakeBatch();
	bool QuitRequested();
	// Closes the queue and returns what was still in it.
	std::deque<std::unique_ptr<BMessage>> Close();
	bool IsMessageWaiting();
	void RequestQuit();

	// Lock.
	[[nodiscard]] status_t Lock(bigtime_t timeout);
	void Unlock();
	// Drops every lock the calling thread holds; returns how many.
	int32 UnlockAll();
	bool IsLockedByCaller();
	thread_id Owner();
	int32 Count();
	// From now on only the looper thread may lock; waiters fail.
	void MarkQuitting();
	bool IsQuitting();
	thread_id Thread();
	void SetThread(thread_id looperThread);

	BLooper* const looper;		// valid while registered
	int64 token = 0;

	std::mutex queueLock;
	std::condition_variable queueChanged;
	std::deque<std::unique_ptr<BMessage>> queue;
	// Written under queueLock, read without it on the hot paths.
	std::atomic<bool> quitRequested{false};
	bool closed = false;

	std::mutex lock;
	std::condition_variable lockChanged;
	std::list<thread_id> waiters;	// first come, first served
	thread_id owner = -1;
	int32 count = 0;
	std::atomic<bool> quitting{false};	// written under lock
	std::atomic<bool> waitedFor{false};	// a thread quitting the looper waits for its end
	std::atomic<thread_id> thread{-1};	// the looper thread, once it runs; written under lock
};


// Every handler and looper of the process, by token. Never destroyed: loopers
// may still end while the process exits.
class Registry {
public:
	static Registry& Default();

	int64 AddHandler(BHandler* handler);
	void RemoveHandler(int64 token);
	void AddLooper(const std::shared_ptr<LooperState>& state);
	void RemoveLooper(int64 token);

	std::shared_ptr<LooperState> LooperFor(int64 token);
	std::shared_ptr<LooperState> LooperForThread(thread_id thread);
	// The state of the looper the handler is in now, or null.
	std::shared_ptr<LooperState> LooperOf(const BHandler* handler);
	// The handler, when it is still in the looper with that token.
	BHandler* HandlerIn(int64 handlerToken, int64 looperToken);
	bool IsValid(int64 looperToken, int64 handlerToken);
	void SetLooperOf(BHandler* handler, BLooper* looper);
	std::vector<std::shared_ptr<LooperState>> RunningLoopers();
	// The threads of every registered looper that runs, quitting or not.
	std::vector<thread_id> LooperThreads();

	// Looper threads that end by themselves, with nobody waiting for them:
	// they are joined later, so none is still in a destructor when the
	// application or the process ends.
	void BeginEnding(thread_id thread);
	void EndingDone(thread_id thread);
	// Waits up to timeout for ending threads to be done, then joins those
	// that are; false when some were not done in time.
	bool JoinEnding(bigtime_t timeout);

	std::mutex lock;

private:
	Registry() = default;

	struct Ending {
		thread_id thread;
		bool done;
	};
	std::mutex fEndingLock;
	std::condition_variable fEndingChanged;
	std::vector<Ending> fEnding;

	int64 fNextToken = 1;
	std::unordered_map<int64, BHandler*> fHandlers;
	std::unordered_map<int64, std::shared_ptr<LooperState>> fLoopers;
};


// The application's looper, for replies that name no target.
BMessenger ApplicationMessenger();
// Run on the application thread once its loop has ended.
void ApplicationLoopEnded();
// Waits up to timeout for the application looper, when one runs, to end its
// loop and everything ApplicationLoopEnded does; false on timeout.
bool WaitForApplicationEnd(bigtime_t timeout);

// The loopers' exit step (LooperExit.cpp), added on the first BLooper::Run.
void EndLoopersAtExit();

}	// namespace platform


struct BMessengerAccess {
	int64 LooperToken(const BMessenger& messenger) const { return messenger.fLooperToken; }
	int64 HandlerToken(const BMessenger& messenger) const
	{
		return messenger.fHandlerToken;
	}
	void Set(BMessenger& messenger, int64 looperToken, int64 handlerToken) const
	{
		messenger.fLooperToken = looperToken;
		messenger.fHandlerToken = handlerToken;
	}
	status_t Deliver(const BMessenger& messenger, std::unique_ptr<BMessage> message) const
	{
		return messenger.Deliver(std::move(message), nullptr, 0);
	}
};


struct BHandlerAccess {
	static int64 Token(const BHandler* handler) { return handler->fToken; }
	static BLooper* Looper(const BHandler* handler) { return handler->fLooper; }
	static void SetLooper(BHandler* handler, BLooper* looper) { handler->fLooper = looper; }
};
