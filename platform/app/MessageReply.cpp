// BMessage replies: the slot a synchronous sender waits on, and SendReply.

#include "LooperPrivate.h"
#include "MessagePrivate.h"

#include <AppDefs.h>

#include <chrono>

namespace platform {

bool
ReplySlot::Deliver(std::unique_ptr<BMessage> message, status_t result)
{
	std::unique_lock<std::mutex> guard(lock);
	if (answered || abandoned) {
		guard.unlock();
		// Dropped outside the lock: it may carry a slot of its own.
		message.reset();
		return false;
	}
	reply = std::move(message);
	status = result;
	answered = true;
	changed.notify_all();
	return true;
}


status_t
ReplySlot::Wait(bigtime_t timeout, BMessage* out)
{
	std::unique_ptr<BMessage> taken;
	status_t result;
	{
		std::unique_lock<std::mutex> guard(lock);
		auto done = [this] { return answered; };
		if (timeout == B_INFINITE_TIMEOUT)
			changed.wait(guard, done);
		else if (!changed.wait_for(guard, std::chrono::microseconds(std::max<bigtime_t>(timeout, 0)), done)) {
			abandoned = true;
			return B_TIMED_OUT;
		}
		taken = std::move(reply);
		result = status;
	}
	out->Adopt(*taken);
	return result;
}


bool
ReplySlot::Abandoned()
{
	std::lock_guard<std::mutex> guard(lock);
	return abandoned || answered;
}

}	// namespace platform


void
BMessage::ResetDelivery()
{
	fTargetToken = 0;
	fReplyTo = BMessenger();
	fReplySlot.reset();
	fReplied = false;
	fIsReply = false;
	fWasDelivered = false;
}


void
BMessage::Adopt(BMessage& other)
{
	if (this == &other)
		return;
	AbandonReply();
	what = other.what;
	fFields = std::move(other.fFields);
	fTargetToken = other.fTargetToken;
	fReplyTo = other.fReplyTo;
	fReplySlot = std::move(other.fReplySlot);
	fReplied = other.fReplied;
	fIsReply = other.fIsReply;
	fWasDelivered = other.fWasDelivered;
	other.ResetDelivery();
}


void
BMessage::AbandonReply()
{
	if (fReplySlot == nullptr)
		return;
	std::shared_ptr<platform::ReplySlot> slot = std::move(fReplySlot);
	fReplySlot.reset();
	if (fReplied)
		return;
	fReplied = true;
	auto noReply = std::make_unique<BMessage>(B_NO_REPLY);
	noReply->fIsReply = true;
	slot->Deliver(std::move(noReply), fWasDelivered ? B_BAD_REPLY : B_BAD_PORT_ID);
}


bool
BMessage::WasDelivered() const
{
	return fWasDelivered;
}


bool
BMessage::IsSourceWaiting() const
{
	return fReplySlot != nullptr && !fReplied && !fReplySlot->Abandoned();
}


bool
BMessage::IsSourceRemote() const
{
	return false;
}


BMessenger
BMessage::ReturnAddress() const
{
	return fReplyTo;
}


const BMessage*
BMessage::Previous() const
{
	return nullptr;
}


bool
BMessage::WasDropped() const
{
	return false;
}


bool
BMessage::IsReply() const
{
	return fIsReply;
}


status_t
BMessage::SendReply(uint32 command, BHandler* replyTo)
{
	BMessage reply(command);
	return SendReply(&reply, replyTo);
}


status_t
BMessage::SendReply(BMessage* reply, BHandler* replyTo, bigtime_t timeout)
{
	return DeliverReply(reply, replyTo != nullptr ? BMessenger(replyTo) : BMessenger(),
		timeout, nullptr, 0);
}


status_t
BMessage::SendReply(BMessage* reply, BMessenger replyTo, bigtime_t timeout)
{
	return DeliverReply(reply, replyTo, timeout, nullptr, 0);
}


status_t
BMessage::SendReply(uint32 command, BMessage* replyToReply)
{
	BMessage reply(command);
	return SendReply(&reply, replyToReply);
}


status_t
BMessage::SendReply(BMessage* reply, BMessage* replyToReply, bigtime_t sendTimeout,
	bigtime_t replyTimeout)
{
	return DeliverReply(reply, BMessenger(), sendTimeout, replyToReply, replyTimeout);
}


status_t
BMessage::DeliverReply(BMessage* reply, BMessenger replyTo, bigtime_t timeout,
	BMessage* replyToReply, bigtime_t replyTimeout)
{
	(void)timeout;
	if (reply == nullptr)
		return B_BAD_VALUE;
	if (fReplied)
		return B_DUPLICATE_REPLY;

	auto copy = std::make_unique<BMessage>(*reply);
	copy->fIsReply = true;
	copy->fReplyTo = replyTo;

	if (fReplySlot != nullptr) {
		fReplied = true;
		std::shared_ptr<platform::ReplySlot> answer;
		if (replyToReply != nullptr) {
			answer = std::make_shared<platform::ReplySlot>();
			copy->fReplySlot = answer;
		}
		std::shared_ptr<platform::ReplySlot> slot = std::move(fReplySlot);
		fReplySlot.reset();
		// A sender who gave up waiting has no port any more.
		if (!slot->Deliver(std::move(copy), B_OK))
			return B_BAD_PORT_ID;
		if (answer != nullptr)
			return answer->Wait(replyTimeout, replyToReply);
		return B_OK;
	}

	if (fReplyTo.fLooperToken == 0)
		return B_BAD_REPLY;
	fReplied = true;
	return fReplyTo.Deliver(std::move(copy), replyToReply, replyTimeout);
}
