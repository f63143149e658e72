// The icon menu item: its content size for icons of several sizes and for a
// missing one, what it deletes, and its icon and label drawn into the
// buffer of a real pop-up menu's window.
#include "ListsTestSupport.h"

#include <testsupport/Eventually.h>

#include <IconMenuItem.h>

#include <Bitmap.h>
#include <Font.h>
#include <PopUpMenu.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>

using namespace liststest;

namespace {

constexpr uint32 kAction = 'ms01';


// A B_RGBA32 square of side pixels: the colour in the left opaqueColumns
// columns, transparent to the right of them.
BBitmap*
Square(int32 side, rgb_color color, int32 opaqueColumns = -1)
{
	if (opaqueColumns < 0)
		opaqueColumns = side;
	auto* bitmap = new BBitmap(BRect(0, 0, side - 1, side - 1), B_RGBA32);
	auto* bits = static_cast<uint8*>(bitmap->Bits());
	for (int32 y = 0; y < side; y++) {
		uint8* row = bits + y * bitmap->BytesPerRow();
		for (int32 x = 0; x < side; x++) {
			bool opaque = x < opaqueColumns;
			row[x * 4] = color.blue;
			row[x * 4 + 1] = color.green;
			row[x * 4 + 2] = color.red;
			row[x * 4 + 3] = opaque ? 255 : 0;
		}
	}
	return bitmap;
}


// Counts its deletions.
class CountedBitmap : public BBitmap {
public:
	explicit CountedBitmap(int* deleted)
		:
		BBitmap(BRect(0, 0, 15, 15), B_RGBA32),
		fDeleted(deleted)
	{
	}
	~CountedBitmap() override { (*fDeleted)++; }

private:
	int* fDeleted;
};


float
LineHeight()
{
	font_height height;
	be_plain_font->GetHeight(&height);
	return height.ascent + height.descent + height.leading;
}


struct SizeCase {
	const char* name;
	int32 side;			// 0: no icon
	const char* label;
};


void
PrintTo(const SizeCase& test, std::ostream* out)
{
	*out << test.name;
}


class IconMenuItemSizes : public testing::TestWithParam<SizeCase> {};

}	// namespace


TEST_P(IconMenuItemSizes, ContentIsTheIconThenTheLabelAndPadding)
{
	const SizeCase& test = GetParam();
	BBitmap* icon = test.side > 0 ? Square(test.side, make_color(255, 0, 0)) : nullptr;
	IconMenuItem item(icon, test.label, new BMessage(kAction), true);

	// A missing icon is a 16 x 16 square, laid out like a real one.
	const float iconSpan = test.side > 0 ? float(test.side - 1) : 15.0f;
	ASSERT_NE(item.Icon(), nullptr);
	EXPECT_EQ(item.Icon()->Bounds(), BRect(0, 0, iconSpan, iconSpan));
	float width = -1, height = -1;
	item.GetContentSize(&width, &height);
	EXPECT_FLOAT_EQ(width, iconSpan + be_plain_font->StringWidth(test.label) + 5 + 16 + 2);
	EXPECT_FLOAT_EQ(height, std::max(LineHeight(), iconSpan) + 2);
	EXPECT_STREQ(item.Label(), test.label);
	ASSERT_NE(item.Message(), nullptr);
	EXPECT_EQ(item.Command(), kAction);
}

INSTANTIATE_TEST_SUITE_P(Cases, IconMenuItemSizes, testing::Values(
	SizeCase{"Small", 16, "Open in viewer"},
	SizeCase{"Missing", 0, "Open in viewer"},
	SizeCase{"Large", 32, "Print"},
	SizeCase{"EmptyLabel", 16, ""},
	SizeCase{"Tiny", 4, "Mail"}),
	[](const testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });


TEST(IconMenuItem, FiguresForThePlainFont)
{
	// The plain font's line is shorter than a 16-pixel icon: the icon sets
	// the height, and an empty label leaves the icon and the padding.
	ASSERT_LE(LineHeight(), 15.0f);
	float width, height;
	IconMenuItem small(Square(16, make_color(0, 0, 255)), "", nullptr, true);
	small.GetContentSize(&width, &height);
	EXPECT_EQ(width, 15 + 23);
	EXPECT_EQ(height, 17);
	IconMenuItem large(Square(32, make_color(0, 0, 255)), "", nullptr, true);
	large.GetContentSize(&width, &height);
	EXPECT_EQ(height, 33);
}


TEST(IconMenuItem, MissingIconIsATransparentColourMappedSquare)
{
	IconMenuItem item(nullptr, "Blank", nullptr, false);
	const BBitmap* icon = item.Icon();
	ASSERT_NE(icon, nullptr);
	EXPECT_EQ(icon->ColorSpace(), B_CMAP8);
	EXPECT_EQ(icon->Bounds(), BRect(0, 0, 15, 15));
	const auto* bits = static_cast<const uint8*>(icon->Bits());
	ASSERT_GE(icon->BitsLength(), 16 * 16);
	EXPECT_TRUE(std::all_of(bits, bits + icon->BitsLength(),
		[](uint8 byte) { return byte == B_TRANSPARENT_MAGIC_CMAP8; }));
	// The item deletes the square it made although it owns no given icon:
	// the leak checker of the sanitizer build says so.
}


