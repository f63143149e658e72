// The query language: what parses, what is refused and why, what matches.
#include "query/Predicate.h"

#include <TypeConstants.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <string_view>
#include <string>

namespace {

using platform::Predicate;
using platform::QueryEntry;
using platform::QueryTerm;

struct FakeEntry : QueryEntry {
	std::string leaf = "file";
	bool regular = true;
	int64 size = 0;
	int64 modified = 0;
	int64 created = 0;
	std::map<std::string, std::pair<type_code, std::string>> attributes;

	std::string_view Leaf() const override { return leaf; }
	bool IsRegularFile() const override { return regular; }
	int64 Size() const override { return size; }
	int64 Modified() const override { return modified; }
	int64 Created() const override { return created; }
	bool FindAttribute(const QueryTerm& term, type_code* type,
		std::string_view* data) const override
	{
		auto found = attributes.find(term.attribute);
		if (found == attributes.end())
			return false;
		*type = found->second.first;
		*data = found->second.second;
		return true;
	}

	template<typename T>
	void SetNumber(const std::string& name, type_code type, T value)
	{
		std::string bytes(sizeof(T), '\0');
		memcpy(bytes.data(), &value, sizeof(T));
		attributes[name] = {type, bytes};
	}
};


bool
Matches(const char* text, const FakeEntry& entry, int64 now = 1700000000)
{
	Predicate predicate;
	EXPECT_EQ(predicate.Parse(text), B_OK) << text << ": " << predicate.Error();
	predicate.Bind(now);
	return predicate.Matches(entry);
}


TEST(PredicateParse, AcceptsTheLanguageWithSpacesAndNesting)
{
	const char* const kGood[] = {
		"name==\"*.txt\"",
		"  name  ==  \"a\"  ",
		"(name==\"a\")",
		"((name==\"a\"))&&size>10",
		"!name==\"a\"",
		"!(a==1 || b!=2) && !!c<=3.5",
		"size>=1e3",
		"Audio:Bitrate > -5",
		"x==0x10",
		"last_modified>%yesterday%",
		"created<%2 days ago%",
		"created<%3 WEEKS ago%",
		"created>%2024-05-01%",
		"created>%2024-05-01 12:30%",
		"created>%2024-05-01T12:30:15%",
		"last_modified<%now% || last_modified>%tomorrow%",
		"BEOS:TYPE==\"text/x-email\"",
		"name==\"with \\\"quote\\\" and \\\\ and \\*\"",
		"name==\"[a-z]*\" || name==\"[^0-9]?\"",
		"_trk/qrystr == \"\"",
		// Integers are decimal whatever their leading zeros; 0x is hexadecimal.
		"Track==08",
		"size==010 || size==-0009 || size==0X1f",
		"x==-9223372036854775808 || x==0x7fffffffffffffff",
		// Too small a float is still a float (zero), not an error.
		"ratio>1e-999",
	};
	for (const char* text : kGood) {
		Predicate predicate;
		EXPECT_EQ(predicate.Parse(text), B_OK) << text << ": " << predicate.Error();
		EXPECT_FALSE(predicate.IsEmpty()) << text;
	}
}


TEST(PredicateParse, BlankTextIsTheEmptyPredicateAndMatchesNothing)
{
	for (const char* text : {"", "   ", "\t\n"}) {
		Predicate predicate;
		ASSERT_EQ(predicate.Parse(text), B_OK);
		EXPECT_TRUE(predicate.IsEmpty());
		EXPECT_FALSE(predicate.Matches(FakeEntry{}));
	}
}


TEST(PredicateParse, RefusesBadInputNamingPositionAndReason)
{
	const struct {
		const char* text;
		size_t position;
		const char* reason;
	} kBad[] = {
		{"(name==\"a\"", 1, "unbalanced '('"},
		{"name==\"a\")", 10, "unbalanced ')'"},
		{"name==\"abc", 7, "unterminated string"},
		{"name \"a\"", 6, "expected an operator"},
		{"name", 5, "expected an operator"},
		{"name==", 7, "expected a value"},
		{"name== && size>1", 8, "expected a value"},
		{"name==\"a\" & size>1", 11, "expected '&&'"},
		{"& name==\"a\"", 1, "stray '&'"},
		{"name==\"a\" ||", 13, "expected a term"},
		{"name==\"a\" && || size>1", 14, "stray"},
		{"()", 2, "empty group"},
		{"created>%someday%", 10, "unknown date"},
		{"created>%today", 9, "unterminated date"},
		{"size>12abc", 6, "malformed number"},
		{"size>99999999999999999999", 6, "out of range"},
		{"size>9223372036854775808", 6, "number out of range"},
		{"size>-9223372036854775809", 6, "number out of range"},
		{"size>0x10000000000000000", 6, "number out of range"},
		{"size>1e999", 6, "number out of range"},
		{"size>-1.5e999", 6, "number out of range"},
		{"size>08x", 6, "malformed number"},
		{"size>0x", 6, "malformed number"},
		{"size>0x1.8", 6, "malformed number"},
		{"size>-inf", 6, "malformed number"},
		{"size>1e", 6, "malformed number"},
		{"name==foo", 7, "expected a value"},
	};
	for (const auto& bad : kBad) {
		Predicate predicate;
		EXPECT_EQ(predicate.Parse(bad.text), B_BAD_VALUE) << bad.text;
		EXPECT_EQ(predicate.ErrorPosition(), bad.position) << bad.text << ": "
			<< predicate.Error();
		EXPECT_NE(predicate.Error().find(bad.reason), std::string::npos)
			<< bad.text << ": " << predicate.Error();
		EXPECT_EQ(predicate.Error().rfind("position " + std::to_string(bad.position) + ":", 0),
			0u) << predicate.Error();
	}
}


TEST(PredicateParse, DeepNestingAndHugeInputNeverCrash)
{
	std::string deep(10000, '(');
	deep += "name==\"a\"";
	deep += std::string(10000, ')');
	Predicate predicate;
	EXPECT_EQ(predicate.Parse(deep), B_BAD_VALUE);
	EXPECT_NE(predicate.Error().find("nested too deeply"), std::string::npos);

	std::string bangs(1 << 20, '!');
	bangs += "name==\"a\"";
	ASSERT_EQ(predicate.Parse(bangs), B_OK) << predicate.Error();
	FakeEntry entry;
	entry.leaf = "a";
	EXPECT_TRUE(predicate.Matches(entry));	// an even number of negations

	std::string chain;
	while (chain.size() < (1u << 20))
		chain += "name==\"x\" || (size>1 && !(name==\"y\")) || ";
	chain += "name==\"a\"";
	ASSERT_EQ(predicate.Parse(chain), B_OK) << predicate.Error();
	EXPECT_TRUE(predicate.Matches(entry));

	std::string unbalanced(1 << 20, '(');
	EXPECT_EQ(predicate.Parse(unbalanced), B_BAD_VALUE);
	std::string garbage(1 << 20, 'a');
	EXPECT_EQ(predicate.Parse(garbage), B_BAD_VALUE);
	std::string quotes = "name==\"" + std::string(1 << 20, '\\');
	EXPECT_EQ(predicate.Parse(quotes), B_BAD_VALUE);
}


// Random predicates from the grammar: printing and parsing again gives the
// same text, and both forms judge entries alike.
TEST(PredicateParse, PrintedPredicatesParseBackToTheSame)
{
	std::mt19937 random(20260101);
	const auto pick = [&](std::initializer_list<const char*> options) {
		return std::string(options.begin()[random() % options.size()]);
	};
	std::function<std::string(int)> generate = [&](int depth) -> std::string {
		const int choice = depth > 3 ? 0 : int(random() % 4);
		switch (choice) {
			case 1:
				return generate(depth + 1) + pick({" && ", "&&", " || ", "||"})
					+ generate(depth + 1);
			case 2:
				return pick({"!", "! ", "!!"}) + "(" + generate(depth + 1) + ")";
			case 3:
				return "(" + generate(depth + 1) + ")";
			default:
				return pick({"name", "size", "Mail:subject", "rating", "last_modified"})
					+ pick({"==", "!=", "<", ">", "<=", ">="})
					+ pick({"\"a*\"", "\"[b-d]?\"", "\"\\*x\"", "5", "-3", "2.5",
						"%today%", "%1 week ago%", "\"\""});
		}
	};
	FakeEntry entry;
	for (int i = 0; i < 300; i++) {
		const std::string text = generate(0);
		Predicate first;
		ASSERT_EQ(first.Parse(text), B_OK) << text << ": " << first.Error();
		const std::string printed = first.Print();
		Predicate second;
		ASSERT_EQ(second.Parse(printed), B_OK) << printed << ": " << second.Error();
		EXPECT_EQ(second.Print(), printed) << text;

		first.Bind(1700000000);
		second.Bind(1700000000);
		entry.leaf = std::string(1, char('a' + random() % 5)) + (random() % 2 ? "x" : "");
		entry.size = int64(random() % 10) - 4;
		entry.SetNumber<int32>("rating", B_INT32_TYPE, int32(random() % 10) - 4);
		entry.modified = 1700000000 - int64(random() % 1000000);
		if (random() % 2)
			entry.attributes["Mail:subject"] = {B_STRING_TYPE, entry.leaf};
		else
			entry.attributes.erase("Mail:subject");
		EXPECT_EQ(first.Matches(entry), second.Matches(entry)) << text;
	}
}


std::string
Repeat(std::string_view text, int count)
{
	std::string out;
	for (int i = 0; i < count; i++)
		out += text;
	return out;
}


// Parses text, prints it, parses the print again: both parse, print the same
// and judge every combination of a, b, c and d alike. Returns the print.
std::string
ExpectStableRoundTrip(const std::string& text)
{
	Predicate first;
	EXPECT_EQ(first.Parse(text), B_OK) << text.substr(0, 80) << ": " << first.Error();
	const std::string printed = first.Print();
	Predicate second;
	EXPECT_EQ(second.Parse(printed), B_OK) << printed.substr(0, 80) << ": " << second.Error();
	EXPECT_EQ(second.Print(), printed);
	FakeEntry entry;
	for (int bits = 0; bits < 16; bits++) {
		for (int i = 0; i < 4; i++)
			entry.SetNumber<int32>(std::string(1, char('a' + i)), B_INT32_TYPE, (bits >> i) & 1);
		EXPECT_EQ(first.Matches(entry), second.Matches(entry)) << printed.substr(0, 80);
	}
	return printed;
}


// The printer adds only the parentheses precedence needs, so what parses
// within the nesting limit prints within it, whatever mix of groups, && and
// || and negations (which swap && and ||) reaches it.
TEST(PredicateParse, PredicatesAtTheNestingLimitPrintWithinIt)
{
	const struct {
		const char* open;
		const char* close;
		int parenthesesPerLevel;
	} kShapes[] = {
		{"a==1 || b==1 && (", ")", 1},
		{"a==1 && (b==1 || ", ")", 1},
		{"a==1 || !(b==1 && ", ")", 1},
		{"!(a==1 && b==1 || ", ")", 1},
		{"!(a==1 || ", ")", 1},
		{"!(!(a==1) && (b==1 || ", "))", 2},
		{"(a==1 || b==1 && (", ") && d==1)", 2},
		{"(", ")", 1},
	};
	for (const auto& shape : kShapes) {
		for (const int depth : {65, Predicate::kMaxNesting}) {
			const int levels = depth / shape.parenthesesPerLevel;
			const std::string text = Repeat(shape.open, levels) + "c==1"
				+ Repeat(shape.close, levels);
			SCOPED_TRACE(std::string(shape.open) + " x " + std::to_string(levels));
			ExpectStableRoundTrip(text);
		}
	}

	// Chains of random groups exactly at the limit.
	std::mt19937 random(20260312);
	const auto pick = [&](std::initializer_list<const char*> options) {
		return std::string(options.begin()[random() % options.size()]);
	};
	for (int i = 0; i < 200; i++) {
		std::string text = "c==1";
		for (int level = 0; level < Predicate::kMaxNesting; level++) {
			text = pick({"", "", "!", "a==1 && ", "a==1 || ", "!a==1 || b==1 && ",
					"!(a==1 || b==1) && ", "(a==1 && b==1) || "})
				+ "(" + text + ")" + pick({"", "", " && d==1", " || d==1",
					" || b==1 && d==1", " && (a==1 || d!=1)"});
		}
		ExpectStableRoundTrip(text);
	}
	// The limit itself still holds.
	Predicate predicate;
	EXPECT_EQ(predicate.Parse(Repeat("a==1 && (", Predicate::kMaxNesting + 1) + "c==1"
		+ Repeat(")", Predicate::kMaxNesting + 1)), B_BAD_VALUE);

	// Only what precedence needs.
	EXPECT_EQ(ExpectStableRoundTrip("(a==1 && b==1) || (c==1 && (d==1))"),
		"a==1 && b==1 || c==1 && d==1");
	EXPECT_EQ(ExpectStableRoundTrip("(a==1 || b==1) && !(c==1 && d==1)"),
		"(a==1 || b==1) && (c!=1 || d!=1)");
	EXPECT_EQ(ExpectStableRoundTrip("((a==1))"), "a==1");
}


TEST(PredicateMatch, GlobsClassesAndEscapes)
{
	const struct {
		const char* pattern;
		const char* leaf;
		bool matches;
	} kCases[] = {
		{"*.txt", "notes.txt", true},
		{"*.txt", "notes.txt.bak", false},
		{"a?c", "abc", true},
		{"a?c", "ac", false},
		{"a?c", "a\xc3\xa9" "c", true},	// ? takes a whole UTF-8 character
		{"[a-c]x", "bx", true},
		{"[a-c]x", "dx", false},
		{"[^a-c]x", "dx", true},
		{"[!a-c]x", "ax", false},
		{"[]]", "]", true},
		{"[a", "[a", true},				// no closing bracket: literal
		{"\\*", "*", true},
		{"\\*", "x", false},
		{"a\\?", "a?", true},
		{"a\\?", "ab", false},
		{"\\\\", "\\", true},
		{"\\\"q\\\"", "\"q\"", true},
		{"*a*b*", "xxaxxbxx", true},
		{"*a*b*", "xxbxxaxx", false},
		{"", "", true},
		{"*", "", true},
		{"\xff*", "\xff\xfe", true},	// names that are not UTF-8
	};
	for (const auto& item : kCases) {
		FakeEntry entry;
		entry.leaf = item.leaf;
		const std::string equal = std::string("name==\"") + item.pattern + "\"";
		const std::string notEqual = std::string("name!=\"") + item.pattern + "\"";
		EXPECT_EQ(Matches(equal.c_str(), entry), item.matches) << equal << " on " << item.leaf;
		EXPECT_EQ(Matches(notEqual.c_str(), entry), !item.matches) << notEqual;
	}
}


TEST(PredicateMatch, OrderingComparesTextAsWrittenNotAsPattern)
{
	FakeEntry entry;
	entry.leaf = "b";
	EXPECT_TRUE(Matches("name>\"a*\"", entry));
	EXPECT_TRUE(Matches("name<\"b*\"", entry));	// "b" < "b*" bytewise
	EXPECT_TRUE(Matches("name<=\"b\" && name>=\"b\"", entry));
	entry.leaf = "\xc3\xa9";						// bytes above 0x7f sort high
	EXPECT_TRUE(Matches("name>\"z\"", entry));
}


TEST(PredicateMatch, ComparesByTheStoredTypeOfTheAttribute)
{
	FakeEntry entry;
	entry.SetNumber<int32>("count", B_INT32_TYPE, 10);
	entry.SetNumber<uint64>("big", B_UINT64_TYPE, UINT64_MAX);
	entry.SetNumber<int8>("small", B_INT8_TYPE, -2);
	entry.SetNumber<double>("ratio", B_DOUBLE_TYPE, 0.5);
	entry.SetNumber<float>("f", B_FLOAT_TYPE, 1.25f);
	entry.SetNumber<int64>("when", B_TIME_TYPE, 1700000000);
	entry.attributes["text"] = {B_STRING_TYPE, std::string("10\0garbage", 10)};
	entry.attributes["short"] = {B_INT32_TYPE, std::string("ab")};

	EXPECT_TRUE(Matches("count==10", entry));
	EXPECT_TRUE(Matches("count>9 && count<11", entry));
	EXPECT_TRUE(Matches("count>9.5", entry));
	EXPECT_TRUE(Matches("count==\"10\"", entry));	// a string that reads as a number
	EXPECT_FALSE(Matches("count==\"1*\"", entry));	// ... and one that does not
	EXPECT_TRUE(Matches("big>9223372036854775807", entry));
	EXPECT_TRUE(Matches("small<0 && small==-2", entry));
	EXPECT_TRUE(Matches("ratio<1 && ratio>=0.5", entry));
	EXPECT_TRUE(Matches("f==1.25", entry));
	EXPECT_TRUE(Matches("when==1700000000", entry));
	// A string attribute is text up to its first NUL, compared as text:
	// "10" sorts before "9".
	EXPECT_TRUE(Matches("text==\"10\"", entry));
	EXPECT_TRUE(Matches("text<9", entry));
	EXPECT_TRUE(Matches("text==\"1?\"", entry));
	// Numeric data of the wrong size is no number.
	EXPECT_FALSE(Matches("short==0 || short!=0", entry));
}


// A leading zero is no octal prefix, in a number and in a quoted string
// compared with a numeric attribute alike.
TEST(PredicateMatch, IntegersAreDecimalUnlessHexadecimal)
{
	FakeEntry entry;
	entry.size = 10;
	entry.SetNumber<int32>("count", B_INT32_TYPE, 10);
	entry.SetNumber<int32>("Track", B_INT32_TYPE, 8);
	entry.SetNumber<int64>("offset", B_INT64_TYPE, -10);
	entry.SetNumber<int64>("lowest", B_INT64_TYPE, INT64_MIN);
	const struct {
		const char* text;
		bool matches;
	} kCases[] = {
		{"size==010", true},
		{"size==012", false},
		{"size==00010", true},
		{"count==010 && count<011 && count>09", true},
		{"Track==08", true},
		{"Track==010", false},
		{"offset==-010", true},
		{"offset==+010 || offset>-010", false},
		{"size==0xa && size==0XA && count==0x0A", true},
		{"offset==-0xa", true},
		{"size==010.0 && size==1e1", true},
		{"count==\"010\"", true},
		{"count==\"012\"", false},
		{"count==\"0x0a\" && count==\"1e1\"", true},
		{"Track==\"08\"", true},
		{"lowest==-9223372036854775808", true},
	};
	for (const auto& item : kCases)
		EXPECT_EQ(Matches(item.text, entry), item.matches) << item.text;
}


TEST(PredicateMatch, MissingAttributeMatchesNoTermNotEvenNotEqual)
{
	FakeEntry entry;
	EXPECT_FALSE(Matches("missing!=\"x\"", entry));
	EXPECT_FALSE(Matches("missing==\"*\"", entry));
	EXPECT_FALSE(Matches("!(missing==\"x\")", entry));
	EXPECT_FALSE(Matches("!(missing<5)", entry));
	EXPECT_TRUE(Matches("!(missing==\"x\" && name==\"other\")", entry));
	EXPECT_FALSE(Matches("!(missing==\"x\" && name==\"file\")", entry));
}


TEST(PredicateMatch, NegationTurnsOperatorsRoundDeMorgan)
{
	FakeEntry entry;
	entry.leaf = "a";
	entry.size = 5;
	EXPECT_TRUE(Matches("!(size<5)", entry));
	EXPECT_FALSE(Matches("!(size<=5)", entry));
	EXPECT_TRUE(Matches("!(name==\"b\" || size>5)", entry));
	EXPECT_FALSE(Matches("!(name==\"a\" && size==5)", entry));
	EXPECT_TRUE(Matches("!!(name==\"a\")", entry));
	Predicate predicate;
	ASSERT_EQ(predicate.Parse("!(a<5 || !(b==\"x\" && c>=1))"), B_OK);
	EXPECT_EQ(predicate.Print(), "a>=5 && b==\"x\" && c>=1");
}


TEST(PredicateMatch, SizeOnlyForRegularFilesTimesForEveryEntry)
{
	FakeEntry folder;
	folder.regular = false;
	folder.size = 4096;
	folder.modified = 100;
	folder.created = 50;
	EXPECT_FALSE(Matches("size>=0", folder));
	EXPECT_FALSE(Matches("size!=1", folder));
	EXPECT_TRUE(Matches("last_modified==100 && created<60", folder));
}


TEST(PredicateMatch, RelativeDatesFollowTheClockAndSayWhenTheyChange)
{
	struct tm local = {};
	local.tm_year = 2026 - 1900;
	local.tm_mon = 2;
	local.tm_mday = 10;
	local.tm_hour = 15;
	local.tm_isdst = -1;
	const int64 afternoon = mktime(&local);
	local.tm_hour = 0;
	const int64 midnight = mktime(&local);
	local.tm_mday = 11;
	const int64 nextMidnight = mktime(&local);

	Predicate predicate;
	ASSERT_EQ(predicate.Parse("last_modified>=%today%"), B_OK);
	EXPECT_EQ(predicate.Bind(afternoon), nextMidnight);
	FakeEntry entry;
	entry.modified = midnight + 10;
	EXPECT_TRUE(predicate.Matches(entry));
	predicate.Bind(nextMidnight + 1);
	EXPECT_FALSE(predicate.Matches(entry));

	ASSERT_EQ(predicate.Parse("last_modified<%2 days ago% || last_modified>%tomorrow%"), B_OK);
	predicate.Bind(afternoon);
	entry.modified = midnight - 2 * 86400 - 1;
	EXPECT_TRUE(predicate.Matches(entry));
	entry.modified = midnight - 2 * 86400 + 1;
	EXPECT_FALSE(predicate.Matches(entry));

	ASSERT_EQ(predicate.Parse("created>%2026-03-10 14:59%"), B_OK);
	EXPECT_EQ(predicate.Bind(afternoon), INT64_MAX);
	entry.created = afternoon - 30;
	EXPECT_TRUE(predicate.Matches(entry));
	EXPECT_FALSE(predicate.HasRelativeDates());
}

}	// namespace
