#include "Hash.h"

#include <bit>
#include <cstring>

namespace {

// The message word of each step of rounds 2 and 3; round 1 takes them in order.
constexpr int kRound2Words[16] = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};
constexpr int kRound3Words[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};

constexpr int kRound1Shifts[4] = {3, 7, 11, 19};
constexpr int kRound2Shifts[4] = {3, 5, 9, 13};
constexpr int kRound3Shifts[4] = {3, 9, 11, 15};

constexpr uint32 kRound2Constant = 0x5A827999;
constexpr uint32 kRound3Constant = 0x6ED9EBA1;


inline uint32
F(uint32 x, uint32 y, uint32 z)
{
	return (x & y) | (~x & z);
}


inline uint32
G(uint32 x, uint32 y, uint32 z)
{
	return (x & y) | (x & z) | (y & z);
}


inline uint32
H(uint32 x, uint32 y, uint32 z)
{
	return x ^ y ^ z;
}


inline void
PutLittleEndian(uint32 word, char* out)
{
	for (int i = 0; i < 4; i++)
		out[i] = char(uint8(word >> (8 * i)));
}

}	// namespace


Hash::Hash(int32 length)
	:
	fLength(length > 0 ? length : 0)
{
	// Value-initialised: every byte zero.
	fValue = std::make_unique<uint8[]>(size_t(fLength));
}


Hash::Hash(const Hash& other)
	:
	Hash(other.fLength)
{
	if (fLength > 0)
		memcpy(fValue.get(), other.fValue.get(), size_t(fLength));
}


Hash&
Hash::operator=(const Hash& other)
{
	if (this == &other)
		return *this;
	if (fLength != other.fLength) {
		fValue = std::make_unique<uint8[]>(size_t(other.fLength));
		fLength = other.fLength;
	}
	if (fLength > 0)
		memcpy(fValue.get(), other.fValue.get(), size_t(fLength));
	return *this;
}


Hash::~Hash() = default;


bool
Hash::operator==(const Hash& other) const
{
	return fLength == other.fLength
		&& (fLength == 0 || memcmp(fValue.get(), other.fValue.get(), size_t(fLength)) == 0);
}


bool
Hash::operator<(const Hash& other) const
{
	if (fLength != other.fLength)
		return fLength < other.fLength;
	// memcmp compares the bytes as unsigned char.
	return fLength > 0 && memcmp(fValue.get(), other.fValue.get(), size_t(fLength)) < 0;
}


MD4Hash::MD4Hash()
	:
	Hash(kLength)
{
}


void
MD4Hash::CalcHash(const char* data, int32 length)
{
	MD4Checksum checksum;
	checksum.Process(data, length > 0 ? uint32(length) : 0);
	char result[MD4Checksum::kResultSize];
	checksum.GetResult(result);
	memcpy(MutableValue(), result, sizeof(result));
}


MD4Checksum::MD4Checksum()
{
	Reset();
}


void
MD4Checksum::Reset()
{
	memset(fBlock, 0, sizeof(fBlock));
	fCount = 0;
	fA = 0x67452301;
	fB = 0xEFCDAB89;
	fC = 0x98BADCFE;
	fD = 0x10325476;
}


void
MD4Checksum::Process(const char* data, uint32 length)
{
	if (data == nullptr)
		return;

	// Complete a block left over from the last call first.
	if (fCount > 0) {
		while (fCount < kBlockSize && length > 0) {
			fBlock[fCount++] = *data++;
			length--;
		}
		if (fCount < kBlockSize)
			return;
		Process16Bytes(fBlock);
		fCount = 0;
	}

	// Whole blocks straight from the caller's bytes.
	while (length >= uint32(kBlockSize)) {
		Process16Bytes(data);
		data += kBlockSize;
		length -= kBlockSize;
	}

	memcpy(fBlock + fCount, data, length);
	fCount += int32(length);
}


void
MD4Checksum::GetResult(char* out)
{
	if (fCount > 0) {
		memset(fBlock + fCount, 0, size_t(kBlockSize - fCount));
		Process16Bytes(fBlock);
		fCount = 0;
	}
	PutLittleEndian(fA, out);
	PutLittleEndian(fB, out + 4);
	PutLittleEndian(fC, out + 8);
	PutLittleEndian(fD, out + 12);
}


void
MD4Checksum::Process16Bytes(const char* block)
{
	// One message word per byte, sign-extended: 0xff counts as 0xffffffff,
	// on hosts whose char is unsigned too.
	uint32 x[kBlockSize];
	for (int i = 0; i < kBlockSize; i++)
		x[i] = uint32(int32(int8(block[i])));

	// state[0..3] is a, b, c, d of the step; each step updates a and the
	// names move on by one (a, b, c, d become d, a, b, c).
	uint32 state[4] = {fA, fB, fC, fD};
	auto step = [&state](uint32 mixed, uint32 word, uint32 constant, int shift) {
		uint32 a = std::rotl(state[0] + mixed + word + constant, shift);
		state[0] = state[3];
		state[3] = state[2];
		state[2] = state[1];
		state[1] = a;
	};

	for (int i = 0; i < 16; i++)
		step(F(state[1], state[2], state[3]), x[i], 0, kRound1Shifts[i % 4]);
	for (int i = 0; i < 16; i++) {
		step(G(state[1], state[2], state[3]), x[kRound2Words[i]], kRound2Constant,
			kRound2Shifts[i % 4]);
	}
	for (int i = 0; i < 16; i++) {
		step(H(state[1], state[2], state[3]), x[kRound3Words[i]], kRound3Constant,
			kRound3Shifts[i % 4]);
	}

	// 48 steps: the names are back where they started.
	fA += state[0];
	fB += state[1];
	fC += state[2];
	fD += state[3];
}