TEST(IconMenuItem, DeletesTheIconOnlyWhenHandedOver)
{
	int deleted = 0;
	auto* kept = new CountedBitmap(&deleted);
	delete new IconMenuItem(kept, "Kept", nullptr, false);
	EXPECT_EQ(deleted, 0);
	// Still whole: the caller may go on using it.
	EXPECT_EQ(kept->Bounds(), BRect(0, 0, 15, 15));
	delete kept;
	EXPECT_EQ(deleted, 1);

	delete new IconMenuItem(new CountedBitmap(&deleted), "Owned", nullptr, true);
	EXPECT_EQ(deleted, 2);

	// A menu deletes its items, and with them the icons they own.
	auto menu = std::make_unique<BPopUpMenu>("QCLVMenu");
	menu->AddItem(new IconMenuItem(new CountedBitmap(&deleted), "In a menu", nullptr, true));
	menu.reset();
	EXPECT_EQ(deleted, 3);
}


namespace {

// Three items in an open pop-up, drawn into its window's buffer.
class IconMenuItemDrawing : public ::testing::Test {
protected:
	void SetUp() override
	{
		fMenu = std::make_unique<BPopUpMenu>("QCLVMenu");
		fMenu->SetFont(be_plain_font, B_FONT_ALL);
		// Red on the left half, transparent on the right.
		fHalf = new IconMenuItem(Square(16, kRed, 8), "Same", new BMessage(kAction), true);
		fBlank = new IconMenuItem(nullptr, "Same", new BMessage(kAction), true);
		fLarge = new IconMenuItem(Square(32, kBlue), "Large", new BMessage(kAction), true);
		fMenu->AddItem(fHalf);
		fMenu->AddItem(fBlank);
		fMenu->AddItem(fLarge);
		EXPECT_EQ(fMenu->Go(BPoint(100, 100), true, true, true), nullptr);
		fWindow = platform::PopUpWindowOf(fMenu.get());
		ASSERT_TRUE(fWindow.IsValid());
		BLooper* looper = nullptr;
		fWindow.Target(&looper);
		fImage = platform::WindowBuffer(static_cast<BWindow*>(looper));
		ASSERT_FALSE(fImage.isNull());
	}

	void TearDown() override
	{
		fMenu.reset();
		EXPECT_EVENTUALLY(!fWindow.IsValid());
	}

	// The label's ink: the x offsets from the content's left of the dark
	// grey pixels right of a 16-pixel icon.
	std::set<int> InkColumns(IconMenuItem* item)
	{
		BPoint content = item->ContentLocation();
		BRect frame = item->Frame();
		std::set<int> columns;
		for (float x = content.x + 16; x < frame.right - 1; x++) {
			for (float y = frame.top; y <= frame.bottom; y++) {
				rgb_color pixel = PixelAt(fImage, x, y);
				if (pixel.red < 100 && pixel.green < 100 && pixel.blue < 100)
					columns.insert(int(x - content.x));
			}
		}
		return columns;
	}

	static constexpr rgb_color kRed = {255, 0, 0, 255};
	static constexpr rgb_color kBlue = {0, 0, 255, 255};

	std::unique_ptr<BPopUpMenu> fMenu;
	IconMenuItem* fHalf = nullptr;
	IconMenuItem* fBlank = nullptr;
	IconMenuItem* fLarge = nullptr;
	BMessenger fWindow;
	QImage fImage;
};

}	// namespace


TEST_F(IconMenuItemDrawing, IconSitsAtThePenTwoBelowTheFrameAndBlendsItsTransparency)
{
	BPoint pen = fHalf->ContentLocation();
	float top = fHalf->Frame().top + 2;
	EXPECT_EQ(PixelAt(fImage, pen.x, top), kRed);
	EXPECT_EQ(PixelAt(fImage, pen.x + 7, top + 15), kRed);
	EXPECT_NE(PixelAt(fImage, pen.x, top - 1), kRed);
	EXPECT_NE(PixelAt(fImage, pen.x - 1, top), kRed);
	EXPECT_NE(PixelAt(fImage, pen.x, top + 16), kRed);
	// The transparent half shows the menu under it.
	rgb_color background = PixelAt(fImage, pen.x - 2, top + 8);
	EXPECT_EQ(PixelAt(fImage, pen.x + 12, top + 8), background);
}


TEST_F(IconMenuItemDrawing, MissingIconLeavesItsSquareEmptyAndTheLabelInPlace)
{
	BPoint pen = fBlank->ContentLocation();
	float top = fBlank->Frame().top + 2;
	rgb_color background = PixelAt(fImage, pen.x - 2, top + 8);
	for (float y = top; y < top + 16; y++) {
		for (float x = pen.x; x < pen.x + 16; x++)
			ASSERT_EQ(PixelAt(fImage, x, y), background) << x << ", " << y;
	}
	// The same label starts where it does after a real 16-pixel icon: two
	// pixels right of it, no sooner.
	std::set<int> blank = InkColumns(fBlank);
	ASSERT_FALSE(blank.empty());
	EXPECT_EQ(blank, InkColumns(fHalf));
	EXPECT_GE(*blank.begin(), 17);
	EXPECT_LE(*blank.begin(), 19);
}


TEST_F(IconMenuItemDrawing, LargeIconIsDrawnUnscaled)
{
	BPoint pen = fLarge->ContentLocation();
	float top = fLarge->Frame().top + 2;
	EXPECT_EQ(fLarge->Frame().Height() + 1, 33 + 3) << "content 33 high, the row's extra 3";
	EXPECT_EQ(PixelAt(fImage, pen.x, top), kBlue);
	EXPECT_EQ(PixelAt(fImage, pen.x + 31, top + 31), kBlue);
	EXPECT_NE(PixelAt(fImage, pen.x + 32, top + 16), kBlue);
	EXPECT_NE(PixelAt(fImage, pen.x + 16, top + 32), kBlue);
	EXPECT_GE(*InkColumns(fLarge).begin(), 33);
}
