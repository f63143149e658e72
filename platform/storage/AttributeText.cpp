#include "AttributeText.h"

#include <TypeConstants.h>

#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>

namespace platform {

namespace {

struct TypeName {
	const char* name;
	type_code type;
};

// The first name of a type is the one it is shown under.
constexpr TypeName kTypeNames[] = {
	{"string", B_STRING_TYPE}, {"mime", B_MIME_STRING_TYPE},
	{"int8", B_INT8_TYPE}, {"int16", B_INT16_TYPE},
	{"int32", B_INT32_TYPE}, {"int", B_INT32_TYPE},
	{"int64", B_INT64_TYPE}, {"llong", B_INT64_TYPE},
	{"uint8", B_UINT8_TYPE}, {"uint16", B_UINT16_TYPE},
	{"uint32", B_UINT32_TYPE}, {"uint64", B_UINT64_TYPE},
	{"float", B_FLOAT_TYPE}, {"double", B_DOUBLE_TYPE},
	{"bool", B_BOOL_TYPE}, {"time", B_TIME_TYPE},
	{"raw", B_RAW_TYPE}, {"off_t", B_OFF_T_TYPE}, {"size_t", B_SIZE_T_TYPE},
	{"message", B_MESSAGE_TYPE},
};

template<typename T>
std::string
Bytes(T value)
{
	return std::string(reinterpret_cast<const char*>(&value), sizeof(value));
}

template<typename T>
T
FromBytes(std::string_view data)
{
	T value;
	memcpy(&value, data.data(), sizeof(T));
	return value;
}

template<typename T>
status_t
ParseInteger(const char* text, std::string* data, std::string* error)
{
	errno = 0;
	char* end = nullptr;
	if constexpr (std::numeric_limits<T>::is_signed) {
		long long value = strtoll(text, &end, 0);
		if (errno == 0 && end != text && *end == '\0'
			&& value >= std::numeric_limits<T>::min() && value <= std::numeric_limits<T>::max()) {
			*data = Bytes(T(value));
			return B_OK;
		}
	} else {
		unsigned long long value = strtoull(text, &end, 0);
		if (errno == 0 && end != text && *end == '\0' && text[0] != '-'
			&& value <= std::numeric_limits<T>::max()) {
			*data = Bytes(T(value));
			return B_OK;
		}
	}
	*error = "not an integer of that size";
	return B_BAD_VALUE;
}

status_t
ParseTime(const char* text, std::string* data, std::string* error)
{
	errno = 0;
	char* end = nullptr;
	long long seconds = strtoll(text, &end, 10);
	if (errno == 0 && end != text && *end == '\0') {
		*data = Bytes(int64(seconds));
		return B_OK;
	}
	struct tm parts = {};
	int year, month, day, hour = 0, minute = 0, second = 0;
	char rest;
	int count = sscanf(text, "%d-%d-%d %d:%d:%d%c", &year, &month, &day, &hour, &minute,
		&second, &rest);
	if (count != 3 && count != 5 && count != 6) {
		*error = "not seconds or YYYY-MM-DD[ HH:MM[:SS]]";
		return B_BAD_VALUE;
	}
	parts.tm_year = year - 1900;
	parts.tm_mon = month - 1;
	parts.tm_mday = day;
	parts.tm_hour = hour;
	parts.tm_min = minute;
	parts.tm_sec = second;
	parts.tm_isdst = -1;
	time_t value = mktime(&parts);
	if (value == time_t(-1) || month < 1 || month > 12 || day < 1 || day > 31) {
		*error = "not a valid date";
		return B_BAD_VALUE;
	}
	*data = Bytes(int64(value));
	return B_OK;
}

status_t
ParseHex(const char* text, std::string* data, std::string* error)
{
	size_t length = strlen(text);
	if (length % 2 != 0) {
		*error = "hex needs two digits per byte";
		return B_BAD_VALUE;
	}
	data->clear();
	for (size_t i = 0; i < length; i += 2) {
		char pair[3] = {text[i], text[i + 1], '\0'};
		char* end = nullptr;
		unsigned long byte = strtoul(pair, &end, 16);
		if (end != pair + 2 || !isxdigit(uchar(pair[0]))) {
			*error = "not hex digits";
			return B_BAD_VALUE;
		}
		data->push_back(char(byte));
	}
	return B_OK;
}

}	// namespace


bool
TypeForName(std::string_view name, type_code* type)
{
	for (const TypeName& entry : kTypeNames) {
		if (name == entry.name) {
			*type = entry.type;
			return true;
		}
	}
	if (name.size() == 4) {
		*type = (type_code(uchar(name[0])) << 24) | (type_code(uchar(name[1])) << 16)
			| (type_code(uchar(name[2])) << 8) | type_code(uchar(name[3]));
		return true;
	}
	return false;
}


std::string
NameForType(type_code type)
{
	for (const TypeName& entry : kTypeNames) {
		if (entry.type == type)
			return entry.name;
	}
	std::string code;
	for (int shift = 24; shift >= 0; shift -= 8) {
		char c = char(type >> shift);
		code += c >= 32 && c < 127 ? c : '?';
	}
	return code;
}


status_t
ParseAttrValue(type_code type, const char* text, std::string* data, std::string* error)
{
	if (text == nullptr)
		return B_BAD_VALUE;
	switch (type) {
		case B_STRING_TYPE:
		case B_MIME_STRING_TYPE:
			data->assign(text, strlen(text) + 1);
			return B_OK;
		case B_INT8_TYPE: return ParseInteger<int8>(text, data, error);
		case B_INT16_TYPE: return ParseInteger<int16>(text, data, error);
		case B_INT32_TYPE: return ParseInteger<int32>(text, data, error);
		case B_INT64_TYPE: case B_OFF_T_TYPE: return ParseInteger<int64>(text, data, error);
		case B_UINT8_TYPE: return ParseInteger<uint8>(text, data, error);
		case B_UINT16_TYPE: return ParseInteger<uint16>(text, data, error);
		case B_UINT32_TYPE: return ParseInteger<uint32>(text, data, error);
		case B_UINT64_TYPE: case B_SIZE_T_TYPE: return ParseInteger<uint64>(text, data, error);
		case B_FLOAT_TYPE:
		case B_DOUBLE_TYPE: {
			errno = 0;
			char* end = nullptr;
			double value = strtod(text, &end);
			if (errno != 0 || end == text || *end != '\0') {
				*error = "not a number";
				return B_BAD_VALUE;
			}
			*data = type == B_FLOAT_TYPE ? Bytes(float(value)) : Bytes(value);
			return B_OK;
		}
		case B_BOOL_TYPE: {
			for (const char* yes : {"true", "yes", "1"}) {
				if (strcmp(text, yes) == 0) {
					*data = std::string(1, '\1');
					return B_OK;
				}
			}
			for (const char* no : {"false", "no", "0"}) {
				if (strcmp(text, no) == 0) {
					*data = std::string(1, '\0');
					return B_OK;
				}
			}
			*error = "not true or false";
			return B_BAD_VALUE;
		}
		case B_TIME_TYPE:
			return ParseTime(text, data, error);
		default:
			return ParseHex(text, data, error);
	}
}


std::string
FormatAttrValue(type_code type, std::string_view data)
{
	char buffer[64];
	auto fits = [&](size_t size) { return data.size() == size; };
	switch (type) {
		case B_STRING_TYPE:
		case B_MIME_STRING_TYPE:
			return std::string(data.substr(0, data.find('\0')));
		case B_INT8_TYPE:
			if (fits(1)) return std::to_string(FromBytes<int8>(data));
			break;
		case B_INT16_TYPE:
			if (fits(2)) return std::to_string(FromBytes<int16>(data));
			break;
		case B_INT32_TYPE:
			if (fits(4)) return std::to_string(FromBytes<int32>(data));
			break;
		case B_INT64_TYPE: case B_OFF_T_TYPE:
			if (fits(8)) return std::to_string(FromBytes<int64>(data));
			break;
		case B_UINT8_TYPE:
			if (fits(1)) return std::to_string(FromBytes<uint8>(data));
			break;
		case B_UINT16_TYPE:
			if (fits(2)) return std::to_string(FromBytes<uint16>(data));
			break;
		case B_UINT32_TYPE:
			if (fits(4)) return std::to_string(FromBytes<uint32>(data));
			break;
		case B_UINT64_TYPE: case B_SIZE_T_TYPE:
			if (fits(8)) return std::to_string(FromBytes<uint64>(data));
			break;
		case B_FLOAT_TYPE:
			if (fits(4)) {
				snprintf(buffer, sizeof(buffer), "%g", double(FromBytes<float>(data)));
				return buffer;
			}
			break;
		case B_DOUBLE_TYPE:
			if (fits(8)) {
				snprintf(buffer, sizeof(buffer), "%.17g", FromBytes<double>(data));
				return buffer;
			}
			break;
		case B_BOOL_TYPE:
			if (fits(1)) return data[0] != 0 ? "true" : "false";
			break;
		case B_TIME_TYPE:
			if (fits(4) || fits(8)) {
				time_t value = fits(4) ? time_t(FromBytes<int32>(data))
					: time_t(FromBytes<int64>(data));
				struct tm parts;
				if (localtime_r(&value, &parts) != nullptr
					&& strftime(buffer, sizeof(buffer), "%Y-%m-%d %H:%M:%S", &parts) > 0)
					return buffer;
			}
			break;
		default:
			break;
	}
	std::string hex;
	for (unsigned char c : data) {
		snprintf(buffer, sizeof(buffer), "%02x", c);
		hex += buffer;
	}
	return hex;
}

}	// namespace platform
