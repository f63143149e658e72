// Drawing checked by the pixels of the window's buffer, without a screen.
#include <testsupport/WindowCloser.h>

#include <Bitmap.h>
#include <Font.h>
#include <View.h>
#include <Window.h>
#include <WindowTesting.h>

#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using test::PaintView;
using test::PixelAt;

namespace {

const rgb_color kWhite = make_color(255, 255, 255);
const rgb_color kBlack = make_color(0, 0, 0);
const rgb_color kRed = make_color(255, 0, 0);
const rgb_color kBlue = make_color(0, 0, 255);

class Drawing : public testing::Test {
protected:
	void SetUp() override { fWindow = test::MakeWindow(); }

	// A view covering the whole window that paints with function.
	PaintView* AddPainter(std::function<void(BView*, BRect)> function,
		BRect frame = BRect(0, 0, 199, 99))
	{
		auto* view = new PaintView(frame, std::move(function));
		fWindow->AddChild(view);
		return view;
	}

	QImage Buffer() { return platform::WindowBuffer(fWindow.get()); }

	// The bounding box of the pixels that are not the background.
	static BRect InkBounds(const QImage& image, rgb_color background)
	{
		BRect ink;
		for (int y = 0; y < image.height(); y++) {
			for (int x = 0; x < image.width(); x++) {
				if (PixelAt(image, x, y) != background)
					ink = ink | BRect(x, y, x, y);
			}
		}
		return ink;
	}

	testsupport::WindowPtr fWindow;
};

}	// namespace

TEST_F(Drawing, FillRectColoursItsInclusiveEdgesAndNothingBeyond)
{
	AddPainter([](BView* view, BRect) {
		view->SetHighColor(kRed);
		view->FillRect(BRect(2, 3, 5, 7));
	});
	QImage image = Buffer();
	ASSERT_FALSE(image.isNull());
	EXPECT_EQ(image.width(), 200);
	EXPECT_EQ(image.height(), 100);
	EXPECT_EQ(InkBounds(image, kWhite), BRect(2, 3, 5, 7));
	EXPECT_EQ(PixelAt(image, 2, 3), kRed);
	EXPECT_EQ(PixelAt(image, 5, 7), kRed);
}

TEST_F(Drawing, OnePixelRectAndLinesHitPixelCentres)
{
	AddPainter([](BView* view, BRect) {
		view->SetHighColor(kBlack);
		view->FillRect(BRect(50, 50, 50, 50));
		view->StrokeLine(BPoint(10, 10), BPoint(19, 10));
		view->StrokeLine(BPoint(30, 10), BPoint(30, 19));
	});
	QImage image = Buffer();
	EXPECT_EQ(PixelAt(image, 50, 50), kBlack);
	EXPECT_EQ(PixelAt(image, 49, 50), kWhite);
	EXPECT_EQ(PixelAt(image, 51, 50), kWhite);
	for (int x = 10; x <= 19; x++)
		EXPECT_EQ(PixelAt(image, x, 10), kBlack) << x;
	EXPECT_EQ(PixelAt(image, 9, 10), kWhite);
	EXPECT_EQ(PixelAt(image, 20, 10), kWhite);
	EXPECT_EQ(PixelAt(image, 15, 9), kWhite);
	EXPECT_EQ(PixelAt(image, 15, 11), kWhite);
	for (int y = 10; y <= 19; y++)
		EXPECT_EQ(PixelAt(image, 30, y), kBlack) << y;
	EXPECT_EQ(PixelAt(image, 30, 20), kWhite);
}

TEST_F(Drawing, StrokeRectDrawsTheOutlineOnTheEdgePixels)
{
	AddPainter([](BView* view, BRect) {
		view->SetHighColor(kBlue);
		view->StrokeRect(BRect(10, 20, 19, 29));
	});
	QImage image = Buffer();
	EXPECT_EQ(InkBounds(image, kWhite), BRect(10, 20, 19, 29));
	EXPECT_EQ(PixelAt(image, 10, 20), kBlue);
	EXPECT_EQ(PixelAt(image, 19, 29), kBlue);
	EXPECT_EQ(PixelAt(image, 15, 20), kBlue);
	EXPECT_EQ(PixelAt(image, 19, 25), kBlue);
	EXPECT_EQ(PixelAt(image, 15, 25), kWhite);	// hollow
	EXPECT_EQ(PixelAt(image, 11, 21), kWhite);
}

