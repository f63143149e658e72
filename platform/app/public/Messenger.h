// BMessenger: a copyable address of a handler in a looper (or of the
// application by its signature) through which messages are sent.
//
// A messenger names its target by tokens, never by pointer: it stays safe to
// hold and to copy after the target is gone, and then IsValid() is false and
// every send returns B_BAD_PORT_ID at once.
//
// Synchronous sends: the reply lands in *reply. When the target drops the
// message without answering, *reply becomes a B_NO_REPLY message and the
// status says why: B_BAD_PORT_ID when the looper went away before it handled
// the message, B_BAD_REPLY when it handled the message and gave no reply.
// A synchronous send from a looper's own thread to that same looper returns
// B_MESSAGE_TO_SELF (it would wait forever); one from a thread that holds the
// target looper's lock returns B_WOULD_BLOCK for the same reason.
// B_TIMED_OUT when the reply timeout passes; a later reply is discarded.
#pragma once

#include <OS.h>
#include <SupportDefs.h>

#include <memory>

class BHandler;
class BLooper;
class BMessage;

class BMessenger {
public:
	BMessenger() = default;
	// Valid when the running application has that signature: one
	// application runs per process here, so team is ignored.
	BMessenger(const char* signature, team_id team = -1, status_t* result = nullptr);
	// handler null: the looper's preferred handler. looper null: the
	// handler's own looper (B_BAD_HANDLER when it has none).
	BMessenger(const BHandler* handler, const BLooper* looper = nullptr,
		status_t* result = nullptr);
	BMessenger(const BMessenger& other) = default;
	BMessenger& operator=(const BMessenger& other) = default;
	~BMessenger() = default;

	status_t SetTo(const char* signature, team_id team = -1);
	status_t SetTo(const BHandler* handler, const BLooper* looper = nullptr);

	bool IsTargetLocal() const { return true; }
	// The target handler (null for the preferred handler) and its looper.
	// The pointers are only safe to use while the looper is locked.
	BHandler* Target(BLooper** looper) const;
	bool LockTarget() const;
	status_t LockTargetWithTimeout(bigtime_t timeout) const;

	// Asynchronous: the message is copied. replyTo null: replies go to the
	// application.
	status_t SendMessage(uint32 command, BHandler* replyTo = nullptr) const;
	status_t SendMessage(BMessage* message, BHandler* replyTo = nullptr,
		bigtime_t timeout = B_INFINITE_TIMEOUT) const;
	status_t SendMessage(BMessage* message, BMessenger replyTo,
		bigtime_t timeout = B_INFINITE_TIMEOUT) const;
	// Synchronous.
	status_t SendMessage(uint32 command, BMessage* reply) const;
	status_t SendMessage(BMessage* message, BMessage* reply,
		bigtime_t deliveryTimeout = B_INFINITE_TIMEOUT,
		bigtime_t replyTimeout = B_INFINITE_TIMEOUT) const;

	bool IsValid() const;
	team_id Team() const;

	// Inline: the node monitor compares a node's watchers on every watch.
	bool operator==(const BMessenger& other) const
	{
		return fLooperToken == other.fLooperToken && fHandlerToken == other.fHandlerToken;
	}
	bool operator!=(const BMessenger& other) const { return !(*this == other); }
	bool operator<(const BMessenger& other) const;

private:
	friend class BMessage;
	friend class BLooper;
	friend struct BMessengerAccess;

	// Sends a prepared message; with reply non-null, waits for the answer.
	[[nodiscard]] status_t Deliver(std::unique_ptr<BMessage> message, BMessage* reply,
		bigtime_t replyTimeout) const;

	int64 fLooperToken = 0;		// 0: no target
	int64 fHandlerToken = 0;	// 0: the looper's preferred handler
};
