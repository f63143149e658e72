// The field store of BMessage and its typed accessors.

#include "MessagePrivate.h"

#include <cstring>

using platform::MessageField;

namespace {

// Node-monitor and query messages carry three to seven fields.
constexpr size_t kTypicalFieldCount = 6;


bool
TypeMatches(type_code wanted, type_code actual)
{
	return wanted == B_ANY_TYPE || wanted == actual;
}

}	// namespace


BMessage::BMessage()
	:
	what(0)
{
}


BMessage::BMessage(uint32 command)
	:
	what(command)
{
}


BMessage::BMessage(const BMessage& other)
	:
	what(other.what),
	fFields(other.fFields)
{
}


BMessage::~BMessage()
{
	AbandonReply();
}


BMessage&
BMessage::operator=(const BMessage& other)
{
	if (this != &other) {
		AbandonReply();
		ResetDelivery();
		what = other.what;
		fFields = other.fFields;
	}
	return *this;
}


MessageField*
BMessage::FieldNamed(const char* name)
{
	if (name == nullptr)
		return nullptr;
	for (MessageField& field : fFields) {
		if (field.name == name)
			return &field;
	}
	return nullptr;
}


const MessageField*
BMessage::FieldNamed(const char* name) const
{
	return const_cast<BMessage*>(this)->FieldNamed(name);
}


status_t
BMessage::GetInfo(type_code typeRequested, int32 index, char** nameFound,
	type_code* typeFound, int32* countFound) const
{
	const char* name = nullptr;
	status_t status = GetInfo(typeRequested, index, &name, typeFound, countFound);
	if (status == B_OK && nameFound != nullptr)
		*nameFound = const_cast<char*>(name);
	return status;
}


status_t
BMessage::GetInfo(type_code typeRequested, int32 index, const char** nameFound,
	type_code* typeFound, int32* countFound) const
{
	if (index < 0)
		return B_BAD_INDEX;
	int32 seen = 0;
	bool anyOfType = false;
	for (const MessageField& field : fFields) {
		if (!TypeMatches(typeRequested, field.type))
			continue;
		anyOfType = true;
		if (seen++ != index)
			continue;
		if (nameFound != nullptr)
			*nameFound = field.name.c_str();
		if (typeFound != nullptr)
			*typeFound = field.type;
		if (countFound != nullptr)
			*countFound = int32(field.items.size());
		return B_OK;
	}
	return anyOfType ? B_BAD_INDEX : B_BAD_TYPE;
}


status_t
BMessage::GetInfo(const char* name, type_code* typeFound, int32* countFound) const
{
	return GetInfo(name, typeFound, countFound, nullptr);
}


status_t
BMessage::GetInfo(const char* name, type_code* typeFound, bool* fixedSize) const
{
	return GetInfo(name, typeFound, nullptr, fixedSize);
}


status_t
BMessage::GetInfo(const char* name, type_code* typeFound, int32* countFound,
	bool* fixedSize) const
{
	if (name == nullptr)
		return B_BAD_VALUE;
	const MessageField* field = FieldNamed(name);
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	if (typeFound != nullptr)
		*typeFound = field->type;
	if (countFound != nullptr)
		*countFound = int32(field->items.size());
	if (fixedSize != nullptr)
		*fixedSize = field->fixedSize;
	return B_OK;
}


int32
BMessage::CountNames(type_code type) const
{
	int32 count = 0;
	for (const MessageField& field : fFields)
		count += TypeMatches(type, field.type) ? 1 : 0;
	return count;
}


bool
BMessage::IsEmpty() const
{
	return fFields.empty();
}


status_t
BMessage::MakeEmpty()
{
	fFields.clear();
	return B_OK;
}


bool
BMessage::HasSameData(const BMessage& other) const
{
	if (what != other.what || fFields.size() != other.fFields.size())
		return false;
	for (const MessageField& field : fFields) {
		const MessageField* match = other.FieldNamed(field.name.c_str());
		if (match == nullptr || match->type != field.type || match->items != field.items)
			return false;
	}
	return true;
}


status_t
BMessage::Rename(const char* oldName, const char* newName)
{
	if (oldName == nullptr || newName == nullptr || newName[0] == '\0')
		return B_BAD_VALUE;
	MessageField* field = FieldNamed(oldName);
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	if (strcmp(oldName, newName) != 0 && FieldNamed(newName) != nullptr)
		return B_NAME_IN_USE;
	field->name = newName;
	return B_OK;
}


