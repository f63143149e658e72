// Attribute values as text: the type names and value syntax the attribute
// tools use on the command line, and a readable rendering of stored values.
//
// Type names: string, mime, int8, int16, int32 (or int), int64 (or llong),
// uint8, uint16, uint32, uint64, float, double, bool (true/false/yes/no/1/0),
// time (seconds since the epoch, or "YYYY-MM-DD[ HH:MM[:SS]]" local time),
// raw (hex digits, two per byte), or any four-character code taken as raw
// hex too. Numbers are stored in host byte order; time in 8 bytes; strings
// with their terminating NUL.
#pragma once

#include <SupportDefs.h>

#include <string>
#include <string_view>

namespace platform {

[[nodiscard]] bool TypeForName(std::string_view name, type_code* type);
// "int32" and so on, or the four characters of an unnamed code.
std::string NameForType(type_code type);
// B_BAD_VALUE (with a reason in *error) for text that does not fit the type.
[[nodiscard]] status_t ParseAttrValue(type_code type, const char* text, std::string* data,
	std::string* error);
// Strings up to their NUL, numbers in decimal, time as local date and time,
// anything else as hex.
std::string FormatAttrValue(type_code type, std::string_view data);

}	// namespace platform
