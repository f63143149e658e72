// IconCountItem's layout and drawing, read back from the pixels of a real
// window's buffer.
#include <testsupport/WindowCloser.h>

#include <Bitmap.h>
#include <Font.h>
#include <IconCountItem.h>
#include <View.h>
#include <Window.h>
#include <WindowTesting.h>

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <memory>

namespace {

constexpr rgb_color kBackdrop = {0, 0, 255, 255};	// what the owner drew before
constexpr rgb_color kViewColour = {10, 200, 30, 255};
constexpr rgb_color kInk = {0, 0, 0, 255};
constexpr rgb_color kIconColour = {255, 255, 0, 255};
const BRect kItemFrame(20, 10, 219, 39);


BBitmap*
SolidIcon(int32 width, int32 height, rgb_color colour)
{
	auto* icon = new BBitmap(BRect(0, 0, width - 1, height - 1), B_RGBA32);
	auto* bits = static_cast<uint8*>(icon->Bits());
	for (int32 y = 0; y < height; y++) {
		for (int32 x = 0; x < width; x++) {
			uint8* pixel = bits + y * icon->BytesPerRow() + x * 4;
			pixel[0] = colour.blue;
			pixel[1] = colour.green;
			pixel[2] = colour.red;
			pixel[3] = colour.alpha;
		}
	}
	return icon;
}


// Draws the item the way a list does: into its frame, after the owner has
// painted its own backdrop.
class OwnerView : public BView {
public:
	OwnerView()
		:
		BView(BRect(0, 0, 299, 59), "owner", B_FOLLOW_NONE, B_WILL_DRAW)
	{
		SetViewColor(kViewColour);
	}

	void Draw(BRect) override
	{
		SetHighColor(kBackdrop);
		FillRect(Bounds());
		SetHighColor(kInk);
		if (item == nullptr)
			return;
		item->DrawItem(this, kItemFrame, complete);
		highAfter = HighColor();
	}

	IconCountItem* item = nullptr;
	bool complete = false;
	rgb_color highAfter = {};
};


class ItemDrawing : public ::testing::Test {
protected:
	void SetUp() override
	{
		fWindow.reset(new BWindow(BRect(100, 100, 399, 159), "item", B_TITLED_WINDOW, 0));
		fOwner = new OwnerView();
		fWindow->AddChild(fOwner);
		fWindow->Show();
		be_plain_font->GetHeight(&fHeight);
	}

	float FontHeight() const { return fHeight.ascent + fHeight.descent + fHeight.leading; }

	// Draws item (selected or not, completely or not) and returns the pixels.
	QImage Draw(IconCountItem* item, bool selected, bool complete)
	{
		EXPECT_TRUE(fWindow->Lock());
		item->Update(fOwner, be_plain_font);
		if (selected)
			item->Select();
		else
			item->Deselect();
		fOwner->item = item;
		fOwner->complete = complete;
		fOwner->Invalidate();
		fWindow->Unlock();
		QImage image = platform::WindowBuffer(fWindow.get());
		EXPECT_FALSE(image.isNull());
		EXPECT_EQ(image.devicePixelRatio(), 1.0);
		return image.convertToFormat(QImage::Format_ARGB32);
	}

	rgb_color HighAfter()
	{
		EXPECT_TRUE(fWindow->Lock());
		rgb_color colour = fOwner->highAfter;
		fWindow->Unlock();
		return colour;
	}

