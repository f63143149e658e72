#include <Font.h>
#include <String.h>

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

TEST(Font, DefaultsAreTheBuiltInFacesAtTwelve)
{
	font_family family;
	font_style style;
	be_plain_font->GetFamilyAndStyle(&family, &style);
	EXPECT_STREQ(family, "DejaVu Sans");
	EXPECT_STREQ(style, "Book");
	be_bold_font->GetFamilyAndStyle(&family, &style);
	EXPECT_STREQ(style, "Bold");
	be_fixed_font->GetFamilyAndStyle(&family, &style);
	EXPECT_STREQ(family, "DejaVu Sans Mono");
	EXPECT_TRUE(be_fixed_font->IsFixed());
	EXPECT_EQ(be_plain_font->Size(), 12.0f);
	EXPECT_EQ(be_bold_font->Size(), 12.0f);
	EXPECT_EQ(be_fixed_font->Size(), 12.0f);
	EXPECT_EQ(BFont().Size(), 12.0f);
}

TEST(Font, UnknownFamilyIsRefusedAndKeepsTheFace)
{
	BFont font(be_bold_font);
	EXPECT_EQ(font.SetFamilyAndStyle("No Such Family", "Book"), B_NAME_NOT_FOUND);
	EXPECT_EQ(font, *be_bold_font);
	EXPECT_EQ(font.SetFamilyAndStyle("DejaVu Sans Mono", "Book"), B_OK);
	EXPECT_TRUE(font.IsFixed());
}

TEST(Font, HeightsComeFromTheFontFileAndGrowWithTheSize)
{
	font_height height;
	be_plain_font->GetHeight(&height);
	// DejaVu Sans: about 0.93 em above the baseline, 0.24 below.
	EXPECT_NEAR(height.ascent, 12 * 0.93, 1.0);
	EXPECT_NEAR(height.descent, 12 * 0.24, 1.0);
	EXPECT_GE(height.leading, 0);

	BFont big;
	big.SetSize(24);
	font_height bigHeight;
	big.GetHeight(&bigHeight);
	EXPECT_NEAR(bigHeight.ascent, 2 * height.ascent, 1.0);
}

TEST(Font, StringWidthMeasuresBytesGivenAndStopsAtTheEnd)
{
	float whole = be_plain_font->StringWidth("Hollisk");
	EXPECT_GT(whole, 30);
	EXPECT_LT(whole, 60);
	EXPECT_FLOAT_EQ(be_plain_font->StringWidth("Hollisk", 3), be_plain_font->StringWidth("Hol"));
	// A length past the end stops at the NUL.
	EXPECT_FLOAT_EQ(be_plain_font->StringWidth("Hol", 100), be_plain_font->StringWidth("Hol"));
	EXPECT_EQ(be_plain_font->StringWidth(""), 0);
	EXPECT_EQ(be_plain_font->StringWidth(nullptr), 0);
	EXPECT_GT(be_bold_font->StringWidth("Hollisk"), whole);
	// Fixed: every character as wide as the next.
	EXPECT_FLOAT_EQ(be_fixed_font->StringWidth("iiii"), be_fixed_font->StringWidth("MMMM"));
}

TEST(Font, MeasuresAreTheSameOnEveryThread)
{
	float here = be_plain_font->StringWidth("The quick brown fox");
	font_height heightHere;
	be_plain_font->GetHeight(&heightHere);
	float there = 0;
	font_height heightThere{};
	std::thread thread([&] {
		there = be_plain_font->StringWidth("The quick brown fox");
		be_plain_font->GetHeight(&heightThere);
	});
	thread.join();
	EXPECT_FLOAT_EQ(here, there);
	EXPECT_FLOAT_EQ(heightHere.ascent, heightThere.ascent);
	EXPECT_FLOAT_EQ(heightHere.descent, heightThere.descent);
}

namespace {

struct TruncateCase {
	uint32 mode;
	const char* keptStart;	// the result starts with this
	const char* keptEnd;	// and ends with this
};

}	// namespace

TEST(Font, TruncationFitsTheWidthAndKeepsTheRightEnd)
{
	const char* text = "abcdefghijklmnopqrstuvwxyz";
	float width = be_plain_font->StringWidth("abcdefghijk");
	const TruncateCase cases[] = {
		{B_TRUNCATE_END, "abc", "\xe2\x80\xa6"},
		{B_TRUNCATE_BEGINNING, "\xe2\x80\xa6", "xyz"},
		{B_TRUNCATE_MIDDLE, "abc", "xyz"},
		{B_TRUNCATE_SMART, "abc", "xyz"},
	};
	for (const TruncateCase& c : cases) {
		BString string(text);
		be_plain_font->TruncateString(&string, c.mode, width);
		SCOPED_TRACE(string.String());
		EXPECT_LE(be_plain_font->StringWidth(string.String()), width);
		EXPECT_LT(string.Length(), int32(strlen(text)));
		EXPECT_NE(strstr(string.String(), "\xe2\x80\xa6"), nullptr);
		EXPECT_EQ(strncmp(string.String(), c.keptStart, strlen(c.keptStart)), 0);
		size_t length = size_t(string.Length());
		ASSERT_GE(length, strlen(c.keptEnd));
		EXPECT_STREQ(string.String() + length - strlen(c.keptEnd), c.keptEnd);
	}
}

TEST(Font, TruncationLeavesFittingTextAloneAndNeverSplitsACharacter)
{
	BString fits("short");
	be_plain_font->TruncateString(&fits, B_TRUNCATE_END, 1000);
	EXPECT_STREQ(fits.String(), "short");

	// Each "é" is two bytes: a cut inside one would leave invalid UTF-8.
	for (float width = 0; width < 80; width += 3) {
		BString accents("\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9");
		be_plain_font->TruncateString(&accents, B_TRUNCATE_MIDDLE, width);
		const char* s = accents.String();
		for (size_t i = 0; s[i] != '\0';) {
			uint8 lead = uint8(s[i]);
			size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
			ASSERT_NE(lead & 0xc0, 0x80) << "width " << width << ": " << s;
			i += length;
		}
		EXPECT_LE(be_plain_font->StringWidth(s), std::max(width, 0.0f));
	}
}
