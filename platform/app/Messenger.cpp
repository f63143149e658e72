// BMessenger: token-addressed sending, synchronous and not.

#include "LooperPrivate.h"
#include "MessagePrivate.h"
#include "SendOwned.h"

#include <Application.h>

#include <cstdio>
#include <strings.h>

using platform::LooperState;
using platform::Registry;


BMessenger::BMessenger(const char* signature, team_id team, status_t* result)
{
	status_t status = SetTo(signature, team);
	if (result != nullptr)
		*result = status;
}


BMessenger::BMessenger(const BHandler* handler, const BLooper* looper, status_t* result)
{
	status_t status = SetTo(handler, looper);
	if (result != nullptr)
		*result = status;
}


status_t
BMessenger::SetTo(const char* signature, team_id team)
{
	(void)team;
	fLooperToken = 0;
	fHandlerToken = 0;
	if (signature == nullptr)
		return B_BAD_VALUE;
	BMessenger application = platform::ApplicationMessenger();
	if (be_app == nullptr || !application.IsValid()
		|| strcasecmp(signature, be_app->Signature()) != 0)
		return B_BAD_TEAM_ID;
	*this = application;
	return B_OK;
}


status_t
BMessenger::SetTo(const BHandler* handler, const BLooper* looper)
{
	fLooperToken = 0;
	fHandlerToken = 0;
	if (handler == nullptr && looper == nullptr)
		return B_BAD_VALUE;
	if (handler == nullptr) {
		fLooperToken = BHandlerAccess::Token(looper);
		return B_OK;
	}
	BLooper* in = handler->Looper();
	if (in == nullptr)
		return B_BAD_HANDLER;
	if (looper != nullptr && looper != in)
		return B_MISMATCHED_VALUES;
	fLooperToken = BHandlerAccess::Token(in);
	fHandlerToken = BHandlerAccess::Token(handler);
	return B_OK;
}


BHandler*
BMessenger::Target(BLooper** looper) const
{
	std::shared_ptr<LooperState> state = Registry::Default().LooperFor(fLooperToken);
	if (looper != nullptr)
		*looper = state != nullptr ? state->looper : nullptr;
	if (state == nullptr || fHandlerToken == 0)
		return nullptr;
	return Registry::Default().HandlerIn(fHandlerToken, fLooperToken);
}


bool
BMessenger::LockTarget() const
{
	return LockTargetWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}


status_t
BMessenger::LockTargetWithTimeout(bigtime_t timeout) const
{
	std::shared_ptr<LooperState> state = Registry::Default().LooperFor(fLooperToken);
	if (state == nullptr)
		return B_BAD_PORT_ID;
	status_t status = state->Lock(timeout);
	if (status != B_OK)
		return status;
	if (!Registry::Default().IsValid(fLooperToken, fHandlerToken)) {
		state->Unlock();
		return B_BAD_HANDLER;
	}
	return B_OK;
}


status_t
BMessenger::SendMessage(uint32 command, BHandler* replyTo) const
{
	BMessage message(command);
	return SendMessage(&message, replyTo);
}


status_t
BMessenger::SendMessage(BMessage* message, BHandler* replyTo, bigtime_t timeout) const
{
	return SendMessage(message,
		replyTo != nullptr ? BMessenger(replyTo) : platform::ApplicationMessenger(), timeout);
}


status_t
BMessenger::SendMessage(BMessage* message, BMessenger replyTo, bigtime_t timeout) const
{
	// The queue never refuses a message, so delivery never waits.
	(void)timeout;
	if (message == nullptr)
		return B_BAD_VALUE;
	auto copy = std::make_unique<BMessage>(*message);
	copy->fReplyTo = replyTo;
	return Deliver(std::move(copy), nullptr, 0);
}


status_t
platform::SendOwned(const BMessenger& target, std::unique_ptr<BMessage> message)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	platform::MessageAccess::SetReplyTo(*message, platform::ApplicationMessenger());
	return BMessengerAccess().Deliver(target, std::move(message));
}


status_t
BMessenger::SendMessage(uint32 command, BMessage* reply) const
{
	BMessage message(command);
	return SendMessage(&message, reply);
}


status_t
BMessenger::SendMessage(BMessage* message, BMessage* reply, bigtime_t deliveryTimeout,
	bigtime_t replyTimeout) const
{
	(void)deliveryTimeout;
	if (message == nullptr || reply == nullptr)
		return B_BAD_VALUE;
	return Deliver(std::make_unique<BMessage>(*message), reply, replyTimeout);
}


status_t
BMessenger::Deliver(std::unique_ptr<BMessage> message, BMessage* reply,
	bigtime_t replyTimeout) const
{
	std::shared_ptr<LooperState> state = Registry::Default().LooperFor(fLooperToken);
	if (state == nullptr || state->IsQuitting())
		return B_BAD_PORT_ID;
	if (fHandlerToken != 0 && fHandlerToken != fLooperToken
		&& Registry::Default().HandlerIn(fHandlerToken, fLooperToken) == nullptr)
		return B_BAD_HANDLER;
	message->fTargetToken = fHandlerToken;
	if (reply == nullptr)
		return state->Push(std::move(message));

	if (state->Thread() == find_thread(nullptr))
		return B_MESSAGE_TO_SELF;
	if (state->IsLockedByCaller()) {
		// The looper cannot dispatch while we hold its lock.
		fprintf(stderr, "BMessenger::SendMessage: synchronous send to a looper the "
			"calling thread has locked\n");
		return B_WOULD_BLOCK;
	}
	auto slot = std::make_shared<platform::ReplySlot>();
	message->fReplySlot = slot;
	message->fReplyTo = BMessenger();
	status_t status = state->Push(std::move(message));
	if (status != B_OK)
		return status;
	return slot->Wait(replyTimeout, reply);
}


bool
BMessenger::IsValid() const
{
	return fLooperToken != 0 && Registry::Default().IsValid(fLooperToken, fHandlerToken);
}


team_id
BMessenger::Team() const
{
	return IsValid() ? team_id(getpid()) : B_BAD_TEAM_ID;
}


bool
BMessenger::operator<(const BMessenger& other) const
{
	if (fLooperToken != other.fLooperToken)
		return fLooperToken < other.fLooperToken;
	return fHandlerToken < other.fHandlerToken;
}