status_t
BMessage::AddData(const char* name, type_code type, const void* data, ssize_t numBytes,
	bool isFixedSize, int32 count)
{
	(void)count;	// only a hint of how many items will follow
	if (name == nullptr || name[0] == '\0' || numBytes < 0
		|| (data == nullptr && numBytes > 0) || type == B_ANY_TYPE)
		return B_BAD_VALUE;
	if (strlen(name) > UINT16_MAX)
		return B_NAME_TOO_LONG;
	MessageField* field = FieldNamed(name);
	if (field == nullptr) {
		size_t known = platform::FixedSizeOf(type);
		if (known != 0 && size_t(numBytes) != known)
			return B_BAD_VALUE;
		// Room for the fields of a typical message at once, not by doubling.
		if (fFields.empty())
			fFields.reserve(kTypicalFieldCount);
		fFields.push_back(MessageField{name, type, isFixedSize || known != 0, {}});
		field = &fFields.back();
	} else {
		if (field->type != type)
			return B_BAD_TYPE;
		if (field->fixedSize && size_t(numBytes) != field->items.front().size())
			return B_BAD_VALUE;
	}
	field->items.emplace_back(static_cast<const char*>(data), size_t(numBytes));
	return B_OK;
}


status_t
BMessage::FindItem(const char* name, type_code type, int32 index, const void** data,
	size_t* size) const
{
	if (name == nullptr)
		return B_BAD_VALUE;
	const MessageField* field = FieldNamed(name);
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	if (!TypeMatches(type, field->type))
		return B_BAD_TYPE;
	if (index < 0 || size_t(index) >= field->items.size())
		return B_BAD_INDEX;
	*data = field->items[size_t(index)].data();
	*size = field->items[size_t(index)].size();
	return B_OK;
}


status_t
BMessage::FindFixed(const char* name, type_code type, int32 index, void* value,
	size_t size) const
{
	const void* data;
	size_t found;
	status_t status = FindItem(name, type, index, &data, &found);
	if (status != B_OK)
		return status;
	if (found != size)
		return B_BAD_DATA;
	memcpy(value, data, size);
	return B_OK;
}


status_t
BMessage::FindData(const char* name, type_code type, int32 index, const void** data,
	ssize_t* numBytes) const
{
	if (data == nullptr)
		return B_BAD_VALUE;
	const void* found;
	size_t size;
	status_t status = FindItem(name, type, index, &found, &size);
	if (status != B_OK)
		return status;
	*data = found;
	if (numBytes != nullptr)
		*numBytes = ssize_t(size);
	return B_OK;
}


status_t
BMessage::FindData(const char* name, type_code type, const void** data,
	ssize_t* numBytes) const
{
	return FindData(name, type, 0, data, numBytes);
}


status_t
BMessage::ReplaceItem(const char* name, type_code type, int32 index, const void* data,
	size_t size)
{
	if (name == nullptr || (data == nullptr && size > 0))
		return B_BAD_VALUE;
	MessageField* field = FieldNamed(name);
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	if (!TypeMatches(type, field->type))
		return B_BAD_TYPE;
	if (index < 0 || size_t(index) >= field->items.size())
		return B_BAD_INDEX;
	if (field->fixedSize && size != field->items[size_t(index)].size())
		return B_BAD_VALUE;
	field->items[size_t(index)].assign(static_cast<const char*>(data), size);
	return B_OK;
}


status_t
BMessage::ReplaceData(const char* name, type_code type, int32 index, const void* data,
	ssize_t numBytes)
{
	if (numBytes < 0 || type == B_ANY_TYPE)
		return B_BAD_VALUE;
	return ReplaceItem(name, type, index, data, size_t(numBytes));
}


status_t
BMessage::ReplaceData(const char* name, type_code type, const void* data, ssize_t numBytes)
{
	return ReplaceData(name, type, 0, data, numBytes);
}


bool
BMessage::HasData(const char* name, type_code type, int32 index) const
{
	const void* data;
	size_t size;
	return FindItem(name, type, index, &data, &size) == B_OK;
}


status_t
BMessage::RemoveName(const char* name)
{
	if (name == nullptr)
		return B_BAD_VALUE;
	for (auto it = fFields.begin(); it != fFields.end(); ++it) {
		if (it->name == name) {
			fFields.erase(it);
			return B_OK;
		}
	}
	return B_NAME_NOT_FOUND;
}


status_t
BMessage::RemoveData(const char* name, int32 index)
{
	if (name == nullptr)
		return B_BAD_VALUE;
	MessageField* field = FieldNamed(name);
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	if (index < 0 || size_t(index) >= field->items.size())
		return B_BAD_INDEX;
	field->items.EraseAt(size_t(index));
	if (field->items.empty())
		return RemoveName(name);
	return B_OK;
}


