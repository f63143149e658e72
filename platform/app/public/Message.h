// BMessage: a command code plus typed data fields found by name and index;
// the unit of every notification between loopers, and a storable record.
//
// Fields. Each name holds one type and one or more items. Find... with a
// missing name gives B_NAME_NOT_FOUND, with another type B_BAD_TYPE, with an
// index past the items B_BAD_INDEX; in every failing case the out value is
// left untouched. Add... to a name that holds another type gives B_BAD_TYPE.
// B_ANY_TYPE in FindData/HasData matches whatever type the name holds.
//
// Flattened form (all integers little-endian):
//
//   header   "HMsg"           4 bytes, magic
//            version          uint8, currently 1
//            reserved         3 bytes, zero
//            total size       uint32, header included
//            what             uint32
//            field count      uint32
//   field    type code        uint32
//            flags            uint8, bit 0: fixed-size items
//            name length      uint16, 1 or more, no NUL stored
//            name             bytes
//            item count       uint32, 1 or more
//            fixed size:      item size uint32, then count * item size bytes
//            variable size:   per item: size uint32, then the bytes
//
// Item encodings: integers, float, double and bool (one byte, 0 or 1) in
// little-endian; a point as two floats x, y and a rect as four floats left,
// top, right, bottom; strings with their terminating NUL; pointers as uint64;
// entry_ref as int64 device, int64 directory, then the name with its NUL
// (nothing after the directory for a ref without a name); node_ref as int64
// device, int64 node; a messenger as an opaque 24-byte token that only means
// something inside the process that made it; a nested message in this same
// flattened form. Unflatten refuses anything that does not follow this
// layout exactly (B_BAD_DATA / B_NOT_A_MESSAGE), including names repeated
// within a message, trailing bytes and nesting deeper than 64 levels, and
// bounds every count and size by the bytes actually present before it
// allocates.
#pragma once

#include <DataIO.h>
#include <EntryRef.h>
#include <Messenger.h>
#include <OS.h>
#include <String.h>
#include <SupportDefs.h>
#include <TypeConstants.h>

#include <memory>
#include <vector>

class BHandler;
class BLooper;

namespace platform {
struct MessageAccess;
struct MessageField;
struct ReplySlot;
}

class BMessage {
public:
	uint32 what;

	BMessage();
	explicit BMessage(uint32 what);
	BMessage(const BMessage& other);
	virtual ~BMessage();
	BMessage& operator=(const BMessage& other);

	// Introspection.
	status_t GetInfo(type_code typeRequested, int32 index, char** nameFound,
		type_code* typeFound, int32* countFound = nullptr) const;
	status_t GetInfo(type_code typeRequested, int32 index, const char** nameFound,
		type_code* typeFound, int32* countFound = nullptr) const;
	status_t GetInfo(const char* name, type_code* typeFound, int32* countFound = nullptr) const;
	status_t GetInfo(const char* name, type_code* typeFound, bool* fixedSize) const;
	status_t GetInfo(const char* name, type_code* typeFound, int32* countFound,
		bool* fixedSize) const;
	int32 CountNames(type_code type) const;
	bool IsEmpty() const;
	status_t MakeEmpty();
	bool HasSameData(const BMessage& other) const;

	void PrintToStream() const;

	status_t Rename(const char* oldName, const char* newName);

	// Delivery and replies. A message sent synchronously is answered once:
	// SendReply gives B_DUPLICATE_REPLY after that, B_BAD_PORT_ID when the
	// sender stopped waiting (timed out), and a message deleted unanswered
	// answers B_NO_REPLY by itself. Asynchronous messages are answered
	// through ReturnAddress(), the reply-to handler given when sending (the
	// application when none was); B_BAD_REPLY when there is none.
	// ReturnAddress() is invalid for a synchronous send.
	bool WasDelivered() const;
	bool IsSourceWaiting() const;
	bool IsSourceRemote() const;
	BMessenger ReturnAddress() const;
	const BMessage* Previous() const;
	bool WasDropped() const;
	bool IsReply() const;

