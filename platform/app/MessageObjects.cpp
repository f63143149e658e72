// BMessage accessors for the fields that are more than plain numbers:
// strings, pointers, entry and node refs, messengers and nested messages.

#include "LooperPrivate.h"
#include "MessagePrivate.h"

#include <cstring>

namespace {

int64
ReadInt64(const void* data)
{
	int64 value;
	memcpy(&value, data, sizeof(value));
	return value;
}


void
WriteInt64(char* out, int64 value)
{
	memcpy(out, &value, sizeof(value));
}


// Tells one process's messenger tokens from another's.
uint64
ProcessKey()
{
	static const uint64 key = [] {
		uint64 value = uint64(getpid()) << 32;
		value ^= uint64(system_time());
		value ^= uint64(reinterpret_cast<uintptr_t>(&value));
		return value | 1;
	}();
	return key;
}

}	// namespace


namespace platform {

size_t
FixedSizeOf(type_code type)
{
	switch (type) {
		case B_INT8_TYPE:
		case B_UINT8_TYPE:
		case B_BOOL_TYPE:
		case B_CHAR_TYPE:
			return 1;
		case B_INT16_TYPE:
		case B_UINT16_TYPE:
			return 2;
		case B_INT32_TYPE:
		case B_UINT32_TYPE:
		case B_FLOAT_TYPE:
			return 4;
		case B_INT64_TYPE:
		case B_UINT64_TYPE:
		case B_DOUBLE_TYPE:
		case B_OFF_T_TYPE:
		case B_TIME_TYPE:
			return 8;
		case B_POINTER_TYPE:
			return kPointerSize;
		case B_NODE_REF_TYPE:
			return kNodeRefSize;
		case B_MESSENGER_TYPE:
			return kMessengerSize;
		default:
			return 0;
	}
}


void
EncodeMessenger(const BMessenger& messenger, char* out)
{
	BMessengerAccess access;
	WriteInt64(out, int64(ProcessKey()));
	WriteInt64(out + 8, access.LooperToken(messenger));
	WriteInt64(out + 16, access.HandlerToken(messenger));
}


BMessenger
DecodeMessenger(const char* in)
{
	BMessenger messenger;
	if (uint64(ReadInt64(in)) != ProcessKey())
		return messenger;
	BMessengerAccess().Set(messenger, ReadInt64(in + 8), ReadInt64(in + 16));
	return messenger;
}


std::string
EncodeRef(const entry_ref& ref)
{
	std::string item(kRefHeaderSize, '\0');
	WriteInt64(item.data(), int64(ref.device));
	WriteInt64(item.data() + 8, int64(ref.directory));
	if (ref.name != nullptr)
		item.append(ref.name, strlen(ref.name) + 1);
	return item;
}


bool
ValidRefItem(const void* data, size_t size)
{
	if (size < kRefHeaderSize)
		return false;
	if (size == kRefHeaderSize)
		return true;
	const char* name = static_cast<const char*>(data) + kRefHeaderSize;
	size_t length = size - kRefHeaderSize;
	// Exactly one NUL, at the end.
	return memchr(name, '\0', length) == name + length - 1;
}


status_t
DecodeRef(const void* data, size_t size, entry_ref* ref)
{
	if (!ValidRefItem(data, size))
		return B_BAD_DATA;
	const char* bytes = static_cast<const char*>(data);
	entry_ref decoded(dev_t(ReadInt64(bytes)), ino_t(ReadInt64(bytes + 8)),
		size > kRefHeaderSize ? bytes + kRefHeaderSize : nullptr);
	if (size > kRefHeaderSize && decoded.name == nullptr)
		return B_NO_MEMORY;
	*ref = std::move(decoded);
	return B_OK;
}

}	// namespace platform


// Strings

status_t
BMessage::AddString(const char* name, const char* string)
{
	if (string == nullptr)
		return B_BAD_VALUE;
	return AddData(name, B_STRING_TYPE, string, ssize_t(strlen(string) + 1), false);
}


status_t
BMessage::AddString(const char* name, const BString& string)
{
	return AddData(name, B_STRING_TYPE, string.String(), string.Length() + 1, false);
}


status_t
BMessage::FindString(const char* name, const char** string) const
{
	return FindString(name, 0, string);
}


status_t
BMessage::FindString(const char* name, int32 index, const char** string) const
{
	if (string == nullptr)
		return B_BAD_VALUE;
	const void* data;
	size_t size;
	status_t status = FindItem(name, B_STRING_TYPE, index, &data, &size);
	if (status != B_OK)
		return status;
	if (size == 0 || static_cast<const char*>(data)[size - 1] != '\0')
		return B_BAD_DATA;
	*string = static_cast<const char*>(data);
	return B_OK;
}


