// Flattening of BMessage to the layout documented in Message.h, and the
// bounded reader that rebuilds a message from untrusted bytes.

#include "MessagePrivate.h"

#include <bit>
#include <cstring>

using platform::MessageAccess;
using platform::MessageField;

static_assert(std::endian::native == std::endian::little,
	"fields are kept in host order and flattened as they are: a little-endian host");

namespace {

constexpr char kMagic[4] = {'H', 'M', 's', 'g'};
constexpr uint8 kVersion = 1;
constexpr size_t kHeaderSize = 20;
constexpr uint8 kFixedSizeFlag = 0x01;
// Field header without the name: type, flags, name length, count.
constexpr size_t kFieldOverhead = 4 + 1 + 2 + 4;
// Deeper nesting than this is refused, so a crafted input cannot exhaust
// the stack.
constexpr int kMaxDepth = 64;
// Flattened messages are addressed with 32-bit sizes.
constexpr size_t kMaxFlatSize = UINT32_MAX;


class Writer {
public:
	Writer(char* buffer, size_t size)
		:
		fBuffer(buffer),
		fSize(size)
	{
	}

	bool Put(const void* data, size_t size)
	{
		if (fSize - fUsed < size)
			return false;
		if (size > 0)
			memcpy(fBuffer + fUsed, data, size);
		fUsed += size;
		return true;
	}
	bool PutUInt32(uint32 value) { return Put(&value, sizeof(value)); }
	bool PutUInt16(uint16 value) { return Put(&value, sizeof(value)); }
	bool PutUInt8(uint8 value) { return Put(&value, sizeof(value)); }
	size_t Used() const { return fUsed; }

private:
	char* fBuffer;
	size_t fSize;
	size_t fUsed = 0;
};


class Reader {
public:
	Reader(const char* data, size_t size)
		:
		fData(data),
		fSize(size)
	{
	}

	size_t Remaining() const { return fSize - fUsed; }
	bool Take(size_t size, const char** data)
	{
		if (Remaining() < size)
			return false;
		*data = fData + fUsed;
		fUsed += size;
		return true;
	}
	template<typename T>
	bool Get(T* value)
	{
		const char* data;
		if (!Take(sizeof(T), &data))
			return false;
		memcpy(value, data, sizeof(T));
		return true;
	}

private:
	const char* fData;
	size_t fSize;
	size_t fUsed = 0;
};


size_t
FieldFlatSize(const MessageField& field)
{
	size_t size = kFieldOverhead + field.name.size();
	if (field.fixedSize)
		return size + 4 + field.items.size() * field.items.front().size();
	for (const std::string& item : field.items)
		size += 4 + item.size();
	return size;
}


// Whether one item of a known type is well formed.
bool
ValidItem(type_code type, const char* data, size_t size, int depth)
{
	switch (type) {
		case B_STRING_TYPE:
			return size > 0 && data[size - 1] == '\0';
		case B_BOOL_TYPE:
			return size == 1 && uint8(data[0]) <= 1;
		case B_REF_TYPE:
			return platform::ValidRefItem(data, size);
		case B_MESSAGE_TYPE:
		{
			BMessage nested;
			return platform::UnflattenBounded(&nested, data, size, depth + 1) == B_OK;
		}
		default:
			return true;
	}
}


[[nodiscard]] status_t
ReadField(Reader& reader, MessageField* field, int depth)
{
	uint32 type;
	uint8 flags;
	uint16 nameLength;
	const char* name;
	uint32 count;
	if (!reader.Get(&type) || !reader.Get(&flags) || !reader.Get(&nameLength))
		return B_BAD_DATA;
	if ((flags & ~kFixedSizeFlag) != 0 || nameLength == 0 || type == B_ANY_TYPE)
		return B_BAD_DATA;
	if (!reader.Take(nameLength, &name) || memchr(name, '\0', nameLength) != nullptr)
		return B_BAD_DATA;
	if (!reader.Get(&count) || count == 0)
		return B_BAD_DATA;

	bool fixedSize = (flags & kFixedSizeFlag) != 0;
	size_t known = platform::FixedSizeOf(type);
	if (known != 0 && !fixedSize)
		return B_BAD_DATA;
	if (type == B_STRING_TYPE && fixedSize)
		return B_BAD_DATA;

	field->name.assign(name, nameLength);
	field->type = type;
	field->fixedSize = fixedSize;
	if (fixedSize) {
		uint32 itemSize;
		if (!reader.Get(&itemSize) || (known != 0 && itemSize != known))
			return B_BAD_DATA;
		// Zero-sized items would let a tiny input claim billions of them.
		if (itemSize == 0 || count > reader.Remaining() / itemSize)
			return B_BAD_DATA;
		field->items.reserve(count);
		for (uint32 i = 0; i < count; i++) {
			const char* data;
			if (!reader.Take(itemSize, &data) || !ValidItem(type, data, itemSize, depth))
				return B_BAD_DATA;
			field->items.emplace_back(data, itemSize);
		}
		return B_OK;
	}

	// Every variable item costs at least its size word.
	if (count > reader.Remaining() / 4)
		return B_BAD_DATA;
	field->items.reserve(count);
	for (uint32 i = 0; i < count; i++) {
		uint32 itemSize;
		const char* data;
		if (!reader.Get(&itemSize) || !reader.Take(itemSize, &data)
			|| !ValidItem(type, data, itemSize, depth))
			return B_BAD_DATA;
		field->items.emplace_back(data, itemSize);
	}
	return B_OK;
}


// The total size claimed by a header, or 0 when the bytes are no header.
size_t
ClaimedSize(const char* header)
{
	if (memcmp(header, kMagic, sizeof(kMagic)) != 0 || uint8(header[4]) != kVersion)
		return 0;
	uint32 total;
	memcpy(&total, header + 8, sizeof(total));
	return total >= kHeaderSize ? total : 0;
}

}	// namespace


