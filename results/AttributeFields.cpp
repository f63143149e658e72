#include "AttributeFields.h"

#include <DateField.h>
#include <IntegerField.h>
#include <SizeField.h>
#include <StringField.h>
#include <TypeConstants.h>

#include <cstring>
#include <string>


namespace {

// Numeric data is in host byte order, as the tools and the platform write it.
template<typename Value>
Value
Read(const char* data)
{
	Value value;
	memcpy(&value, data, sizeof(value));
	return value;
}


template<typename Value>
BField*
Integer(const char* data, size_t size)
{
	if (size < sizeof(Value))
		return nullptr;
	return new BIntegerField(Read<Value>(data));
}


// Times and sizes are stored in 4 or 8 bytes, as their writer's word was.
template<typename Narrow, typename Wide>
bool
ReadByStoredSize(const char* data, size_t size, Wide* value)
{
	if (size >= sizeof(Wide)) {
		*value = Read<Wide>(data);
		return true;
	}
	if (size >= sizeof(Narrow)) {
		*value = Wide(Read<Narrow>(data));
		return true;
	}
	return false;
}

}	// namespace


AttributeFieldKind
FieldKindFor(uint32 type)
{
	switch (type) {
		case B_INT8_TYPE:
		case B_INT16_TYPE:
		case B_INT32_TYPE:
		case B_INT64_TYPE:
		case B_UINT8_TYPE:
		case B_UINT16_TYPE:
		case B_UINT32_TYPE:
		case B_UINT64_TYPE:
			return AttributeFieldKind::kInteger;
		case B_CHAR_TYPE:
		case B_STRING_TYPE:
			return AttributeFieldKind::kString;
		case B_SIZE_T_TYPE:
			return AttributeFieldKind::kSize;
		case B_TIME_TYPE:
			return AttributeFieldKind::kDate;
		default:
			return AttributeFieldKind::kNone;
	}
}


BField*
FieldForValue(uint32 type, const char* data, size_t size)
{
	switch (type) {
		case B_INT8_TYPE:
			return Integer<int8>(data, size);
		case B_INT16_TYPE:
			return Integer<int16>(data, size);
		case B_INT32_TYPE:
			return Integer<int32>(data, size);
		case B_INT64_TYPE:
			return Integer<int64>(data, size);
		case B_UINT8_TYPE:
			return Integer<uint8>(data, size);
		case B_UINT16_TYPE:
			return Integer<uint16>(data, size);
		case B_UINT32_TYPE:
			return Integer<uint32>(data, size);
		case B_UINT64_TYPE:
			return Integer<uint64>(data, size);
		case B_CHAR_TYPE:
		{
			if (size < 1)
				return nullptr;
			const char text[2] = {data[0], '\0'};
			return new BStringField(text);
		}
		case B_STRING_TYPE:
			// The text may or may not end with its NUL; either shows the same.
			return new BStringField(std::string(data, size).c_str());
		case B_SIZE_T_TYPE:
		{
			uint64 value;
			if (!ReadByStoredSize<uint32>(data, size, &value))
				return nullptr;
			return new BSizeField(off_t(value));
		}
		case B_TIME_TYPE:
		{
			int64 value;
			if (!ReadByStoredSize<int32>(data, size, &value))
				return nullptr;
			time_t time = time_t(value);
			return new BDateField(&time);
		}
		default:
			return nullptr;
	}
}


BField*
FieldForMissing(uint32 type)
{
	switch (FieldKindFor(type)) {
		case AttributeFieldKind::kInteger:
			return new BIntegerField(int32(-1));
		case AttributeFieldKind::kString:
			return new BStringField("");
		case AttributeFieldKind::kSize:
			return new BSizeField(0);
		case AttributeFieldKind::kDate:
		{
			time_t epoch = 0;
			return new BDateField(&epoch);
		}
		case AttributeFieldKind::kNone:
			break;
	}
	return nullptr;
}
