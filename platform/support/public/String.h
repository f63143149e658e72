// BString: a byte string that is always NUL-terminated, compared byte by byte.
#pragma once

#include <SupportDefs.h>

#include <string>
#include <string_view>

class BString {
public:
	BString() = default;
	BString(const char* string);
	BString(const char* string, int32 maxLength);
	BString(const BString& other) = default;
	BString(BString&& other) noexcept = default;
	explicit BString(std::string_view text);
	~BString() = default;

	BString& operator=(const BString& other) = default;
	BString& operator=(BString&& other) noexcept = default;
	BString& operator=(const char* string);
	BString& operator=(char c);

	const char* String() const { return fData.c_str(); }
	int32 Length() const { return int32(fData.size()); }
	int32 CountChars() const;
	bool IsEmpty() const { return fData.empty(); }
	std::string_view View() const { return fData; }

	BString& SetTo(const char* string);
	BString& SetTo(const char* string, int32 maxLength);
	BString& SetTo(char c, int32 count);
	BString& SetToFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
	BString& Adopt(BString& from);

	BString& Append(const BString& string);
	BString& Append(const char* string);
	BString& Append(const char* string, int32 length);
	BString& Append(char c, int32 count);
	BString& Prepend(const char* string);
	BString& Prepend(const BString& string);
	BString& Insert(const char* string, int32 position);
	BString& operator+=(const BString& string) { return Append(string); }
	BString& operator+=(const char* string) { return Append(string); }
	BString& operator+=(char c) { return Append(c, 1); }

	BString& Truncate(int32 newLength, bool lazy = true);
	BString& Remove(int32 from, int32 length);
	BString& RemoveFirst(const char* string);
	BString& RemoveAll(const char* string);
	BString& Trim();
	BString& ToLower();
	BString& ToUpper();

	BString& ReplaceFirst(char replaceThis, char withThis);
	BString& ReplaceAll(char replaceThis, char withThis, int32 fromOffset = 0);
	BString& ReplaceFirst(const char* replaceThis, const char* withThis);
	BString& ReplaceAll(const char* replaceThis, const char* withThis, int32 fromOffset = 0);
	BString& IReplaceAll(const char* replaceThis, const char* withThis, int32 fromOffset = 0);

	int32 FindFirst(const char* string, int32 fromOffset = 0) const;
	int32 FindFirst(char c, int32 fromOffset = 0) const;
	int32 FindLast(const char* string) const;
	int32 FindLast(char c) const;
	int32 IFindFirst(const char* string, int32 fromOffset = 0) const;
	bool StartsWith(const char* prefix) const;
	bool EndsWith(const char* suffix) const;

	BString& CopyInto(BString& into, int32 fromOffset, int32 length) const;
	void CopyInto(char* into, int32 fromOffset, int32 length) const;

	char operator[](int32 index) const { return fData[size_t(index)]; }
	char ByteAt(int32 index) const;

	// Direct access for code that fills the buffer itself; UnlockBuffer(-1)
	// takes the length from the first NUL.
	char* LockBuffer(int32 maxLength);
	BString& UnlockBuffer(int32 length = -1);

	int Compare(const BString& other) const;
	int Compare(const char* other) const;
	int Compare(const BString& other, int32 length) const;
	int ICompare(const BString& other) const;
	int ICompare(const char* other) const;

	bool operator==(const BString& other) const { return fData == other.fData; }
	bool operator!=(const BString& other) const { return fData != other.fData; }
	bool operator<(const BString& other) const { return Compare(other) < 0; }
	bool operator<=(const BString& other) const { return Compare(other) <= 0; }
	bool operator>(const BString& other) const { return Compare(other) > 0; }
	bool operator>=(const BString& other) const { return Compare(other) >= 0; }
	bool operator==(const char* other) const { return Compare(other) == 0; }
	bool operator!=(const char* other) const { return Compare(other) != 0; }
	bool operator<(const char* other) const { return Compare(other) < 0; }
	bool operator>(const char* other) const { return Compare(other) > 0; }

	BString& operator<<(const char* string) { return Append(string); }
	BString& operator<<(const BString& string) { return Append(string); }
	BString& operator<<(char c) { return Append(c, 1); }
	BString& operator<<(int value);
	BString& operator<<(unsigned int value);
	BString& operator<<(long value);
	BString& operator<<(unsigned long value);
	BString& operator<<(long long value);
	BString& operator<<(unsigned long long value);
	BString& operator<<(float value);
	BString& operator<<(double value);

private:
	// The bytes up to, not including, the terminating NUL; never holds a NUL.
	std::string fData;
};

int Compare(const BString& a, const BString& b);
int ICompare(const BString& a, const BString& b);