TEST_F(Drawing, LowAndMixedPatternsUseTheLowColour)
{
	AddPainter([](BView* view, BRect) {
		view->SetHighColor(kBlack);
		view->SetLowColor(kRed);
		view->FillRect(BRect(0, 0, 9, 9), B_SOLID_LOW);
		view->FillRect(BRect(20, 0, 29, 9), B_MIXED_COLORS);
	});
	QImage image = Buffer();
	EXPECT_EQ(PixelAt(image, 5, 5), kRed);
	// The checkerboard: neighbours differ, and both colours appear.
	rgb_color a = PixelAt(image, 24, 4);
	rgb_color b = PixelAt(image, 25, 4);
	EXPECT_NE(a, b);
	EXPECT_TRUE((a == kBlack && b == kRed) || (a == kRed && b == kBlack));
	EXPECT_EQ(PixelAt(image, 24, 5), b);
}

TEST_F(Drawing, TextSitsOnTheBaselineAndTheFontMetricsBoundIt)
{
	const BPoint baseline(20, 60);
	AddPainter([&](BView* view, BRect) {
		view->SetHighColor(kBlack);
		view->DrawString("HHH", baseline);
	});
	QImage image = Buffer();
	font_height height;
	be_plain_font->GetHeight(&height);
	BRect ink = InkBounds(image, kWhite);
	ASSERT_TRUE(ink.IsValid());
	// "H" has no descender: its last row of ink is the baseline's row, its
	// cap height a little under the ascent.
	EXPECT_EQ(ink.bottom, baseline.y);
	EXPECT_GE(ink.top, baseline.y - std::ceil(height.ascent));
	EXPECT_LE(ink.top, baseline.y - height.ascent * 0.6f);
	EXPECT_GE(ink.left, baseline.x);
	EXPECT_LE(ink.left, baseline.x + 3);
	EXPECT_LE(ink.right, baseline.x + be_plain_font->StringWidth("HHH"));
}

TEST_F(Drawing, DrawStringAdvancesThePenByTheStringWidth)
{
	BPoint after;
	BPoint afterChar;
	AddPainter([&](BView* view, BRect) {
		view->MovePenTo(10, 40);
		view->DrawString("Queries");
		after = view->PenLocation();
		view->DrawChar('x');
		afterChar = view->PenLocation();
	});
	(void)Buffer();
	EXPECT_FLOAT_EQ(after.x, 10 + be_plain_font->StringWidth("Queries"));
	EXPECT_EQ(after.y, 40);
	EXPECT_FLOAT_EQ(afterChar.x, after.x + be_plain_font->StringWidth("x"));
}

TEST_F(Drawing, FontSizeChangesTheInkHeight)
{
	AddPainter([](BView* view, BRect) {
		view->SetHighColor(kBlack);
		view->SetFontSize(30);
		view->DrawString("H", BPoint(10, 80));
	});
	BRect ink = InkBounds(Buffer(), kWhite);
	EXPECT_GT(ink.Height(), 18);
}

namespace {

// A 2 x 1 RGBA32 bitmap: half-transparent red, then fully transparent.
BBitmap
HalfRedBitmap()
{
	BBitmap bitmap(BRect(0, 0, 1, 0), B_RGBA32);
	const uint8 pixels[] = {0, 0, 255, 128, 0, 255, 0, 0};
	memcpy(bitmap.Bits(), pixels, sizeof(pixels));
	return bitmap;
}

}	// namespace

TEST_F(Drawing, AlphaModeBlendsBitmapPixelsByTheirAlpha)
{
	BBitmap bitmap = HalfRedBitmap();
	AddPainter([&](BView* view, BRect) {
		view->SetDrawingMode(B_OP_ALPHA);
		view->SetBlendingMode(B_PIXEL_ALPHA, B_ALPHA_OVERLAY);
		view->DrawBitmap(&bitmap, BPoint(10, 10));
	});
	QImage image = Buffer();
	rgb_color blended = PixelAt(image, 10, 10);
	EXPECT_EQ(blended.red, 255);
	EXPECT_NEAR(blended.green, 127, 2);
	EXPECT_NEAR(blended.blue, 127, 2);
	EXPECT_EQ(PixelAt(image, 11, 10), kWhite);	// alpha 0 leaves the background
}