	status_t SendReply(uint32 command, BHandler* replyTo = nullptr);
	status_t SendReply(BMessage* reply, BHandler* replyTo = nullptr,
		bigtime_t timeout = B_INFINITE_TIMEOUT);
	status_t SendReply(BMessage* reply, BMessenger replyTo,
		bigtime_t timeout = B_INFINITE_TIMEOUT);
	status_t SendReply(uint32 command, BMessage* replyToReply);
	status_t SendReply(BMessage* reply, BMessage* replyToReply,
		bigtime_t sendTimeout = B_INFINITE_TIMEOUT,
		bigtime_t replyTimeout = B_INFINITE_TIMEOUT);

	// Flattening.
	ssize_t FlattenedSize() const;
	status_t Flatten(char* buffer, ssize_t size) const;
	status_t Flatten(BDataIO* stream, ssize_t* size = nullptr) const;
	// Trusts the total size in the header: the buffer must hold that many
	// bytes, as a buffer filled by Flatten does. Untrusted bytes go through
	// the bounded form below.
	status_t Unflatten(const char* flatBuffer);
	status_t Unflatten(const char* flatBuffer, ssize_t size);
	status_t Unflatten(BDataIO* stream);

	// Raw data.
	status_t AddData(const char* name, type_code type, const void* data,
		ssize_t numBytes, bool isFixedSize = true, int32 count = 1);
	status_t FindData(const char* name, type_code type, int32 index,
		const void** data, ssize_t* numBytes) const;
	status_t FindData(const char* name, type_code type, const void** data,
		ssize_t* numBytes) const;
	status_t ReplaceData(const char* name, type_code type, int32 index,
		const void* data, ssize_t numBytes);
	status_t ReplaceData(const char* name, type_code type, const void* data,
		ssize_t numBytes);
	bool HasData(const char* name, type_code type, int32 index = 0) const;

	status_t RemoveName(const char* name);
	status_t RemoveData(const char* name, int32 index = 0);

#define HOLLISK_MESSAGE_TYPED(Name, Type)                                             \
	status_t Add##Name(const char* name, Type value);                                 \
	status_t Find##Name(const char* name, Type* value) const;                         \
	status_t Find##Name(const char* name, int32 index, Type* value) const;            \
	status_t Replace##Name(const char* name, Type value);                             \
	status_t Replace##Name(const char* name, int32 index, Type value);                \
	bool Has##Name(const char* name, int32 index = 0) const;                          \
	Type Get##Name(const char* name, Type defaultValue) const;                        \
	Type Get##Name(const char* name, int32 index, Type defaultValue) const;

	HOLLISK_MESSAGE_TYPED(Int8, int8)
	HOLLISK_MESSAGE_TYPED(Int16, int16)
	HOLLISK_MESSAGE_TYPED(Int32, int32)
	HOLLISK_MESSAGE_TYPED(Int64, int64)
	HOLLISK_MESSAGE_TYPED(UInt8, uint8)
	HOLLISK_MESSAGE_TYPED(UInt16, uint16)
	HOLLISK_MESSAGE_TYPED(UInt32, uint32)
	HOLLISK_MESSAGE_TYPED(UInt64, uint64)
	HOLLISK_MESSAGE_TYPED(Bool, bool)
	HOLLISK_MESSAGE_TYPED(Float, float)
	HOLLISK_MESSAGE_TYPED(Double, double)
#undef HOLLISK_MESSAGE_TYPED

	// Strings: stored with their NUL; the found pointer lives as long as
	// the item does.
	status_t AddString(const char* name, const char* string);
	status_t AddString(const char* name, const BString& string);
	status_t FindString(const char* name, const char** string) const;
	status_t FindString(const char* name, int32 index, const char** string) const;
	status_t FindString(const char* name, BString* string) const;
	status_t FindString(const char* name, int32 index, BString* string) const;
	// The index-th string, or null.
	const char* FindString(const char* name, int32 index = 0) const;
	status_t ReplaceString(const char* name, const char* string);
	status_t ReplaceString(const char* name, int32 index, const char* string);
	status_t ReplaceString(const char* name, const BString& string);
	status_t ReplaceString(const char* name, int32 index, const BString& string);
	bool HasString(const char* name, int32 index = 0) const;
	const char* GetString(const char* name, const char* defaultValue) const;
	const char* GetString(const char* name, int32 index, const char* defaultValue) const;