status_t
BMessage::FindString(const char* name, BString* string) const
{
	return FindString(name, 0, string);
}


status_t
BMessage::FindString(const char* name, int32 index, BString* string) const
{
	if (string == nullptr)
		return B_BAD_VALUE;
	const char* found;
	status_t status = FindString(name, index, &found);
	if (status == B_OK)
		string->SetTo(found);
	return status;
}


const char*
BMessage::FindString(const char* name, int32 index) const
{
	const char* found = nullptr;
	return FindString(name, index, &found) == B_OK ? found : nullptr;
}


status_t
BMessage::ReplaceString(const char* name, const char* string)
{
	return ReplaceString(name, 0, string);
}


status_t
BMessage::ReplaceString(const char* name, int32 index, const char* string)
{
	if (string == nullptr)
		return B_BAD_VALUE;
	return ReplaceItem(name, B_STRING_TYPE, index, string, strlen(string) + 1);
}


status_t
BMessage::ReplaceString(const char* name, const BString& string)
{
	return ReplaceString(name, 0, string);
}


status_t
BMessage::ReplaceString(const char* name, int32 index, const BString& string)
{
	return ReplaceItem(name, B_STRING_TYPE, index, string.String(),
		size_t(string.Length()) + 1);
}


bool
BMessage::HasString(const char* name, int32 index) const
{
	return HasData(name, B_STRING_TYPE, index);
}


const char*
BMessage::GetString(const char* name, const char* defaultValue) const
{
	return GetString(name, 0, defaultValue);
}


const char*
BMessage::GetString(const char* name, int32 index, const char* defaultValue) const
{
	const char* found = nullptr;
	return FindString(name, index, &found) == B_OK ? found : defaultValue;
}


// Pointers

status_t
BMessage::AddPointer(const char* name, const void* pointer)
{
	uint64 value = uint64(reinterpret_cast<uintptr_t>(pointer));
	return AddData(name, B_POINTER_TYPE, &value, sizeof(value), true);
}


status_t
BMessage::FindPointer(const char* name, void** pointer) const
{
	return FindPointer(name, 0, pointer);
}


status_t
BMessage::FindPointer(const char* name, int32 index, void** pointer) const
{
	if (pointer == nullptr)
		return B_BAD_VALUE;
	uint64 value;
	status_t status = FindFixed(name, B_POINTER_TYPE, index, &value, sizeof(value));
	if (status == B_OK)
		*pointer = reinterpret_cast<void*>(uintptr_t(value));
	return status;
}


status_t
BMessage::ReplacePointer(const char* name, const void* pointer)
{
	return ReplacePointer(name, 0, pointer);
}


status_t
BMessage::ReplacePointer(const char* name, int32 index, const void* pointer)
{
	uint64 value = uint64(reinterpret_cast<uintptr_t>(pointer));
	return ReplaceItem(name, B_POINTER_TYPE, index, &value, sizeof(value));
}


bool
BMessage::HasPointer(const char* name, int32 index) const
{
	return HasData(name, B_POINTER_TYPE, index);
}


void*
BMessage::GetPointer(const char* name, const void* defaultValue) const
{
	void* found = nullptr;
	return FindPointer(name, 0, &found) == B_OK ? found : const_cast<void*>(defaultValue);
}


// entry_ref

status_t
BMessage::AddRef(const char* name, const entry_ref* ref)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	std::string item = platform::EncodeRef(*ref);
	return AddData(name, B_REF_TYPE, item.data(), ssize_t(item.size()), false);
}


status_t
BMessage::FindRef(const char* name, entry_ref* ref) const
{
	return FindRef(name, 0, ref);
}


status_t
BMessage::FindRef(const char* name, int32 index, entry_ref* ref) const
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	const void* data;
	size_t size;
	status_t status = FindItem(name, B_REF_TYPE, index, &data, &size);
	if (status != B_OK)
		return status;
	return platform::DecodeRef(data, size, ref);
}


status_t
BMessage::ReplaceRef(const char* name, const entry_ref* ref)
{
	return ReplaceRef(name, 0, ref);
}


status_t
BMessage::ReplaceRef(const char* name, int32 index, const entry_ref* ref)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	std::string item = platform::EncodeRef(*ref);
	return ReplaceItem(name, B_REF_TYPE, index, item.data(), item.size());
}


bool
BMessage::HasRef(const char* name, int32 index) const
{
	return HasData(name, B_REF_TYPE, index);
}


// node_ref

