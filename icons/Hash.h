// Digests that let the icon cache recognise identical icon data: a value of
// a fixed number of bytes, the 16-byte kind the cache uses, and the checksum
// that computes it.
//
// The values live only in memory, as cache keys: what matters is that the
// same bytes always give the same value and that values compare and order.
// The checksum is a variant of MD4 made for that use alone, not a standard
// digest (see MD4Checksum).
#pragma once

#include <SupportDefs.h>

#include <memory>

class Hash {
public:
	// length zero-filled bytes; a negative length counts as none.
	explicit Hash(int32 length);
	Hash(const Hash& other);
	Hash& operator=(const Hash& other);
	virtual ~Hash();

	// Replaces the value with the digest of length bytes of data.
	virtual void CalcHash(const char* data, int32 length) = 0;

	const uint8* Value() const { return fValue.get(); }
	int32 Length() const { return fLength; }

	// Equal lengths and equal bytes.
	bool operator==(const Hash& other) const;
	bool operator!=(const Hash& other) const { return !(*this == other); }
	// The shorter value first; values of one length in the order of their
	// bytes, read unsigned.
	bool operator<(const Hash& other) const;

protected:
	uint8* MutableValue() { return fValue.get(); }

private:
	std::unique_ptr<uint8[]> fValue;
	int32 fLength;
};


// The digest the icon cache keys its bitmaps with.
class MD4Hash : public Hash {
public:
	static constexpr int32 kLength = 16;

	MD4Hash();
	MD4Hash(const MD4Hash& other) = default;
	MD4Hash& operator=(const MD4Hash& other) = default;
	~MD4Hash() override = default;

	void CalcHash(const char* data, int32 length) override;
};


// MD4's compression over the data in 16-byte blocks, each byte one message
// word (sign-extended), the last block zero-padded, with no length or end
// marker appended. So "abc" and "abc\0" digest alike, which keys of icon
// data can afford; in return the data needs no copying but the last few
// bytes of each call.
class MD4Checksum {
public:
	static constexpr int32 kBlockSize = 16;
	static constexpr int32 kResultSize = 16;

	MD4Checksum();

	// Starts over with no bytes seen.
	void Reset();
	// Adds length more bytes; calls of any sizes add up to one call with
	// all the bytes.
	void Process(const char* data, uint32 length);
	// Writes the 16-byte digest of the bytes so far to out. The state goes
	// on from there: bytes processed afterwards follow the zero-padded
	// block, they do not start a new digest.
	void GetResult(char* out);

private:
	void Process16Bytes(const char* block);

	char fBlock[kBlockSize];
	int32 fCount;
	uint32 fA;
	uint32 fB;
	uint32 fC;
	uint32 fD;
};