	status_t AddPointer(const char* name, const void* pointer);
	status_t FindPointer(const char* name, void** pointer) const;
	status_t FindPointer(const char* name, int32 index, void** pointer) const;
	status_t ReplacePointer(const char* name, const void* pointer);
	status_t ReplacePointer(const char* name, int32 index, const void* pointer);
	bool HasPointer(const char* name, int32 index = 0) const;
	void* GetPointer(const char* name, const void* defaultValue = nullptr) const;

	status_t AddRef(const char* name, const entry_ref* ref);
	status_t FindRef(const char* name, entry_ref* ref) const;
	status_t FindRef(const char* name, int32 index, entry_ref* ref) const;
	status_t ReplaceRef(const char* name, const entry_ref* ref);
	status_t ReplaceRef(const char* name, int32 index, const entry_ref* ref);
	bool HasRef(const char* name, int32 index = 0) const;

	status_t AddNodeRef(const char* name, const node_ref* ref);
	status_t FindNodeRef(const char* name, node_ref* ref) const;
	status_t FindNodeRef(const char* name, int32 index, node_ref* ref) const;
	status_t ReplaceNodeRef(const char* name, const node_ref* ref);
	status_t ReplaceNodeRef(const char* name, int32 index, const node_ref* ref);
	bool HasNodeRef(const char* name, int32 index = 0) const;

	status_t AddMessenger(const char* name, BMessenger messenger);
	status_t FindMessenger(const char* name, BMessenger* messenger) const;
	status_t FindMessenger(const char* name, int32 index, BMessenger* messenger) const;
	status_t ReplaceMessenger(const char* name, BMessenger messenger);
	status_t ReplaceMessenger(const char* name, int32 index, BMessenger messenger);
	bool HasMessenger(const char* name, int32 index = 0) const;

	// Nested messages are stored flattened: Add copies, Find rebuilds.
	status_t AddMessage(const char* name, const BMessage* message);
	status_t FindMessage(const char* name, BMessage* message) const;
	status_t FindMessage(const char* name, int32 index, BMessage* message) const;
	status_t ReplaceMessage(const char* name, const BMessage* message);
	status_t ReplaceMessage(const char* name, int32 index, const BMessage* message);
	bool HasMessage(const char* name, int32 index = 0) const;

private:
	friend class BLooper;
	friend class BMessenger;
	friend struct platform::MessageAccess;
	friend struct platform::ReplySlot;

	[[nodiscard]] status_t FindItem(const char* name, type_code type, int32 index,
		const void** data, size_t* size) const;
	[[nodiscard]] status_t FindFixed(const char* name, type_code type, int32 index,
		void* value, size_t size) const;
	[[nodiscard]] status_t ReplaceItem(const char* name, type_code type, int32 index,
		const void* data, size_t size);
	platform::MessageField* FieldNamed(const char* name);
	const platform::MessageField* FieldNamed(const char* name) const;
	void ResetDelivery();
	// Takes over other's content and delivery state.
	void Adopt(BMessage& other);
	void AbandonReply();
	[[nodiscard]] status_t DeliverReply(BMessage* reply, BMessenger replyTo,
		bigtime_t timeout, BMessage* replyToReply, bigtime_t replyTimeout);

	std::vector<platform::MessageField> fFields;

	// Delivery state: never copied with the fields.
	int64 fTargetToken = 0;			// 0: the looper's preferred handler
	BMessenger fReplyTo;			// where asynchronous replies go
	std::shared_ptr<platform::ReplySlot> fReplySlot;	// a synchronous sender waits on it
	bool fReplied = false;
	bool fIsReply = false;
	bool fWasDelivered = false;
};
