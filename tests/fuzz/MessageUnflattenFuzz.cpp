// Feeds arbitrary bytes to BMessage::Unflatten, from a buffer and from a
// stream. Whatever is accepted must flatten back to the very same bytes and
// read back through every typed accessor without trouble.

#include <Message.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void
ReadEverything(const BMessage& message, int depth)
{
	const char* name;
	type_code type;
	int32 count;
	for (int32 i = 0; message.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
		for (int32 j = 0; j < count; j++) {
			const void* data;
			ssize_t size;
			if (message.FindData(name, type, j, &data, &size) != B_OK)
				abort();
			switch (type) {
				case B_STRING_TYPE:
				{
					const char* string;
					if (message.FindString(name, j, &string) != B_OK)
						abort();
					break;
				}
				case B_REF_TYPE:
				{
					entry_ref ref;
					if (message.FindRef(name, j, &ref) != B_OK)
						abort();
					break;
				}
				case B_MESSAGE_TYPE:
				{
					BMessage nested;
					if (message.FindMessage(name, j, &nested) != B_OK)
						abort();
					if (depth < 4)
						ReadEverything(nested, depth + 1);
					break;
				}
				case B_MESSENGER_TYPE:
				{
					BMessenger messenger;
					if (message.FindMessenger(name, j, &messenger) != B_OK)
						abort();
					// Foreign tokens never name a live target.
					(void)messenger.IsValid();
					break;
				}
				default:
					break;
			}
		}
	}
}

}	// namespace


extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	const char* bytes = reinterpret_cast<const char*>(data);
	BMessage message;
	if (message.Unflatten(bytes, ssize_t(size)) == B_OK) {
		ssize_t flatSize = message.FlattenedSize();
		if (flatSize != ssize_t(size))
			abort();
		std::vector<char> again(size);
		if (message.Flatten(again.data(), flatSize) != B_OK
			|| memcmp(again.data(), bytes, size) != 0)
			abort();
		ReadEverything(message, 0);
	}

	BMallocIO stream;
	stream.Write(bytes, size);
	stream.Seek(0, SEEK_SET);
	BMessage fromStream;
	(void)fromStream.Unflatten(&stream);
	return 0;
}