#define HOLLISK_MESSAGE_TYPED_IMPL(Name, Type, TypeCode)                               \
	status_t BMessage::Add##Name(const char* name, Type value)                         \
	{                                                                                  \
		return AddData(name, TypeCode, &value, sizeof(Type), true);                    \
	}                                                                                  \
	status_t BMessage::Find##Name(const char* name, Type* value) const                 \
	{                                                                                  \
		return Find##Name(name, 0, value);                                             \
	}                                                                                  \
	status_t BMessage::Find##Name(const char* name, int32 index, Type* value) const    \
	{                                                                                  \
		if (value == nullptr)                                                          \
			return B_BAD_VALUE;                                                        \
		return FindFixed(name, TypeCode, index, value, sizeof(Type));                  \
	}                                                                                  \
	status_t BMessage::Replace##Name(const char* name, Type value)                     \
	{                                                                                  \
		return ReplaceItem(name, TypeCode, 0, &value, sizeof(Type));                   \
	}                                                                                  \
	status_t BMessage::Replace##Name(const char* name, int32 index, Type value)        \
	{                                                                                  \
		return ReplaceItem(name, TypeCode, index, &value, sizeof(Type));               \
	}                                                                                  \
	bool BMessage::Has##Name(const char* name, int32 index) const                      \
	{                                                                                  \
		return HasData(name, TypeCode, index);                                         \
	}                                                                                  \
	Type BMessage::Get##Name(const char* name, Type defaultValue) const                \
	{                                                                                  \
		return Get##Name(name, 0, defaultValue);                                       \
	}                                                                                  \
	Type BMessage::Get##Name(const char* name, int32 index, Type defaultValue) const   \
	{                                                                                  \
		Type value = defaultValue;                                                     \
		if (Find##Name(name, index, &value) != B_OK)                                   \
			return defaultValue;                                                       \
		return value;                                                                  \
	}

HOLLISK_MESSAGE_TYPED_IMPL(Int8, int8, B_INT8_TYPE)
HOLLISK_MESSAGE_TYPED_IMPL(Int16, int16, B_INT16_TYPE)
HOLLISK_MESSAGE_TYPED_IMPL(Int32, int32, B_INT32_TYPE)
HOLLISK_MESSAGE_TYPED_IMPL(Int64, int64, B_INT64_TYPE)
HOLLISK_MESSAGE_TYPED_IMPL(UInt8, uint8, B_UINT8_TYPE)
HOLLISK_MESSAGE_TYPED_IMPL(UInt16, uint16, B_UINT16_TYPE)
HOLLISK_MESSAGE_TYPED_IMPL(UInt32, uint32, B_UINT32_TYPE)
HOLLISK_MESSAGE_TYPED_IMPL(UInt64, uint64, B_UINT64_TYPE)
HOLLISK_MESSAGE_TYPED_IMPL(Float, float, B_FLOAT_TYPE)
HOLLISK_MESSAGE_TYPED_IMPL(Double, double, B_DOUBLE_TYPE)
#undef HOLLISK_MESSAGE_TYPED_IMPL


// Bools are stored as one byte 0 or 1, whatever the host's bool looks like.
status_t
BMessage::AddBool(const char* name, bool value)
{
	uint8 byte = value ? 1 : 0;
	return AddData(name, B_BOOL_TYPE, &byte, 1, true);
}


status_t
BMessage::FindBool(const char* name, bool* value) const
{
	return FindBool(name, 0, value);
}


status_t
BMessage::FindBool(const char* name, int32 index, bool* value) const
{
	if (value == nullptr)
		return B_BAD_VALUE;
	uint8 byte;
	status_t status = FindFixed(name, B_BOOL_TYPE, index, &byte, 1);
	if (status == B_OK)
		*value = byte != 0;
	return status;
}


status_t
BMessage::ReplaceBool(const char* name, bool value)
{
	return ReplaceBool(name, 0, value);
}


status_t
BMessage::ReplaceBool(const char* name, int32 index, bool value)
{
	uint8 byte = value ? 1 : 0;
	return ReplaceItem(name, B_BOOL_TYPE, index, &byte, 1);
}


bool
BMessage::HasBool(const char* name, int32 index) const
{
	return HasData(name, B_BOOL_TYPE, index);
}


bool
BMessage::GetBool(const char* name, bool defaultValue) const
{
	return GetBool(name, 0, defaultValue);
}


bool
BMessage::GetBool(const char* name, int32 index, bool defaultValue) const
{
	bool value = defaultValue;
	return FindBool(name, index, &value) == B_OK ? value : defaultValue;
}