	testsupport::WindowPtr fWindow;
	OwnerView* fOwner = nullptr;
	font_height fHeight = {};
};


bool
Is(QRgb pixel, rgb_color colour)
{
	return qRed(pixel) == colour.red && qGreen(pixel) == colour.green
		&& qBlue(pixel) == colour.blue;
}


bool
IsRedInk(QRgb pixel)
{
	return qRed(pixel) > 150 && qGreen(pixel) < 110 && qBlue(pixel) < 110;
}


bool
IsDarkInk(QRgb pixel)
{
	return qRed(pixel) < 90 && qGreen(pixel) < 90 && qBlue(pixel) < 90;
}


// The box of the pixels inside the item's frame that pass test.
template<typename Test>
QRect
InkBox(const QImage& image, Test test)
{
	QRect box;
	for (int y = int(kItemFrame.top); y <= int(kItemFrame.bottom); y++) {
		for (int x = int(kItemFrame.left); x <= int(kItemFrame.right); x++) {
			if (test(image.pixel(x, y)))
				box |= QRect(x, y, 1, 1);
		}
	}
	return box;
}


// A corner of the frame that neither text nor icon reaches.
QRgb
Background(const QImage& image)
{
	return image.pixel(int(kItemFrame.right) - 2, int(kItemFrame.bottom) - 1);
}


TEST_F(ItemDrawing, HeightAndTextOffsetWithoutIcon)
{
	IconCountItem item("Label", "", nullptr, false);
	fWindow->Lock();
	item.Update(fOwner, be_plain_font);
	fWindow->Unlock();
	EXPECT_FLOAT_EQ(item.Height(), FontHeight() + 4);
	EXPECT_FLOAT_EQ(item.TextOffset(), 2);
}


TEST_F(ItemDrawing, IconTallerThanTheFontSetsTheHeightAndCentresTheText)
{
	const int32 tall = int32(std::ceil(FontHeight())) + 6;
	IconCountItem item("Label", "", SolidIcon(16, tall, kIconColour), false);
	fWindow->Lock();
	item.Update(fOwner, be_plain_font);
	fWindow->Unlock();
	EXPECT_FLOAT_EQ(item.Height(), float(tall) + 4);
	EXPECT_FLOAT_EQ(item.TextOffset(), (float(tall) - FontHeight()) / 2 + 4);
}


TEST_F(ItemDrawing, IconExactlyAsHighAsTheFontCountsAsNotTaller)
{
	// Bounds as fractional as the font's height make the two exactly equal.
	const float fontHeight = FontHeight();
	auto* icon = new BBitmap(BRect(0, 0, 15, fontHeight - 1), B_RGBA32);
	ASSERT_EQ(icon->Bounds().Height() + 1, fontHeight);
	IconCountItem item("Label", "", icon, false);
	fWindow->Lock();
	item.Update(fOwner, be_plain_font);
	fWindow->Unlock();
	EXPECT_FLOAT_EQ(item.Height(), fontHeight + 4);
	EXPECT_FLOAT_EQ(item.TextOffset(), 2);
}


TEST_F(ItemDrawing, IconJustBelowOrAboveTheFontHeightFallsOnEitherSide)
{
	const float fontHeight = FontHeight();
	const int32 below = int32(std::ceil(fontHeight)) - 1;
	IconCountItem shorter("Label", "", SolidIcon(16, below, kIconColour), false);
	IconCountItem taller("Label", "", SolidIcon(16, below + 1, kIconColour), false);
	fWindow->Lock();
	shorter.Update(fOwner, be_plain_font);
	taller.Update(fOwner, be_plain_font);
	fWindow->Unlock();
	EXPECT_FLOAT_EQ(shorter.Height(), fontHeight + 4);
	EXPECT_FLOAT_EQ(shorter.TextOffset(), 2);
	if (float(below + 1) > fontHeight) {
		EXPECT_FLOAT_EQ(taller.Height(), float(below + 1) + 4);
		EXPECT_FLOAT_EQ(taller.TextOffset(), (float(below + 1) - fontHeight) / 2 + 4);
	}
}


TEST_F(ItemDrawing, SelectedItemHasTheGreyBackgroundWhetherCompleteOrNot)
{
	IconCountItem item("HIT", "", nullptr, false);
	for (bool complete : {false, true}) {
		QImage image = Draw(&item, true, complete);
		EXPECT_TRUE(Is(Background(image), IconCountItem::kHighlight)) << complete;
		// Only the item's frame is filled.
		EXPECT_TRUE(Is(image.pixel(int(kItemFrame.left) - 1, int(kItemFrame.top)),
			kBackdrop));
		EXPECT_TRUE(Is(image.pixel(int(kItemFrame.left), int(kItemFrame.bottom) + 1),
			kBackdrop));
	}
}


TEST_F(ItemDrawing, UnselectedItemIsFilledWithTheViewColourOnlyWhenComplete)
{
	IconCountItem item("HIT", "", nullptr, false);
	EXPECT_TRUE(Is(Background(Draw(&item, false, true)), kViewColour));
	EXPECT_TRUE(Is(Background(Draw(&item, false, false)), kBackdrop));
}


TEST_F(ItemDrawing, NewItemIsRedSelectedOrNotAndLeavesTheHighColourAlone)
{
	IconCountItem item("HIT", "", nullptr, true);
	for (bool selected : {false, true}) {
		QImage image = Draw(&item, selected, false);
		EXPECT_FALSE(InkBox(image, IsRedInk).isEmpty()) << "selected " << selected;
		EXPECT_TRUE(InkBox(image, IsDarkInk).isEmpty()) << "selected " << selected;
		rgb_color high = HighAfter();
		EXPECT_EQ(high.red, kInk.red);
		EXPECT_EQ(high.green, kInk.green);
		EXPECT_EQ(high.blue, kInk.blue);
	}
	item.IsNew(false);
	QImage image = Draw(&item, false, true);
	EXPECT_TRUE(InkBox(image, IsRedInk).isEmpty());
	EXPECT_FALSE(InkBox(image, IsDarkInk).isEmpty());
}


TEST_F(ItemDrawing, TextStartsFourFromTheLeftOnTheBaselineAboveTheBottom)
{
	IconCountItem item("HIT", "", nullptr, false);
	QImage image = Draw(&item, false, true);
	QRect ink = InkBox(image, IsDarkInk);
	ASSERT_FALSE(ink.isEmpty());
	// Capitals sit on the baseline; a glyph's side bearing is a pixel or two.
	EXPECT_GE(ink.left(), int(kItemFrame.left) + 4);
	EXPECT_LE(ink.left(), int(kItemFrame.left) + 4 + 2);
	const float baseline = kItemFrame.bottom - item.TextOffset();
	EXPECT_NEAR(ink.bottom(), baseline, 1.0);
}


TEST_F(ItemDrawing, IconIsDrawnInsideTheMarginAndTheTextAfterIt)
{
	IconCountItem item("HIT", "", SolidIcon(16, 16, kIconColour), false);
	QImage image = Draw(&item, false, true);
	const int left = int(kItemFrame.left) + 2, top = int(kItemFrame.top) + 2;
	EXPECT_TRUE(Is(image.pixel(left, top), kIconColour));
	EXPECT_TRUE(Is(image.pixel(left + 15, top + 15), kIconColour));
	EXPECT_FALSE(Is(image.pixel(left - 1, top), kIconColour));
	EXPECT_FALSE(Is(image.pixel(left, top - 1), kIconColour));
	EXPECT_FALSE(Is(image.pixel(left + 16, top), kIconColour));

	QRect ink = InkBox(image, IsDarkInk);
	ASSERT_FALSE(ink.isEmpty());
	// Two units of margin, the icon's width (15, its bounds), two more.
	EXPECT_GE(ink.left(), int(kItemFrame.left) + 2 + 15 + 2);
	EXPECT_LE(ink.left(), int(kItemFrame.left) + 2 + 15 + 2 + 2);
}


TEST_F(ItemDrawing, CountShowsInParenthesesOnlyWhenPositive)
{
	const float start = kItemFrame.left + 4;
	struct Case {
		int32 count;
		const char* shown;
	} cases[] = {
		{0, "Label"},
		{-3, "Label"},
		{7, "Label (7)"},
		{1234, "Label (1234)"},
	};
	for (const Case& each : cases) {
		IconCountItem item("Label", "", nullptr, false);
		item.Count(each.count);
		QImage image = Draw(&item, false, true);
		QRect ink = InkBox(image, IsDarkInk);
		ASSERT_FALSE(ink.isEmpty());
		const float width = be_plain_font->StringWidth(each.shown);
		EXPECT_NEAR(ink.right(), start + width, 2.5) << each.count;
	}
}

}	// namespace