TEST_F(Drawing, CopyModeIgnoresAlphaAndOverModeSkipsOnlyTransparentPixels)
{
	BBitmap bitmap = HalfRedBitmap();
	AddPainter([&](BView* view, BRect) {
		view->SetDrawingMode(B_OP_COPY);
		view->DrawBitmap(&bitmap, BPoint(10, 10));
		view->SetDrawingMode(B_OP_OVER);
		view->DrawBitmap(&bitmap, BPoint(10, 20));
	});
	QImage image = Buffer();
	EXPECT_EQ(PixelAt(image, 10, 10), kRed);
	EXPECT_EQ(PixelAt(image, 11, 10), make_color(0, 255, 0));
	EXPECT_EQ(PixelAt(image, 10, 20), kRed);
	EXPECT_EQ(PixelAt(image, 11, 20), kWhite);
}

TEST_F(Drawing, Cmap8MagicIndexIsTransparentWhenDrawnOverOrWithAlpha)
{
	BBitmap bitmap(BRect(0, 0, 15, 15), B_CMAP8);
	memset(bitmap.Bits(), B_TRANSPARENT_MAGIC_CMAP8, size_t(bitmap.BitsLength()));
	static_cast<uint8*>(bitmap.Bits())[0] = 0;	// black in the palette
	AddPainter([&](BView* view, BRect) {
		view->SetHighColor(kBlue);
		view->FillRect(BRect(0, 0, 199, 99));
		view->SetDrawingMode(B_OP_ALPHA);
		view->DrawBitmap(&bitmap, BPoint(10, 10));
		view->SetDrawingMode(B_OP_OVER);
		view->DrawBitmap(&bitmap, BPoint(40, 10));
	});
	QImage image = Buffer();
	EXPECT_EQ(PixelAt(image, 10, 10), kBlack);
	EXPECT_EQ(PixelAt(image, 15, 15), kBlue);
	EXPECT_EQ(PixelAt(image, 40, 10), kBlack);
	EXPECT_EQ(PixelAt(image, 45, 15), kBlue);
}

TEST_F(Drawing, BitmapIntoARectScalesTheSourcePart)
{
	BBitmap bitmap(BRect(0, 0, 1, 0), B_RGB32);
	const uint8 pixels[] = {0, 0, 255, 255, 255, 0, 0, 255};	// red, blue
	memcpy(bitmap.Bits(), pixels, sizeof(pixels));
	AddPainter([&](BView* view, BRect) {
		view->DrawBitmap(&bitmap, BRect(1, 0, 1, 0), BRect(10, 10, 19, 19));
	});
	QImage image = Buffer();
	EXPECT_EQ(InkBounds(image, kWhite), BRect(10, 10, 19, 19));
	EXPECT_EQ(PixelAt(image, 10, 10), kBlue);
	EXPECT_EQ(PixelAt(image, 19, 19), kBlue);
}

TEST_F(Drawing, PopStateRestoresColoursModePenAndFont)
{
	struct Seen {
		rgb_color high, low;
		drawing_mode mode;
		BPoint pen;
		float size;
	} inner{}, outer{};
	AddPainter([&](BView* view, BRect) {
		view->SetHighColor(kRed);
		view->SetLowColor(kBlue);
		view->SetDrawingMode(B_OP_OVER);
		view->MovePenTo(3, 4);
		view->PushState();
		view->SetHighColor(kBlack);
		view->SetLowColor(kWhite);
		view->SetDrawingMode(B_OP_ALPHA);
		view->MovePenTo(50, 50);
		view->SetFontSize(20);
		BFont font;
		view->GetFont(&font);
		inner = {view->HighColor(), view->LowColor(), view->DrawingMode(),
			view->PenLocation(), font.Size()};
		view->PopState();
		view->GetFont(&font);
		outer = {view->HighColor(), view->LowColor(), view->DrawingMode(),
			view->PenLocation(), font.Size()};
		view->PopState();	// one too many: warned about, harmless
	});
	(void)Buffer();
	EXPECT_EQ(inner.high, kBlack);
	EXPECT_EQ(inner.mode, B_OP_ALPHA);
	EXPECT_EQ(inner.size, 20);
	EXPECT_EQ(outer.high, kRed);
	EXPECT_EQ(outer.low, kBlue);
	EXPECT_EQ(outer.mode, B_OP_OVER);
	EXPECT_EQ(outer.pen, BPoint(3, 4));
	EXPECT_EQ(outer.size, 12);
}

