// The text of the size column, measured with the row font: whole in the
// result view's 50-pixel "Size" column, more decimals where there is room.
#include <Font.h>
#include <SizeColumn.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

const off_t kKB = off_t(1) << 10;
const off_t kMB = off_t(1) << 20;
const off_t kGB = off_t(1) << 30;
const off_t kTB = off_t(1) << 40;

// The room for text in a column of that many pixels.
float
Room(float columnWidth)
{
	return BTitledColumn::TextWidth(BRect(0, 0, columnWidth - 1, 15));
}


BString
Shown(off_t size, float columnWidth)
{
	return BSizeColumn::FormatSize(size, *be_plain_font, Room(columnWidth));
}

}	// namespace


TEST(SizeColumn, FiftyPixelsShowShortFormsWholeAndTwoHundredShowDecimals)
{
	struct Case {
		off_t size;
		const char* narrow;
		const char* wide;
	} cases[] = {
		{0, "0 bytes", "0 bytes"},
		{1, "1 byte", "1 byte"},
		{9, "9 bytes", "9 bytes"},
		{99, "99 B", "99 bytes"},
		{684, "684 B", "684 bytes"},
		{1023, "1023 B", "1023 bytes"},
		{kKB, "1.0 KB", "1.00 KB"},
		{684 * kKB, "684 KB", "684.00 KB"},
		{11 * kMB, "11 MB", "11.00 MB"},
		{9 * kGB / 2, "4.5 GB", "4.50 GB"},
		// Just below the rounding to 1000: still three digits.
		{999 * kKB + kKB / 2 - 1, "999 KB", "999.50 KB"},
		// From 999.5 up the next unit takes over, so no "1000 KB".
		{999 * kKB + kKB / 2, "1.0 MB", "0.98 MB"},
		{1023 * kKB, "1.0 MB", "1.00 MB"},
		{999 * kMB, "999 MB", "999.00 MB"},
		{999 * kTB, "999 TB", "999.00 TB"},
		// There is no unit past TB; such sizes are cut at 50 pixels.
		{4096 * kTB, "4096 TB", "4096.00 TB"},
	};
	for (const Case& c : cases) {
		EXPECT_STREQ(Shown(c.size, 50).String(), c.narrow) << c.size;
		EXPECT_STREQ(Shown(c.size, 200).String(), c.wide) << c.size;
	}
}


TEST(SizeColumn, EverySizeUpTo999TerabytesFitsFiftyPixels)
{
	float room = Room(50);
	for (off_t size = 0; size < 1024; size++) {
		BString text = Shown(size, 50);
		ASSERT_LE(be_plain_font->StringWidth(text.String()), room) << text.String();
	}
	// Sizes a little over one percent apart, and the ones either side of
	// where the number of digits or the unit changes.
	auto check = [&](off_t size) {
		BString text = Shown(size, 50);
		ASSERT_LE(be_plain_font->StringWidth(text.String()), room)
			<< size << " shown as " << text.String();
	};
	for (double size = 1024; size < double(999 * kTB); size *= 1.011)
		check(off_t(size));
	for (off_t unit : {kKB, kMB, kGB, kTB}) {
		for (double value : {9.949, 9.95, 9.99, 10.0, 99.94, 99.95, 99.99, 100.0,
				999.0, 999.49, 999.5, 999.99, 1000.0, 1023.99}) {
			if (unit == kTB && value >= 999.5)
				continue;
			check(off_t(std::llround(value * double(unit))));
		}
	}
}
