// The icon digests: the checksum's known values, that how the bytes arrive
// does not matter, and how digest values copy, compare and order.
#include <Hash.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

std::string
Hex(const uint8* bytes, int32 length)
{
	std::string hex;
	char digits[3];
	for (int32 i = 0; i < length; i++) {
		snprintf(digits, sizeof(digits), "%02x", bytes[i]);
		hex += digits;
	}
	return hex;
}


std::string
Hex(const Hash& hash)
{
	return Hex(hash.Value(), hash.Length());
}


std::string
DigestOf(const std::string& data)
{
	MD4Hash hash;
	hash.CalcHash(data.data(), int32(data.size()));
	return Hex(hash);
}


std::string
ResultOf(MD4Checksum& checksum)
{
	char out[MD4Checksum::kResultSize];
	checksum.GetResult(out);
	return Hex(reinterpret_cast<const uint8*>(out), sizeof(out));
}


// A digest of any length holding the bytes it is given, to set against the
// 16-byte kind.
class BytesHash : public Hash {
public:
	BytesHash(std::vector<uint8> bytes)
		:
		Hash(int32(bytes.size()))
	{
		if (!bytes.empty())
			memcpy(MutableValue(), bytes.data(), bytes.size());
	}

	void CalcHash(const char* data, int32 length) override
	{
		memcpy(MutableValue(), data, size_t(std::min(length, Length())));
	}
};

}	// namespace


TEST(MD4HashTest, KnownDigests)
{
	const struct {
		std::string data;
		const char* digest;
	} cases[] = {
		{"", "0123456789abcdeffedcba9876543210"},
		{"abc", "1461a6282776bf43ea602bfa615e46e2"},
		// Bytes are sign-extended words.
		{"\xff", "919601c319c8dee7ee52eabe6c9ce7b3"},
		// A whole block and no padding block after it.
		{"0123456789abcdef", "9e5e47cc2adb9e457ce6c98aa17296a3"},
		{"0123456789abcdef0123456789abcdef", "b9549052deda6a8690d5bc5aef90a1a7"},
		{"The quick brown fox jumps over the lazy dog", "d621ff4f6d9afd3586521698c482ac0a"},
	};
	for (const auto& each : cases)
		EXPECT_EQ(DigestOf(each.data), each.digest) << '"' << each.data << '"';

	std::string allBytes;
	for (int i = 0; i < 256; i++)
		allBytes += char(i);
	EXPECT_EQ(DigestOf(allBytes), "eb8583efcbcfb23d481c76c3c83bf106");
}


TEST(MD4HashTest, TrailingZeroBytesInTheLastBlockDoNotCount)
{
	EXPECT_EQ(DigestOf(std::string("abc\0", 4)), DigestOf("abc"));
	EXPECT_EQ(DigestOf(std::string(15, '\0')), DigestOf(std::string(1, '\0')));
	// A block of zeros is a block: it counts once whole.
	EXPECT_NE(DigestOf(std::string(16, '\0')), DigestOf(""));
	EXPECT_NE(DigestOf(std::string("\0abc", 4)), DigestOf("abc"));
}


TEST(MD4HashTest, StartsAtZeroAndEachDigestReplacesTheLast)
{
	MD4Hash hash;
	EXPECT_EQ(hash.Length(), 16);
	EXPECT_EQ(Hex(hash), std::string(32, '0'));

	hash.CalcHash("abc", 3);
	hash.CalcHash("", 0);
	EXPECT_EQ(Hex(hash), DigestOf(""));
}


TEST(MD4ChecksumTest, AnySplitOfTheBytesGivesTheSameResult)
{
	std::mt19937 random(20240611);
	for (int round = 0; round < 300; round++) {
		std::string data(random() % 120, '\0');
		for (char& byte : data)
			byte = char(random());

		MD4Checksum whole;
		whole.Process(data.data(), uint32(data.size()));
		std::string expected = ResultOf(whole);

		// Pieces of 0 to 40 bytes, so they start anywhere in a block and
		// some span several blocks.
		MD4Checksum pieces;
		size_t at = 0;
		std::vector<size_t> sizes;
		while (at < data.size()) {
			size_t piece = std::min(size_t(random() % 41), data.size() - at);
			pieces.Process(data.data() + at, uint32(piece));
			sizes.push_back(piece);
			at += piece;
		}
		ASSERT_EQ(ResultOf(pieces), expected) << "length " << data.size() << ", "
			<< sizes.size() << " pieces, round " << round;
	}
}