TEST_F(Drawing, PushedStateMakesTextRedWithoutChangingTheHighColour)
{
	rgb_color after{};
	AddPainter([&](BView* view, BRect) {
		view->SetHighColor(kBlack);
		view->PushState();
		view->SetHighColor(kRed);
		view->DrawString("H", BPoint(10, 30));
		view->PopState();
		after = view->HighColor();
	});
	QImage image = Buffer();
	EXPECT_EQ(after, kBlack);
	// Antialiased ink over white: red stays full, green and blue drop.
	bool sawRed = false;
	bool sawOther = false;
	for (int y = 15; y <= 30; y++) {
		for (int x = 10; x < 20; x++) {
			rgb_color pixel = PixelAt(image, x, y);
			if (pixel == kWhite)
				continue;
			if (pixel.red == 255 && pixel.green == pixel.blue && pixel.green < 128)
				sawRed = true;
			else if (pixel.red != 255)
				sawOther = true;
		}
	}
	EXPECT_TRUE(sawRed);
	EXPECT_FALSE(sawOther);
}

TEST_F(Drawing, ChildDrawingIsClippedToItsFrame)
{
	auto* parent = AddPainter(nullptr);
	auto* child = new PaintView(BRect(20, 30, 39, 49), [](BView* view, BRect) {
		view->SetHighColor(kRed);
		view->FillRect(BRect(-100, -100, 500, 500));
	});
	ASSERT_TRUE(fWindow->Lock());
	parent->AddChild(child);
	fWindow->Unlock();
	EXPECT_EQ(InkBounds(Buffer(), kWhite), BRect(20, 30, 39, 49));
}

TEST_F(Drawing, RedrawTouchesOnlyTheInvalidatedRect)
{
	rgb_color color = kRed;
	auto* view = AddPainter([&](BView* v, BRect) {
		v->SetHighColor(color);
		v->FillRect(v->Bounds());
	});
	(void)Buffer();
	color = kBlue;
	ASSERT_TRUE(fWindow->Lock());
	view->Invalidate(BRect(10, 10, 19, 14));
	fWindow->Unlock();
	QImage image = Buffer();
	EXPECT_EQ(view->lastUpdate, BRect(10, 10, 19, 14));
	EXPECT_EQ(PixelAt(image, 10, 10), kBlue);
	EXPECT_EQ(PixelAt(image, 19, 14), kBlue);
	EXPECT_EQ(PixelAt(image, 20, 14), kRed);
	EXPECT_EQ(PixelAt(image, 19, 15), kRed);
	EXPECT_EQ(PixelAt(image, 9, 10), kRed);
}

TEST_F(Drawing, ClipToRectNarrowsDrawingUntilPopState)
{
	AddPainter([](BView* view, BRect) {
		view->SetHighColor(kRed);
		view->PushState();
		view->ClipToRect(BRect(10, 10, 19, 19));
		view->FillRect(BRect(0, 0, 99, 99));
		view->PopState();
		view->SetHighColor(kBlue);
		view->FillRect(BRect(150, 50, 159, 59));
	});
	QImage image = Buffer();
	EXPECT_EQ(PixelAt(image, 10, 10), kRed);
	EXPECT_EQ(PixelAt(image, 20, 20), kWhite);
	EXPECT_EQ(PixelAt(image, 150, 50), kBlue);
}

TEST_F(Drawing, ViewColourErasesUnlessTransparent)
{
	auto* erased = new PaintView(BRect(0, 0, 49, 49), nullptr);
	erased->SetViewColor(kBlue);
	auto* transparent = new PaintView(BRect(100, 0, 149, 49), nullptr);
	transparent->SetViewColor(B_TRANSPARENT_COLOR);
	auto* under = AddPainter([](BView* view, BRect) {
		view->SetHighColor(kRed);
		view->FillRect(view->Bounds());
	});
	ASSERT_TRUE(fWindow->Lock());
	under->AddChild(erased);
	under->AddChild(transparent);
	fWindow->Unlock();
	QImage image = Buffer();
	EXPECT_EQ(PixelAt(image, 10, 10), kBlue);
	EXPECT_EQ(PixelAt(image, 110, 10), kRed);	// the parent shows through
}

TEST_F(Drawing, HiddenViewsAreNotDrawnAndShowBringsThemBack)
{
	auto* view = AddPainter([](BView* v, BRect) {
		v->SetHighColor(kRed);
		v->FillRect(BRect(0, 0, 9, 9));
	});
	ASSERT_TRUE(fWindow->Lock());
	view->Hide();
	fWindow->Unlock();
	QImage hidden = Buffer();
	EXPECT_EQ(PixelAt(hidden, 5, 5), kWhite);
	EXPECT_EQ(view->drawCount, 0);
	ASSERT_TRUE(fWindow->Lock());
	view->Show();
	fWindow->Unlock();
	EXPECT_EQ(PixelAt(Buffer(), 5, 5), kRed);
}