namespace platform {

status_t
UnflattenBounded(BMessage* message, const char* data, size_t size, int depth)
{
	if (depth > kMaxDepth)
		return B_BAD_DATA;
	if (data == nullptr || size < kHeaderSize)
		return B_NOT_A_MESSAGE;
	if (memcmp(data, kMagic, sizeof(kMagic)) != 0)
		return B_NOT_A_MESSAGE;
	if (uint8(data[4]) != kVersion || data[5] != 0 || data[6] != 0 || data[7] != 0)
		return B_BAD_DATA;
	if (ClaimedSize(data) != size)
		return B_BAD_DATA;

	Reader reader(data + 8, size - 8);
	uint32 total, what, fieldCount;
	if (!reader.Get(&total) || !reader.Get(&what) || !reader.Get(&fieldCount))
		return B_BAD_DATA;
	if (fieldCount > reader.Remaining() / (kFieldOverhead + 1))
		return B_BAD_DATA;

	std::vector<MessageField> fields;
	fields.reserve(fieldCount);
	for (uint32 i = 0; i < fieldCount; i++) {
		MessageField field;
		status_t status = ReadField(reader, &field, depth);
		if (status != B_OK)
			return status;
		for (const MessageField& earlier : fields) {
			if (earlier.name == field.name)
				return B_BAD_DATA;
		}
		fields.push_back(std::move(field));
	}
	if (reader.Remaining() != 0)
		return B_BAD_DATA;

	message->what = what;
	MessageAccess::Fields(*message) = std::move(fields);
	return B_OK;
}

}	// namespace platform


ssize_t
BMessage::FlattenedSize() const
{
	size_t size = kHeaderSize;
	for (const MessageField& field : fFields)
		size += FieldFlatSize(field);
	if (size > kMaxFlatSize)
		return B_BUFFER_OVERFLOW;
	return ssize_t(size);
}


