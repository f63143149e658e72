#include <DataIO.h>

#include <gtest/gtest.h>

#include <cstring>

TEST(BMallocIO, WritesReadsAndSeeksLikeAFile)
{
	BMallocIO io;
	EXPECT_EQ(io.Write("hello", 5), 5);
	EXPECT_EQ(io.Position(), 5);
	EXPECT_EQ(io.BufferLength(), 5u);

	EXPECT_EQ(io.Seek(1, SEEK_SET), 1);
	char buffer[8] = {};
	EXPECT_EQ(io.Read(buffer, 3), 3);
	EXPECT_STREQ(buffer, "ell");
	EXPECT_EQ(io.Seek(-2, SEEK_END), 3);
	EXPECT_EQ(io.Seek(1, SEEK_CUR), 4);

	// Reading at or past the end gives no bytes, not an error.
	EXPECT_EQ(io.ReadAt(5, buffer, 3), 0);
	EXPECT_EQ(io.ReadAt(50, buffer, 3), 0);
	EXPECT_EQ(io.ReadAt(3, buffer, 8), 2);

	off_t size = 0;
	EXPECT_EQ(io.GetSize(&size), B_OK);
	EXPECT_EQ(size, 5);
	EXPECT_EQ(io.Position(), 4);	// measuring does not move
}


TEST(BMallocIO, WritingPastTheEndFillsTheGapWithZeros)
{
	BMallocIO io;
	EXPECT_EQ(io.WriteAt(4, "x", 1), 1);
	ASSERT_EQ(io.BufferLength(), 5u);
	const char* bytes = static_cast<const char*>(io.Buffer());
	EXPECT_EQ(memcmp(bytes, "\0\0\0\0x", 5), 0);
}


TEST(BMallocIO, RejectsBadPositionsAndModes)
{
	BMallocIO io;
	io.Write("abc", 3);
	EXPECT_EQ(io.Seek(-1, SEEK_SET), B_BAD_VALUE);
	EXPECT_EQ(io.Seek(-4, SEEK_END), B_BAD_VALUE);
	EXPECT_EQ(io.Seek(0, 77), B_BAD_VALUE);
	EXPECT_EQ(io.Position(), 3);	// a refused seek leaves the position
	EXPECT_EQ(io.WriteAt(-1, "x", 1), B_BAD_VALUE);
	EXPECT_EQ(io.ReadAt(0, nullptr, 1), B_BAD_VALUE);
	EXPECT_EQ(io.SetSize(-1), B_BAD_VALUE);
}


TEST(BMallocIO, SetSizeTruncatesAndGrows)
{
	BMallocIO io;
	io.Write("abcdef", 6);
	EXPECT_EQ(io.SetSize(2), B_OK);
	EXPECT_EQ(io.BufferLength(), 2u);
	EXPECT_EQ(io.SetSize(4), B_OK);
	EXPECT_EQ(memcmp(io.Buffer(), "ab\0\0", 4), 0);
	EXPECT_EQ(io.SetSize(0), B_OK);
	EXPECT_EQ(io.Buffer(), nullptr);
}
