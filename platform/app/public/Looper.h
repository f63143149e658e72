// BLooper: a handler with its own thread and message queue; it dispatches
// each queued message to its target handler with the looper locked.
//
// The queue never refuses a message, so posting from the looper's own thread
// (for instance inside a handler) never blocks. Messages name their target
// handler by token; a target that left the looper by the time its message
// comes up makes the message drop.
//
// Lifetime: Quit() on the looper's own thread ends the loop after the current
// message, then the looper deletes itself; from another thread the caller
// must hold the lock: Quit asks the thread to end, waits for it and returns
// with the looper deleted (and the caller's locks gone with it). A looper
// that never ran is simply deleted. Threads waiting in Lock() while the
// looper quits return B_BAD_VALUE; Lock() returns false. From the moment
// Quit is called, messengers to the looper are invalid, posting returns
// B_BAD_PORT_ID, and messages still queued are dropped (a synchronous sender
// waiting on one gets B_NO_REPLY). A new looper is not locked, and Run()
// neither needs nor drops a lock. The looper thread takes the lock for each
// message and lets go between messages, so other threads get their turn.
// AddHandler, RemoveHandler and the handler list want the lock held.
// Threads of loopers that quit by themselves are joined later (by the
// application's end, or at process exit), never left running. Loopers still
// running when the process exits are ended then, and every looper thread is
// waited for (a bounded while) before static objects go.
#pragma once

#include <Handler.h>
#include <OS.h>
#include <SupportDefs.h>

#include <memory>
#include <vector>

class BMessage;

namespace platform {
struct LooperState;
}

#define B_LOOPER_PORT_DEFAULT_CAPACITY 200

class BLooper : public BHandler {
public:
	// portCapacity is accepted for compatibility; the queue is unbounded.
	explicit BLooper(const char* name = nullptr, int32 priority = B_NORMAL_PRIORITY,
		int32 portCapacity = B_LOOPER_PORT_DEFAULT_CAPACITY);
	~BLooper() override;

	// The message is copied; target null means the preferred handler (the
	// looper itself unless set). replyTo null: replies go to the application.
	status_t PostMessage(uint32 command, BHandler* target = nullptr,
		BHandler* replyTo = nullptr);
	status_t PostMessage(BMessage* message, BHandler* target = nullptr,
		BHandler* replyTo = nullptr);

	// Default: B_QUIT_REQUESTED aimed at the looper asks QuitRequested() and
	// quits when it agrees; everything else goes to the handler's
	// MessageReceived.
	virtual void DispatchMessage(BMessage* message, BHandler* handler);
	void MessageReceived(BMessage* message) override;

	// The message being dispatched; after DetachCurrentMessage the caller
	// owns it (and replies or deletes it later).
	BMessage* CurrentMessage() const;
	BMessage* DetachCurrentMessage();
	bool IsMessageWaiting() const;

	// Handlers; the looper must be locked.
	void AddHandler(BHandler* handler);
	bool RemoveHandler(BHandler* handler);
	int32 CountHandlers() const;
	BHandler* HandlerAt(int32 index) const;
	int32 IndexOf(BHandler* handler) const;
	BHandler* PreferredHandler() const;
	void SetPreferredHandler(BHandler* handler);

	virtual thread_id Run();
	virtual void Quit();
	virtual bool QuitRequested();

	// Recursive lock, handed out in the order it was asked for.
	bool Lock();
	void Unlock();
	status_t LockWithTimeout(bigtime_t timeout);
	bool IsLocked() const;
	thread_id LockingThread() const;
	int32 CountLocks() const;

	thread_id Thread() const;
	team_id Team() const;

	static BLooper* LooperForThread(thread_id thread);

protected:
	// Called on the looper thread, with the looper locked, after each batch
	// of messages taken from the queue; the window draws here.
	virtual void DispatchBatchDone();
	// Called on the looper thread, with the looper locked, before its first
	// message.
	virtual void ThreadStarted();

private:
	friend class BHandler;
	friend class BMessenger;
	friend class BMessage;
	friend class BApplication;
	friend struct platform::LooperState;

	static int32 ThreadEntry(void* looper);
	void Loop();
	void EndThread();
	[[nodiscard]] status_t Enqueue(std::unique_ptr<BMessage> message, BHandler* target,
		BHandler* replyTo);
	BHandler* ResolveTarget(int64 token) const;
	void RemoveAllHandlers();

	std::shared_ptr<platform::LooperState> fState;
	std::vector<BHandler*> fHandlers;
	BHandler* fPreferred = nullptr;
	BMessage* fCurrentMessage = nullptr;
	bool fCurrentDetached = false;
	int32 fPriority;
	bool fIsApplication = false;
};
