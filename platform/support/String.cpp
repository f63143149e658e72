/*
 * Implements a byte string over std::string with the forgiving rules of a C string interface: null
 * counts as empty text in most places, and unusable offsets mostly leave the string as it is. Text
 * is cut at its first NUL on the way in and NUL characters are refused, so length and C string
 * view agree; the time between LockBuffer and UnlockBuffer is the exception. Lengths and offsets
 * are in bytes, and modifying methods return the string itself for chaining.
 */
#include <String.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// Reads at most maxLength bytes, so the source needs no terminator if it is at least that long.
// `abcdef` with 3 gives `abc`; a NUL before the limit ends the text earlier.
std::string_view
Bounded(const char* string, int32 maxLength)
{
	if (string == nullptr || maxLength <= 0)
		return {};
	const void* nul = memchr(string, '\0', size_t(maxLength));
	return std::string_view(string,
		nul != nullptr ? size_t(static_cast<const char*>(nul) - string) : size_t(maxLength));
}


// A string_view must not be built from a null pointer, so null becomes an empty view here.
std::string_view
Text(const char* string)
{
	return string != nullptr ? std::string_view(string) : std::string_view();
}


// Reduces a comparison result of any size to -1, 0 or 1.
int
Sign(int value)
{
	return (value > 0) - (value < 0);
}

}	// namespace


BString::BString(const char* string)
	:
	fData(Text(string))
{
}


BString::BString(const char* string, int32 maxLength)
	:
	fData(Bounded(string, maxLength))
{
}


BString::BString(std::string_view text)
	:
	fData(text.substr(0, text.find('\0')))
{
}


BString&
BString::operator=(const char* string)
{
	return SetTo(string);
}


BString&
BString::operator=(char c)
{
	return SetTo(c, 1);
}


int32
BString::CountChars() const
{
	int32 count = 0;
	for (unsigned char c : fData) {
		// Counts the bytes that start a UTF-8 character. Continuation bytes have 10 as their top
		// bits: of 0xC3 0xA9 only the first counts, giving one character. The encoding is not
		// validated.
		if ((c & 0xC0) != 0x80)
			count++;
	}
	return count;
}


BString&
BString::SetTo(const char* string)
{
	fData.assign(Text(string));
	return *this;
}


BString&
BString::SetTo(const char* string, int32 maxLength)
{
	fData.assign(Bounded(string, maxLength));
	return *this;
}


BString&
BString::SetTo(char c, int32 count)
{
	// A NUL or a count below 1 empties the string.
	fData.assign(c != '\0' && count > 0 ? size_t(count) : 0, c);
	return *this;
}


// Formats twice, first to measure and then to write. The result is built apart from fData, so an
// argument may point into this very string. A formatting error leaves the string empty.
BString&
BString::SetToFormat(const char* format, ...)
{
	va_list args;
	va_start(args, format);
	va_list copy;
	// The first vsnprintf uses up its argument list, so the measuring pass gets a copy.
	va_copy(copy, args);
	int length = vsnprintf(nullptr, 0, format, copy);
	va_end(copy);
	if (length < 0) {
		fData.clear();
	} else {
		// One byte more than the length, because vsnprintf also writes a terminator; it is cut off
		// again afterwards.
		std::string text(size_t(length) + 1, '\0');
		vsnprintf(text.data(), text.size(), format, args);
		text.resize(size_t(length));
		// Goes through the constructor to cut the text at a NUL that `%c` may have produced.
		fData = BString(std::string_view(text)).fData;
	}
	va_end(args);
	return *this;
}


BString&
BString::Adopt(BString& from)
{
	fData = std::move(from.fData);
	// A moved-from std::string has unspecified content, so it is emptied explicitly.
	from.fData.clear();
	return *this;
}


BString&
BString::Append(const BString& string)
{
	fData.append(string.fData);
	return *this;
}


BString&
BString::Append(const char* string)
{
	fData.append(Text(string));
	return *this;
}


BString&
BString::Append(const char* string, int32 length)
{
	fData.append(Bounded(string, length));
	return *this;
}


BString&
BString::Append(char c, int32 count)
{
	if (c != '\0' && count > 0)
		fData.append(size_t(count), c);
	return *this;
}


BString&
BString::Prepend(const char* string)
{
	fData.insert(0, Text(string));
	return *this;
}


BString&
BString::Prepend(const BString& string)
{
	fData.insert(0, string.fData);
	return *this;
}


BString&
BString::Insert(const char* string, int32 position)
{
	// A position equal to the length is valid and appends.
	if (position < 0 || position > Length())
		return *this;
	fData.insert(size_t(position), Text(string));
	return *this;
}