status_t
BMessage::AddNodeRef(const char* name, const node_ref* ref)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	char item[platform::kNodeRefSize];
	WriteInt64(item, int64(ref->device));
	WriteInt64(item + 8, int64(ref->node));
	return AddData(name, B_NODE_REF_TYPE, item, sizeof(item), true);
}


status_t
BMessage::FindNodeRef(const char* name, node_ref* ref) const
{
	return FindNodeRef(name, 0, ref);
}


status_t
BMessage::FindNodeRef(const char* name, int32 index, node_ref* ref) const
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	char item[platform::kNodeRefSize];
	status_t status = FindFixed(name, B_NODE_REF_TYPE, index, item, sizeof(item));
	if (status == B_OK)
		*ref = node_ref(dev_t(ReadInt64(item)), ino_t(ReadInt64(item + 8)));
	return status;
}


status_t
BMessage::ReplaceNodeRef(const char* name, const node_ref* ref)
{
	return ReplaceNodeRef(name, 0, ref);
}


status_t
BMessage::ReplaceNodeRef(const char* name, int32 index, const node_ref* ref)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	char item[platform::kNodeRefSize];
	WriteInt64(item, int64(ref->device));
	WriteInt64(item + 8, int64(ref->node));
	return ReplaceItem(name, B_NODE_REF_TYPE, index, item, sizeof(item));
}


bool
BMessage::HasNodeRef(const char* name, int32 index) const
{
	return HasData(name, B_NODE_REF_TYPE, index);
}


// BMessenger

status_t
BMessage::AddMessenger(const char* name, BMessenger messenger)
{
	char item[platform::kMessengerSize];
	platform::EncodeMessenger(messenger, item);
	return AddData(name, B_MESSENGER_TYPE, item, sizeof(item), true);
}


status_t
BMessage::FindMessenger(const char* name, BMessenger* messenger) const
{
	return FindMessenger(name, 0, messenger);
}


status_t
BMessage::FindMessenger(const char* name, int32 index, BMessenger* messenger) const
{
	if (messenger == nullptr)
		return B_BAD_VALUE;
	char item[platform::kMessengerSize];
	status_t status = FindFixed(name, B_MESSENGER_TYPE, index, item, sizeof(item));
	if (status == B_OK)
		*messenger = platform::DecodeMessenger(item);
	return status;
}


status_t
BMessage::ReplaceMessenger(const char* name, BMessenger messenger)
{
	return ReplaceMessenger(name, 0, messenger);
}


status_t
BMessage::ReplaceMessenger(const char* name, int32 index, BMessenger messenger)
{
	char item[platform::kMessengerSize];
	platform::EncodeMessenger(messenger, item);
	return ReplaceItem(name, B_MESSENGER_TYPE, index, item, sizeof(item));
}


bool
BMessage::HasMessenger(const char* name, int32 index) const
{
	return HasData(name, B_MESSENGER_TYPE, index);
}


// Nested messages

status_t
BMessage::AddMessage(const char* name, const BMessage* message)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	ssize_t size = message->FlattenedSize();
	if (size < 0)
		return status_t(size);
	std::string item(size_t(size), '\0');
	status_t status = message->Flatten(item.data(), size);
	if (status != B_OK)
		return status;
	return AddData(name, B_MESSAGE_TYPE, item.data(), size, false);
}


status_t
BMessage::FindMessage(const char* name, BMessage* message) const
{
	return FindMessage(name, 0, message);
}


status_t
BMessage::FindMessage(const char* name, int32 index, BMessage* message) const
{
	if (message == nullptr)
		return B_BAD_VALUE;
	const void* data;
	size_t size;
	status_t status = FindItem(name, B_MESSAGE_TYPE, index, &data, &size);
	if (status != B_OK)
		return status;
	// Rebuild into a scratch message so a bad item leaves *message as it was.
	BMessage found;
	status = found.Unflatten(static_cast<const char*>(data), ssize_t(size));
	if (status != B_OK)
		return status;
	*message = found;
	return B_OK;
}


status_t
BMessage::ReplaceMessage(const char* name, const BMessage* message)
{
	return ReplaceMessage(name, 0, message);
}


status_t
BMessage::ReplaceMessage(const char* name, int32 index, const BMessage* message)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	ssize_t size = message->FlattenedSize();
	if (size < 0)
		return status_t(size);
	std::string item(size_t(size), '\0');
	status_t status = message->Flatten(item.data(), size);
	if (status != B_OK)
		return status;
	return ReplaceItem(name, B_MESSAGE_TYPE, index, item.data(), item.size());
}


bool
BMessage::HasMessage(const char* name, int32 index) const
{
	return HasData(name, B_MESSAGE_TYPE, index);
}