TEST(MD4ChecksumTest, ResultGoesOnFromThePaddedBlock)
{
	MD4Checksum checksum;
	checksum.Process("abc", 3);
	std::string first = ResultOf(checksum);
	EXPECT_EQ(first, DigestOf("abc"));
	EXPECT_EQ(ResultOf(checksum), first);

	checksum.Process("def", 3);
	EXPECT_EQ(ResultOf(checksum), DigestOf(std::string("abc") + std::string(13, '\0') + "def"));
}


TEST(MD4ChecksumTest, ResetForgetsStateAndHeldBytes)
{
	MD4Checksum checksum;
	checksum.Process("0123456789abcdefgh", 18);
	checksum.Reset();
	checksum.Process("abc", 3);
	EXPECT_EQ(ResultOf(checksum), DigestOf("abc"));
}


TEST(HashTest, OrdersByLengthThenUnsignedBytes)
{
	// Each pair in order: first < second.
	const struct {
		std::vector<uint8> less;
		std::vector<uint8> greater;
	} cases[] = {
		{{}, {0x00}},
		{{0xff}, {0x00, 0x00}},
		{{0xff, 0xff, 0xff}, {0x00, 0x00, 0x00, 0x00}},
		{{0x01}, {0xff}},
		{{0x7f}, {0x80}},
		{{0x01, 0x02, 0xff}, {0x01, 0x03, 0x00}},
		{{0x00, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x00, 0x01}},
	};
	for (const auto& each : cases) {
		BytesHash less(each.less);
		BytesHash greater(each.greater);
		std::string label = Hex(less) + " / " + Hex(greater);
		EXPECT_TRUE(less < greater) << label;
		EXPECT_FALSE(greater < less) << label;
		EXPECT_FALSE(less == greater) << label;
		EXPECT_FALSE(greater == less) << label;
	}

	for (std::vector<uint8> bytes : {std::vector<uint8>{}, {0x80}, {0x01, 0x02, 0x03}}) {
		BytesHash one(bytes);
		BytesHash other(bytes);
		EXPECT_TRUE(one == other) << Hex(one);
		EXPECT_FALSE(one < other) << Hex(one);
		EXPECT_FALSE(other < one) << Hex(one);
	}
}


TEST(HashTest, ValuesOfOtherLengthsNeverEqualADigest)
{
	MD4Hash zero;
	EXPECT_FALSE(BytesHash(std::vector<uint8>(15, 0)) == zero);
	EXPECT_FALSE(BytesHash(std::vector<uint8>(17, 0)) == zero);
	EXPECT_TRUE(BytesHash(std::vector<uint8>(16, 0)) == zero);

	MD4Hash high;
	high.CalcHash("\xff", 1);
	EXPECT_TRUE(BytesHash(std::vector<uint8>(15, 0xff)) < zero);
	EXPECT_FALSE(zero < BytesHash(std::vector<uint8>(15, 0xff)));
	EXPECT_TRUE(high < BytesHash(std::vector<uint8>(17, 0)));
}


TEST(HashTest, CopiesOwnTheirBytes)
{
	MD4Hash original;
	original.CalcHash("abc", 3);
	MD4Hash copied(original);
	MD4Hash assigned;
	assigned = original;
	EXPECT_NE(copied.Value(), original.Value());
	EXPECT_NE(assigned.Value(), original.Value());

	original.CalcHash("other", 5);
	EXPECT_EQ(Hex(copied), DigestOf("abc"));
	EXPECT_EQ(Hex(assigned), DigestOf("abc"));

	// Assigning across lengths takes the length along.
	BytesHash shorter({0x01, 0x02});
	BytesHash longer({0x03, 0x04, 0x05});
	shorter = longer;
	EXPECT_EQ(Hex(shorter), "030405");
	EXPECT_TRUE(shorter == longer);

	Hash& self = assigned;
	assigned = static_cast<const MD4Hash&>(self);
	EXPECT_EQ(Hex(assigned), DigestOf("abc"));
}