// Can only shorten; a larger length changes nothing and a negative one empties the string.
BString&
BString::Truncate(int32 newLength, bool /*lazy*/)
{
	if (newLength < 0)
		newLength = 0;
	if (newLength < Length())
		fData.resize(size_t(newLength));
	return *this;
}


BString&
BString::Remove(int32 from, int32 length)
{
	if (from < 0 || length <= 0 || from >= Length())
		return *this;
	// erase stops at the end by itself: removing 10 bytes from offset 3 of `hello` leaves `hel`.
	fData.erase(size_t(from), size_t(length));
	return *this;
}


BString&
BString::RemoveFirst(const char* string)
{
	return ReplaceFirst(string, "");
}


BString&
BString::RemoveAll(const char* string)
{
	return ReplaceAll(string, "");
}


BString&
BString::Trim()
{
	size_t first = 0;
	while (first < fData.size() && isspace(static_cast<unsigned char>(fData[first])))
		first++;
	size_t last = fData.size();
	// The lower bound matters for a string of spaces only, where both ends meet and the result is
	// empty.
	while (last > first && isspace(static_cast<unsigned char>(fData[last - 1])))
		last--;
	fData = fData.substr(first, last - first);
	return *this;
}


BString&
BString::ToLower()
{
	// Works byte by byte. The cast is needed because tolower is undefined for negative values
	// other than EOF.
	for (char& c : fData)
		c = char(tolower(static_cast<unsigned char>(c)));
	return *this;
}


BString&
BString::ToUpper()
{
	for (char& c : fData)
		c = char(toupper(static_cast<unsigned char>(c)));
	return *this;
}


BString&
BString::ReplaceFirst(char replaceThis, char withThis)
{
	size_t at = fData.find(replaceThis);
	// Writing a NUL would end the text early for C string readers, so it is ignored.
	if (at != std::string::npos && withThis != '\0')
		fData[at] = withThis;
	return *this;
}


BString&
BString::ReplaceAll(char replaceThis, char withThis, int32 fromOffset)
{
	if (withThis == '\0' || fromOffset < 0)
		return *this;
	for (size_t i = size_t(fromOffset); i < fData.size(); i++) {
		if (fData[i] == replaceThis)
			fData[i] = withThis;
	}
	return *this;
}


BString&
BString::ReplaceFirst(const char* replaceThis, const char* withThis)
{
	std::string_view from = Text(replaceThis);
	if (from.empty())
		return *this;
	size_t at = fData.find(from);
	if (at != std::string::npos)
		fData.replace(at, from.size(), Text(withThis));
	return *this;
}


// Copies into a new string and searches only the old one, so inserted text is not matched again:
// replacing `a` with `aa` turns `aaa` into six letters and ends. An offset past the end leaves the
// text unchanged.
BString&
BString::ReplaceAll(const char* replaceThis, const char* withThis, int32 fromOffset)
{
	std::string_view from = Text(replaceThis);
	std::string_view to = Text(withThis);
	if (from.empty() || fromOffset < 0)
		return *this;
	std::string result = fData.substr(0, std::min(fData.size(), size_t(fromOffset)));
	size_t position = result.size();
	while (position < fData.size()) {
		size_t at = fData.find(from, position);
		if (at == std::string::npos)
			break;
		result.append(fData, position, at - position).append(to);
		position = at + from.size();
	}
	if (position < fData.size())
		result.append(fData, position, std::string::npos);
	fData = std::move(result);
	return *this;
}


BString&
BString::IReplaceAll(const char* replaceThis, const char* withThis, int32 fromOffset)
{
	std::string_view from = Text(replaceThis);
	if (from.empty() || fromOffset < 0)
		return *this;
	int32 at = IFindFirst(replaceThis, fromOffset);
	while (at >= 0) {
		fData.replace(size_t(at), from.size(), Text(withThis));
		// Continues behind the inserted text. With `Aba`, `a` replaced by `xa` gives `xaba`, and
		// the search from 2 leads to `xabxa`; starting at the insertion itself would match the new
		// `a` forever.
		at = IFindFirst(replaceThis, at + int32(strlen(withThis != nullptr ? withThis : "")));
	}
	return *this;
}


// Failures are negative: B_BAD_VALUE for bad arguments, B_ERROR when nothing is found. Callers
// should test for a result of at least 0.
int32
BString::FindFirst(const char* string, int32 fromOffset) const
{
	if (string == nullptr || fromOffset < 0)
		return B_BAD_VALUE;
	size_t at = fData.find(string, size_t(fromOffset));
	return at == std::string::npos ? B_ERROR : int32(at);
}


int32
BString::FindFirst(char c, int32 fromOffset) const
{
	if (fromOffset < 0)
		return B_BAD_VALUE;
	size_t at = fData.find(c, size_t(fromOffset));
	return at == std::string::npos ? B_ERROR : int32(at);
}