status_t
BMessage::Flatten(char* buffer, ssize_t size) const
{
	if (buffer == nullptr || size < 0)
		return B_BAD_VALUE;
	ssize_t needed = FlattenedSize();
	if (needed < 0)
		return status_t(needed);
	if (size < needed)
		return B_BUFFER_OVERFLOW;

	Writer writer(buffer, size_t(size));
	uint8 reserved[3] = {0, 0, 0};
	bool written = writer.Put(kMagic, sizeof(kMagic)) && writer.PutUInt8(kVersion)
		&& writer.Put(reserved, sizeof(reserved)) && writer.PutUInt32(uint32(needed))
		&& writer.PutUInt32(what) && writer.PutUInt32(uint32(fFields.size()));
	for (const MessageField& field : fFields) {
		written = written && writer.PutUInt32(field.type)
			&& writer.PutUInt8(field.fixedSize ? kFixedSizeFlag : 0)
			&& writer.PutUInt16(uint16(field.name.size()))
			&& writer.Put(field.name.data(), field.name.size())
			&& writer.PutUInt32(uint32(field.items.size()));
		if (field.fixedSize) {
			written = written && writer.PutUInt32(uint32(field.items.front().size()));
			for (const std::string& item : field.items)
				written = written && writer.Put(item.data(), item.size());
		} else {
			for (const std::string& item : field.items) {
				written = written && writer.PutUInt32(uint32(item.size()))
					&& writer.Put(item.data(), item.size());
			}
		}
	}
	return written ? B_OK : B_ERROR;
}


status_t
BMessage::Flatten(BDataIO* stream, ssize_t* size) const
{
	if (stream == nullptr)
		return B_BAD_VALUE;
	ssize_t needed = FlattenedSize();
	if (needed < 0)
		return status_t(needed);
	std::vector<char> buffer(static_cast<size_t>(needed));
	status_t status = Flatten(buffer.data(), needed);
	if (status != B_OK)
		return status;
	ssize_t written = stream->Write(buffer.data(), buffer.size());
	if (written < 0)
		return status_t(written);
	if (written != needed)
		return B_PARTIAL_WRITE;
	if (size != nullptr)
		*size = needed;
	return B_OK;
}


status_t
BMessage::Unflatten(const char* flatBuffer)
{
	if (flatBuffer == nullptr)
		return B_BAD_VALUE;
	size_t size = ClaimedSize(flatBuffer);
	if (size == 0)
		return memcmp(flatBuffer, kMagic, sizeof(kMagic)) != 0 ? B_NOT_A_MESSAGE : B_BAD_DATA;
	return Unflatten(flatBuffer, ssize_t(size));
}


status_t
BMessage::Unflatten(const char* flatBuffer, ssize_t size)
{
	if (flatBuffer == nullptr || size < 0)
		return B_BAD_VALUE;
	BMessage scratch;
	status_t status = platform::UnflattenBounded(&scratch, flatBuffer, size_t(size), 0);
	if (status != B_OK)
		return status;
	AbandonReply();
	ResetDelivery();
	what = scratch.what;
	fFields = std::move(scratch.fFields);
	return B_OK;
}


status_t
BMessage::Unflatten(BDataIO* stream)
{
	if (stream == nullptr)
		return B_BAD_VALUE;
	char header[kHeaderSize];
	ssize_t got = stream->Read(header, sizeof(header));
	if (got < 0)
		return status_t(got);
	if (size_t(got) != sizeof(header))
		return got == 0 ? B_NOT_A_MESSAGE : B_BAD_DATA;
	if (memcmp(header, kMagic, sizeof(kMagic)) != 0)
		return B_NOT_A_MESSAGE;
	size_t size = ClaimedSize(header);
	if (size == 0)
		return B_BAD_DATA;

	// The stream may claim any size: read in bounded steps, so memory only
	// grows with bytes that really arrive.
	constexpr size_t kChunk = 64 * 1024;
	std::vector<char> buffer(header, header + sizeof(header));
	while (buffer.size() < size) {
		size_t want = std::min(kChunk, size - buffer.size());
		size_t at = buffer.size();
		buffer.resize(at + want);
		got = stream->Read(buffer.data() + at, want);
		if (got < 0)
			return status_t(got);
		if (got == 0)
			return B_BAD_DATA;
		buffer.resize(at + size_t(got));
	}
	return Unflatten(buffer.data(), ssize_t(buffer.size()));
}
