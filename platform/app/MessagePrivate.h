// Internals of BMessage: the field store and the slot a synchronous sender
// waits on.
#pragma once

#include <Message.h>

#include "FieldItems.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

struct MessageField {
	std::string name;
	type_code type = 0;
	bool fixedSize = true;
	// One byte string per item; strings keep their NUL.
	FieldItems items;
};

// One synchronous send: the sender waits here for exactly one reply; a
// message deleted without reply fills it with B_NO_REPLY.
struct ReplySlot {
	// False when the sender gave up waiting (the reply is then dropped) or
	// a reply already came.
	bool Deliver(std::unique_ptr<BMessage> reply, status_t status);
	// Waits until a reply came or the timeout passed (B_TIMED_OUT, and any
	// later reply is dropped).
	[[nodiscard]] status_t Wait(bigtime_t timeout, BMessage* reply);
	bool Abandoned();

	std::mutex lock;
	std::condition_variable changed;
	std::unique_ptr<BMessage> reply;
	status_t status = B_OK;
	bool answered = false;
	bool abandoned = false;
};

// The fixed-size encodings of the typed fields, kept here so flattening and
// the typed accessors agree.
constexpr size_t kRefHeaderSize = 16;
constexpr size_t kNodeRefSize = 16;
constexpr size_t kMessengerSize = 24;
constexpr size_t kPointerSize = 8;

// The item size a known fixed-size type must have, 0 for a type of
// variable or unknown size.
size_t FixedSizeOf(type_code type);

// Messenger items.
void EncodeMessenger(const BMessenger& messenger, char* out);
BMessenger DecodeMessenger(const char* in);

// entry_ref items.
std::string EncodeRef(const entry_ref& ref);
[[nodiscard]] bool ValidRefItem(const void* data, size_t size);
[[nodiscard]] status_t DecodeRef(const void* data, size_t size, entry_ref* ref);

struct MessageAccess {
	static std::vector<MessageField>& Fields(BMessage& message) { return message.fFields; }
	static const std::vector<MessageField>& Fields(const BMessage& message)
	{
		return message.fFields;
	}
	static void SetReplyTo(BMessage& message, const BMessenger& replyTo)
	{
		message.fReplyTo = replyTo;
	}
	// Whether a sender waits for the message's reply.
	static bool AwaitsReply(const BMessage& message) { return message.fReplySlot != nullptr; }
};

// Bounded unflattening of one message; depth bounds nesting.
[[nodiscard]] status_t UnflattenBounded(BMessage* message, const char* data, size_t size,
	int depth);

}	// namespace platform