int32
BString::FindLast(const char* string) const
{
	if (string == nullptr)
		return B_BAD_VALUE;
	size_t at = fData.rfind(string);
	return at == std::string::npos ? B_ERROR : int32(at);
}


int32
BString::FindLast(char c) const
{
	size_t at = fData.rfind(c);
	return at == std::string::npos ? B_ERROR : int32(at);
}


int32
BString::IFindFirst(const char* string, int32 fromOffset) const
{
	if (string == nullptr || fromOffset < 0)
		return B_BAD_VALUE;
	size_t length = strlen(string);
	// Stops where the rest is shorter than the search text. An empty search text matches at the
	// offset itself.
	for (size_t i = size_t(fromOffset); i + length <= fData.size(); i++) {
		if (strncasecmp(fData.c_str() + i, string, length) == 0)
			return int32(i);
	}
	return B_ERROR;
}


// A null or empty prefix matches any string.
bool
BString::StartsWith(const char* prefix) const
{
	return fData.starts_with(Text(prefix));
}


bool
BString::EndsWith(const char* suffix) const
{
	return fData.ends_with(Text(suffix));
}


// Unlike the version for a plain buffer, this empties the target when the range is invalid.
BString&
BString::CopyInto(BString& into, int32 fromOffset, int32 length) const
{
	if (fromOffset < 0 || length < 0 || fromOffset > Length())
		into.fData.clear();
	else
		into.fData = fData.substr(size_t(fromOffset), size_t(length));
	return into;
}


void
BString::CopyInto(char* into, int32 fromOffset, int32 length) const
{
	if (into == nullptr || fromOffset < 0 || length < 0 || fromOffset > Length())
		return;
	// Shortened to what the string holds, and no terminator is added; the caller must supply one
	// if needed.
	size_t count = std::min(size_t(length), fData.size() - size_t(fromOffset));
	memcpy(into, fData.data() + fromOffset, count);
}


char
BString::ByteAt(int32 index) const
{
	return index >= 0 && index < Length() ? fData[size_t(index)] : '\0';
}


// Gives direct access to at least maxLength bytes, with added ones set to NUL. UnlockBuffer must
// follow before the string is used otherwise, as its length includes that padding until then.
char*
BString::LockBuffer(int32 maxLength)
{
	if (maxLength > Length())
		fData.resize(size_t(maxLength), '\0');
	return fData.data();
}


// Cuts at the first NUL, then at length if that is shorter. After writing `hey` into a fresh
// buffer of 10, -1 keeps `hey` and 2 keeps `he`.
BString&
BString::UnlockBuffer(int32 length)
{
	size_t nul = fData.find('\0');
	size_t end = nul == std::string::npos ? fData.size() : nul;
	if (length >= 0 && size_t(length) < end)
		end = size_t(length);
	fData.resize(end);
	return *this;
}


int
BString::Compare(const BString& other) const
{
	return Sign(fData.compare(other.fData));
}


int
BString::Compare(const char* other) const
{
	return Sign(fData.compare(Text(other)));
}


// Compares no more than the first length bytes of each; a length of 0 or less counts as equal.
int
BString::Compare(const BString& other, int32 length) const
{
	if (length <= 0)
		return 0;
	return Sign(std::string_view(fData).substr(0, size_t(length))
		.compare(std::string_view(other.fData).substr(0, size_t(length))));
}


int
BString::ICompare(const BString& other) const
{
	return Sign(strcasecmp(String(), other.String()));
}


int
BString::ICompare(const char* other) const
{
	return Sign(strcasecmp(String(), other != nullptr ? other : ""));
}


// A 64-bit integer takes at most 20 characters, sign included, so the buffer has room to spare for
// integers.
#define BSTRING_APPEND_NUMBER(type, format) \
	BString& BString::operator<<(type value) \
	{ \
		char buffer[64]; \
		snprintf(buffer, sizeof(buffer), format, value); \
		return Append(buffer); \
	}

// Floating-point values are rounded to two decimals, so 3.14159 is appended as 3.14.
BSTRING_APPEND_NUMBER(int, "%d")
BSTRING_APPEND_NUMBER(unsigned int, "%u")
BSTRING_APPEND_NUMBER(long, "%ld")
BSTRING_APPEND_NUMBER(unsigned long, "%lu")
BSTRING_APPEND_NUMBER(long long, "%lld")
BSTRING_APPEND_NUMBER(unsigned long long, "%llu")
BSTRING_APPEND_NUMBER(float, "%.2f")
BSTRING_APPEND_NUMBER(double, "%.2f")


int
Compare(const BString& a, const BString& b)
{
	return a.Compare(b);
}


// Gives -1, 0 or 1 like the member it calls, ignoring case.
int
ICompare(const BString& a, const BString& b)
{
	return a.ICompare(b);
}
