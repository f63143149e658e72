// BHandler: an object that receives messages inside a looper.
#pragma once

#include <SupportDefs.h>

#include <atomic>
#include <string>

class BLooper;
class BMessage;

class BHandler {
public:
	explicit BHandler(const char* name = nullptr);
	virtual ~BHandler();

	BHandler(const BHandler&) = delete;
	BHandler& operator=(const BHandler&) = delete;

	// Default: hands the message to the next handler if there is one, else
	// answers a waiting sender with B_MESSAGE_NOT_UNDERSTOOD.
	virtual void MessageReceived(BMessage* message);

	BLooper* Looper() const;
	void SetName(const char* name);
	const char* Name() const;

	virtual void SetNextHandler(BHandler* handler);
	BHandler* NextHandler() const;

	// Locks the handler's looper; false (or an error) when the handler has
	// no looper or the looper is quitting.
	bool LockLooper();
	status_t LockLooperWithTimeout(bigtime_t timeout);
	void UnlockLooper();

private:
	friend class BLooper;
	friend class BMessenger;
	friend struct BHandlerAccess;

	std::string fName;
	bool fHasName = false;
	std::atomic<BLooper*> fLooper{nullptr};	// written under the registry's lock
	BHandler* fNextHandler = nullptr;
	const int64 fToken;
};
