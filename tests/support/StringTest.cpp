#include <String.h>

#include <gtest/gtest.h>

#include <map>

TEST(BString, ConstructsFromTextAndLengthStoppingAtNul)
{
	EXPECT_STREQ(BString("abcdef", 3).String(), "abc");
	EXPECT_STREQ(BString("ab\0cd", 5).String(), "ab");
	EXPECT_EQ(BString("ab\0cd", 5).Length(), 2);
	EXPECT_STREQ(BString(nullptr).String(), "");
	EXPECT_STREQ(BString("abc", 0).String(), "");
	EXPECT_STREQ(BString("abc", -4).String(), "");
	BString empty;
	EXPECT_EQ(empty.Length(), 0);
	EXPECT_STREQ(empty.String(), "");
}


TEST(BString, AppendsTextNumbersAndCharacters)
{
	BString s("Error ");
	s << "starting: " << int32(-3) << ' ' << uint64(18446744073709551615ull);
	EXPECT_STREQ(s.String(), "Error starting: -3 18446744073709551615");
	s.Append("xyz", 2).Append('!', 2);
	EXPECT_STREQ(s.String(), "Error starting: -3 18446744073709551615xy!!");
	BString other("/boot");
	other += "/home";
	other.Prepend("[").Append("]");
	EXPECT_STREQ(other.String(), "[/boot/home]");
}


TEST(BString, ReplaceAllReplacesEveryOccurrenceWithoutRescanning)
{
	struct Case {
		const char* text;
		const char* from;
		const char* to;
		const char* expected;
	} cases[] = {
		{"a-b-c", "-", "--", "a--b--c"},	// the replacement holds the pattern
		{"aaaa", "aa", "a", "aa"},
		{"path/with/slash", "/", "", "pathwithslash"},
		{"none", "x", "y", "none"},
		{"", "x", "y", ""},
		{"abc", "", "y", "abc"},	// an empty pattern changes nothing
	};
	for (const Case& c : cases) {
		BString s(c.text);
		s.ReplaceAll(c.from, c.to);
		EXPECT_STREQ(s.String(), c.expected) << c.text;
	}
	BString chars("a.b.c");
	chars.ReplaceAll('.', '/');
	EXPECT_STREQ(chars.String(), "a/b/c");
}


TEST(BString, OrdersByteByByteSoHighBytesSortAfterAscii)
{
	BString ascii("z");
	BString high("\xc3\xa9");	// é in UTF-8: 0xC3 is above every ASCII byte
	EXPECT_LT(ascii, high);
	EXPECT_LT(BString("B"), BString("a"));	// case matters: bytes, not letters
	EXPECT_LT(BString("ab"), BString("abc"));
	EXPECT_EQ(BString("same"), BString("same"));
	EXPECT_EQ(BString("same"), "same");
	EXPECT_EQ(BString("abc").ICompare("ABC"), 0);

	std::map<BString, int> map;
	map[BString("b")] = 2;
	map[BString("\xff")] = 3;
	map[BString("a")] = 1;
	int expected = 1;
	for (const auto& [key, value] : map)
		EXPECT_EQ(value, expected++) << key.String();
}


TEST(BString, FindsAndTruncates)
{
	BString s("/boot/home/Queries/Mail");
	EXPECT_EQ(s.FindFirst("/"), 0);
	EXPECT_EQ(s.FindLast('/'), 18);
	EXPECT_EQ(s.FindFirst("nothing"), B_ERROR);
	EXPECT_EQ(s.IFindFirst("QUERIES"), 11);
	BString leaf;
	s.CopyInto(leaf, s.FindLast('/') + 1, s.Length());
	EXPECT_STREQ(leaf.String(), "Mail");
	s.Truncate(5);
	EXPECT_STREQ(s.String(), "/boot");
	s.Truncate(100);
	EXPECT_STREQ(s.String(), "/boot");
}


TEST(BString, FormatsAndFillsLockedBuffers)
{
	BString s;
	s.SetToFormat("%s: %d", "count", 42);
	EXPECT_STREQ(s.String(), "count: 42");

	char* buffer = s.LockBuffer(16);
	strcpy(buffer, "filled");
	s.UnlockBuffer();
	EXPECT_STREQ(s.String(), "filled");
	EXPECT_EQ(s.Length(), 6);
}
