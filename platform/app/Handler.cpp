// BHandler: naming, the looper it lives in, and the default reply to
// messages nobody understands.

#include "LooperPrivate.h"

#include <AppDefs.h>

using platform::Registry;


BHandler::BHandler(const char* name)
	:
	fToken(Registry::Default().AddHandler(this))
{
	SetName(name);
}


BHandler::~BHandler()
{
	// A looper removes itself from the registry on its own; a handler still
	// in a looper leaves it, so the looper never dispatches to freed memory.
	BLooper* looper = fLooper.load();
	if (looper != nullptr && looper != this)
		looper->RemoveHandler(this);
	Registry::Default().RemoveHandler(fToken);
}


void
BHandler::MessageReceived(BMessage* message)
{
	if (fNextHandler != nullptr) {
		fNextHandler->MessageReceived(message);
		return;
	}
	if (message != nullptr && message->IsSourceWaiting()) {
		BMessage reply(B_MESSAGE_NOT_UNDERSTOOD);
		// Nobody to tell if the sender gave up meanwhile.
		(void)message->SendReply(&reply);
	}
}


BLooper*
BHandler::Looper() const
{
	return fLooper.load();
}


void
BHandler::SetName(const char* name)
{
	fHasName = name != nullptr;
	fName = name != nullptr ? name : "";
}


const char*
BHandler::Name() const
{
	return fHasName ? fName.c_str() : nullptr;
}


void
BHandler::SetNextHandler(BHandler* handler)
{
	if (handler == this)
		return;
	fNextHandler = handler;
}


BHandler*
BHandler::NextHandler() const
{
	return fNextHandler;
}


bool
BHandler::LockLooper()
{
	return LockLooperWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}


status_t
BHandler::LockLooperWithTimeout(bigtime_t timeout)
{
	std::shared_ptr<platform::LooperState> state = Registry::Default().LooperOf(this);
	if (state == nullptr)
		return B_BAD_VALUE;
	status_t status = state->Lock(timeout);
	if (status != B_OK)
		return status;
	// The handler may have changed loopers while we waited.
	if (fLooper.load() != state->looper) {
		state->Unlock();
		return B_MISMATCHED_VALUES;
	}
	return B_OK;
}


void
BHandler::UnlockLooper()
{
	BLooper* looper = fLooper.load();
	if (looper != nullptr)
		looper->Unlock();
}