// Views hidden in the place of the one shown (as the result views are)
// change without drawing it again; shown, they draw what they are now.
TEST_F(Drawing, InvalidatingAHiddenViewDrawsNothingAndShowDrawsItAsItIsNow)
{
	auto* shown = AddPainter([](BView* v, BRect) {
		v->SetHighColor(kBlue);
		v->FillRect(v->Bounds());
	});
	rgb_color color = kRed;
	auto* hidden = AddPainter([&](BView* v, BRect) {
		v->SetHighColor(color);
		v->FillRect(v->Bounds());
	});
	auto* child = new PaintView(BRect(0, 0, 9, 9), nullptr);
	ASSERT_TRUE(fWindow->Lock());
	hidden->AddChild(child);
	hidden->Hide();
	fWindow->Unlock();
	EXPECT_EQ(PixelAt(Buffer(), 50, 50), kBlue);
	const int drawn = shown->drawCount;
	const int64 windowDrawn = platform::DrawCount(fWindow.get());

	ASSERT_TRUE(fWindow->Lock());
	hidden->Invalidate();
	child->Invalidate(BRect(0, 0, 4, 4));
	fWindow->Unlock();
	EXPECT_EQ(PixelAt(Buffer(), 50, 50), kBlue);
	EXPECT_EQ(shown->drawCount, drawn);
	EXPECT_EQ(platform::DrawCount(fWindow.get()), windowDrawn);

	color = kBlack;
	ASSERT_TRUE(fWindow->Lock());
	hidden->Show();
	fWindow->Unlock();
	EXPECT_EQ(PixelAt(Buffer(), 50, 50), kBlack);
}


TEST_F(Drawing, ScrollingMovesWhatTheViewShows)
{
	auto* view = AddPainter([](BView* v, BRect) {
		v->SetHighColor(kRed);
		v->FillRect(BRect(50, 50, 59, 59));
	});
	ASSERT_TRUE(fWindow->Lock());
	view->ScrollTo(40, 30);
	EXPECT_EQ(view->Bounds(), BRect(40, 30, 239, 129));
	fWindow->Unlock();
	EXPECT_EQ(InkBounds(Buffer(), kWhite), BRect(10, 20, 19, 29));
}

TEST_F(Drawing, DrawingOutsideDrawReachesTheBuffer)
{
	auto* view = AddPainter(nullptr);
	(void)Buffer();
	ASSERT_TRUE(fWindow->Lock());
	view->SetHighColor(kBlue);
	view->FillRect(BRect(5, 5, 6, 6));
	fWindow->Unlock();
	QImage image = Buffer();
	EXPECT_EQ(PixelAt(image, 5, 5), kBlue);
	EXPECT_EQ(PixelAt(image, 7, 7), kWhite);
}

TEST_F(Drawing, ShapesStayInsideTheirRects)
{
	AddPainter([](BView* view, BRect) {
		view->SetHighColor(kBlack);
		view->FillEllipse(BRect(10, 10, 29, 29));
		view->StrokeEllipse(BRect(40, 10, 59, 29));
		view->FillRoundRect(BRect(70, 10, 89, 29), 4, 4);
		view->FillTriangle(BPoint(100, 29), BPoint(110, 10), BPoint(119, 29));
	});
	QImage image = Buffer();
	struct Case {
		BRect rect;
		bool centreInked;
	} cases[] = {
		{BRect(10, 10, 29, 29), true},
		{BRect(40, 10, 59, 29), false},
		{BRect(70, 10, 89, 29), true},
		{BRect(100, 10, 119, 29), true},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << c.rect);
		BRect area = c.rect.InsetByCopy(-3, -3);
		QImage part = image.copy(int(area.left), int(area.top), area.IntegerWidth() + 1,
			area.IntegerHeight() + 1);
		BRect ink = InkBounds(part, kWhite).OffsetByCopy(area.left, area.top);
		EXPECT_TRUE(c.rect.Contains(ink)) << ink;
		EXPECT_GE(ink.Width(), c.rect.Width() - 1);
		int cx = int((c.rect.left + c.rect.right) / 2);
		int cy = int((c.rect.top + c.rect.bottom) / 2) + 2;
		EXPECT_EQ(PixelAt(image, cx, cy) != kWhite, c.centreInked);
	}
}
