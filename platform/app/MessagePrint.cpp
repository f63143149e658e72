// BMessage::PrintToStream: a readable dump on standard output, nested
// messages indented one level deeper.

#include "MessagePrivate.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

using platform::MessageField;

namespace {

constexpr const char* kIndent = "        ";


std::string
FourCCText(uint32 code)
{
	char chars[4] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
	bool printable = true;
	for (char c : chars)
		printable = printable && isprint(uchar(c));
	char text[16];
	if (printable)
		snprintf(text, sizeof(text), "'%.4s'", chars);
	else
		snprintf(text, sizeof(text), "0x%08" PRIx32, code);
	return text;
}


template<typename T>
T
Read(const std::string& item)
{
	T value;
	memcpy(&value, item.data(), sizeof(T));
	return value;
}


// Quoted, with bytes that are not printable ASCII escaped as \xNN.
std::string
QuotedText(const char* text, size_t length)
{
	std::string quoted = "\"";
	for (size_t i = 0; i < length; i++) {
		uchar c = uchar(text[i]);
		if (c == '"' || c == '\\') {
			quoted += '\\';
			quoted += char(c);
		} else if (isprint(c)) {
			quoted += char(c);
		} else {
			char escaped[8];
			snprintf(escaped, sizeof(escaped), "\\x%02x", c);
			quoted += escaped;
		}
	}
	return quoted + "\"";
}


void PrintMessage(const BMessage& message, int depth);


void
PrintItem(const MessageField& field, const std::string& item, int depth)
{
	char text[128];
	switch (field.type) {
		case B_INT8_TYPE:
			printf("int8: %d (0x%02x)\n", Read<int8>(item), uint8(Read<int8>(item)));
			return;
		case B_UINT8_TYPE:
			printf("uint8: %u (0x%02x)\n", Read<uint8>(item), Read<uint8>(item));
			return;
		case B_INT16_TYPE:
			printf("int16: %d (0x%04x)\n", Read<int16>(item), uint16(Read<int16>(item)));
			return;
		case B_UINT16_TYPE:
			printf("uint16: %u (0x%04x)\n", Read<uint16>(item), Read<uint16>(item));
			return;
		case B_INT32_TYPE:
			printf("int32: %" PRId32 " (0x%08" PRIx32 ")\n", Read<int32>(item),
				uint32(Read<int32>(item)));
			return;
		case B_UINT32_TYPE:
			printf("uint32: %" PRIu32 " (0x%08" PRIx32 ")\n", Read<uint32>(item),
				Read<uint32>(item));
			return;
		case B_INT64_TYPE:
			printf("int64: %" PRId64 " (0x%016" PRIx64 ")\n", Read<int64>(item),
				uint64(Read<int64>(item)));
			return;
		case B_UINT64_TYPE:
			printf("uint64: %" PRIu64 " (0x%016" PRIx64 ")\n", Read<uint64>(item),
				Read<uint64>(item));
			return;
		case B_BOOL_TYPE:
			printf("bool: %s\n", item[0] != 0 ? "true" : "false");
			return;
		case B_FLOAT_TYPE:
			printf("float: %.4f\n", double(Read<float>(item)));
			return;
		case B_DOUBLE_TYPE:
			printf("double: %.8g\n", Read<double>(item));
			return;
		case B_POINTER_TYPE:
			printf("pointer: 0x%" PRIx64 "\n", Read<uint64>(item));
			return;
		case B_POINT_TYPE:
		{
			if (item.size() != 2 * sizeof(float))
				break;
			float xy[2];
			memcpy(xy, item.data(), sizeof(xy));
			printf("BPoint: (%.1f, %.1f)\n", double(xy[0]), double(xy[1]));
			return;
		}
		case B_RECT_TYPE:
		{
			if (item.size() != 4 * sizeof(float))
				break;
			float ltrb[4];
			memcpy(ltrb, item.data(), sizeof(ltrb));
			printf("BRect: (%.1f, %.1f, %.1f, %.1f)\n", double(ltrb[0]), double(ltrb[1]),
				double(ltrb[2]), double(ltrb[3]));
			return;
		}
		case B_STRING_TYPE:
			printf("string: %s\n", QuotedText(item.data(), item.size() - 1).c_str());
			return;
		case B_REF_TYPE:
		{
			entry_ref ref;
			if (platform::DecodeRef(item.data(), item.size(), &ref) != B_OK)
				break;
			printf("entry_ref: device=%" PRId64 ", directory=%" PRId64 ", name=%s\n",
				int64(ref.device), int64(ref.directory),
				ref.name != nullptr ? QuotedText(ref.name, strlen(ref.name)).c_str()
					: "(none)");
			return;
		}
		case B_NODE_REF_TYPE:
			printf("node_ref: device=%" PRId64 ", node=%" PRId64 "\n", Read<int64>(item),
				Read<int64>(item.substr(8)));
			return;
		case B_MESSENGER_TYPE:
		{
			BMessenger messenger = platform::DecodeMessenger(item.data());
			printf("messenger: %s\n", messenger.IsValid() ? "valid" : "invalid");
			return;
		}
		case B_MESSAGE_TYPE:
		{
			BMessage nested;
			if (nested.Unflatten(item.data(), ssize_t(item.size())) != B_OK)
				break;
			PrintMessage(nested, depth + 1);
			return;
		}
		default:
			break;
	}

	// Anything else: the type and the first bytes in hex.
	std::string hex;
	for (size_t i = 0; i < item.size() && i < 32; i++) {
		snprintf(text, sizeof(text), "%s%02x", i > 0 ? " " : "", uchar(item[i]));
		hex += text;
	}
	if (item.size() > 32)
		hex += " ...";
	printf("type %s, %zu bytes: %s\n", FourCCText(field.type).c_str(), item.size(),
		hex.c_str());
}


void
PrintMessage(const BMessage& message, int depth)
{
	printf("BMessage(%s) {\n", FourCCText(message.what).c_str());
	for (const MessageField& field : platform::MessageAccess::Fields(message)) {
		for (size_t i = 0; i < field.items.size(); i++) {
			for (int level = 0; level <= depth; level++)
				fputs(kIndent, stdout);
			if (field.items.size() > 1)
				printf("%s[%zu] = ", field.name.c_str(), i);
			else
				printf("%s = ", field.name.c_str());
			PrintItem(field, field.items[i], depth);
		}
	}
	for (int level = 0; level < depth; level++)
		fputs(kIndent, stdout);
	printf("}\n");
}

}	// namespace


void
BMessage::PrintToStream() const
{
	PrintMessage(*this, 0);
	fflush(stdout);
}
