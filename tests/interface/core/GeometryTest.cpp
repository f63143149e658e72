#include <InterfaceDefs.h>
#include <Message.h>
#include <MessageGeometry.h>
#include <Point.h>
#include <Rect.h>
#include <Screen.h>

#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

TEST(Rect, WidthIsRightMinusLeftWhilePixelsAreOneMore)
{
	BRect rect(10, 20, 19, 24);
	EXPECT_EQ(rect.Width(), 9);
	EXPECT_EQ(rect.Height(), 4);
	EXPECT_EQ(rect.IntegerWidth(), 9);
	EXPECT_EQ(rect.IntegerHeight(), 4);
	EXPECT_EQ(BRect(0, 0, 2.25f, 0).IntegerWidth(), 3);	// partial pixels count whole
	EXPECT_TRUE(BRect(5, 5, 5, 5).IsValid());				// one pixel
	EXPECT_FALSE(BRect().IsValid());
	EXPECT_FALSE(BRect(0, 0, -1, 10).IsValid());
}

TEST(Rect, EdgesAreInclusiveForContainment)
{
	BRect rect(0, 0, 9, 9);
	struct Case {
		BPoint point;
		bool inside;
	} cases[] = {
		{{0, 0}, true}, {{9, 9}, true}, {{9, 0}, true}, {{4.5f, 4.5f}, true},
		{{9.01f, 5}, false}, {{-0.01f, 5}, false}, {{5, 10}, false},
	};
	for (const Case& c : cases)
		EXPECT_EQ(rect.Contains(c.point), c.inside) << c.point;
	EXPECT_TRUE(rect.Contains(BRect(0, 0, 9, 9)));
	EXPECT_FALSE(rect.Contains(BRect(0, 0, 10, 9)));
}

TEST(Rect, IntersectionAndUnionKeepInclusiveEdges)
{
	BRect a(0, 0, 9, 9);
	BRect touching(9, 9, 20, 20);	// shares the corner pixel
	BRect apart(10, 0, 20, 9);
	EXPECT_TRUE(a.Intersects(touching));
	EXPECT_EQ(a & touching, BRect(9, 9, 9, 9));
	EXPECT_FALSE(a.Intersects(apart));
	EXPECT_FALSE((a & apart).IsValid());
	EXPECT_EQ(a | apart, BRect(0, 0, 20, 9));
	// An invalid operand adds nothing to a union.
	EXPECT_EQ(BRect() | a, a);
	EXPECT_EQ(a | BRect(), a);
	EXPECT_FALSE(BRect().Intersects(BRect()));
}

TEST(Rect, MovingAndInsettingKeepTheSize)
{
	BRect rect(10, 10, 19, 14);
	rect.OffsetTo(100, 200);
	EXPECT_EQ(rect, BRect(100, 200, 109, 204));
	rect.OffsetBy(-100, -200);
	EXPECT_EQ(rect, BRect(0, 0, 9, 4));
	rect.InsetBy(2, 1);
	EXPECT_EQ(rect, BRect(2, 1, 7, 3));
	rect.InsetBy(-2, -1);
	EXPECT_EQ(rect, BRect(0, 0, 9, 4));
	EXPECT_EQ(rect.LeftTop(), BPoint(0, 0));
	EXPECT_EQ(rect.RightBottom(), BPoint(9, 4));
	EXPECT_EQ(BRect(BPoint(3, 4), 10, 5), BRect(3, 4, 13, 9));
}

TEST(Colors, SystemColourSelectorsOneAndTenAreThePanelColours)
{
	EXPECT_EQ(int(B_PANEL_BACKGROUND_COLOR), 1);
	EXPECT_EQ(int(B_PANEL_TEXT_COLOR), 10);
	EXPECT_EQ(ui_color(B_PANEL_BACKGROUND_COLOR), make_color(216, 216, 216));
	EXPECT_EQ(ui_color(B_PANEL_TEXT_COLOR), make_color(0, 0, 0));
	EXPECT_EQ(ui_color(B_DOCUMENT_BACKGROUND_COLOR), make_color(255, 255, 255));
	// Unknown selectors fall back to opaque black rather than garbage.
	EXPECT_EQ(ui_color(color_which(9999)), make_color(0, 0, 0, 255));
}

TEST(Colors, TransparentMagicIndexIsTheLastPaletteEntry)
{
	EXPECT_EQ(B_TRANSPARENT_MAGIC_CMAP8, 0xff);
	EXPECT_EQ(system_colors()[B_TRANSPARENT_MAGIC_CMAP8], B_TRANSPARENT_COLOR);
	// Mapping a colour back never lands on the transparent entry.
	EXPECT_NE(index_for_color(B_TRANSPARENT_COLOR), B_TRANSPARENT_MAGIC_CMAP8);
	EXPECT_EQ(system_colors()[index_for_color(make_color(255, 255, 255))],
		make_color(255, 255, 255));
}

TEST(Colors, TintsRunFromWhiteThroughTheColourToBlack)
{
	rgb_color grey = make_color(100, 100, 100);
	EXPECT_EQ(tint_color(grey, B_NO_TINT), grey);
	EXPECT_EQ(tint_color(grey, B_LIGHTEN_MAX_TINT), make_color(255, 255, 255));
	EXPECT_EQ(tint_color(grey, B_DARKEN_MAX_TINT), make_color(0, 0, 0));
	EXPECT_LT(tint_color(grey, B_DARKEN_1_TINT).red, 100);
	EXPECT_GT(tint_color(grey, B_LIGHTEN_1_TINT).red, 100);
}

TEST(Constants, ScrollBarSizesAndResizingModesMatchThePlatform)
{
	EXPECT_EQ(B_V_SCROLL_BAR_WIDTH, 14.0f);
	EXPECT_EQ(B_H_SCROLL_BAR_HEIGHT, 14.0f);
	EXPECT_EQ(uint32(B_FOLLOW_ALL), uint32(B_FOLLOW_ALL_SIDES));
	EXPECT_EQ(uint32(B_FOLLOW_ALL_SIDES), uint32(B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP_BOTTOM));
	EXPECT_EQ(int(B_ENTER), 10);
	EXPECT_EQ(int(B_DELETE), 127);
	EXPECT_EQ(int(B_PRIMARY_MOUSE_BUTTON), 1);
	EXPECT_EQ(int(B_SECONDARY_MOUSE_BUTTON), 2);
	EXPECT_EQ(int(B_TERTIARY_MOUSE_BUTTON), 4);
}

TEST(MessageGeometry, PointsAndRectsSurviveAMessageAndItsFlattening)
{
	BMessage message(B_MOUSE_DOWN);
	ASSERT_EQ(AddPoint(&message, "where", BPoint(12.5f, -3)), B_OK);
	ASSERT_EQ(AddRect(&message, "frame", BRect(1, 2, 3, 4)), B_OK);
	ASSERT_EQ(AddPoint(&message, "where", BPoint(7, 8)), B_OK);

	ssize_t size = message.FlattenedSize();
	std::vector<char> buffer(static_cast<size_t>(size));
	ASSERT_EQ(message.Flatten(buffer.data(), size), B_OK);
	BMessage copy;
	ASSERT_EQ(copy.Unflatten(buffer.data(), size), B_OK);

	BPoint point;
	BRect rect;
	ASSERT_EQ(FindPoint(&copy, "where", &point), B_OK);
	EXPECT_EQ(point, BPoint(12.5f, -3));
	ASSERT_EQ(FindPoint(&copy, "where", 1, &point), B_OK);
	EXPECT_EQ(point, BPoint(7, 8));
	ASSERT_EQ(FindRect(&copy, "frame", &rect), B_OK);
	EXPECT_EQ(rect, BRect(1, 2, 3, 4));
	EXPECT_NE(FindPoint(&copy, "frame", &point), B_OK);	// a rect is no point
	EXPECT_NE(FindRect(&copy, "missing", &rect), B_OK);
}

TEST(MessageGeometry, WrongSizedPointDataIsRefusedNotRead)
{
	// The message may refuse the short item itself; if it keeps it, finding
	// it as a point must fail rather than read past it.
	BMessage message;
	float one = 1;
	bool kept = message.AddData("where", B_POINT_TYPE, &one, sizeof(one)) == B_OK;
	BPoint point(5, 5);
	status_t status = FindPoint(&message, "where", &point);
	EXPECT_NE(status, B_OK);
	if (kept) {
		EXPECT_EQ(status, B_BAD_DATA);
	}
	EXPECT_EQ(point, BPoint(5, 5));
}

TEST(Screen, PaletteRoundTripsAndTransparencyMapsToTheMagicIndex)
{
	BScreen screen;
	EXPECT_TRUE(screen.Frame().IsValid());
	for (int index = 0; index < 255; index++) {
		rgb_color color = screen.ColorForIndex(uint8(index));
		EXPECT_EQ(screen.ColorForIndex(screen.IndexForColor(color)), color) << index;
	}
	EXPECT_EQ(screen.IndexForColor(make_color(1, 2, 3, 0)), B_TRANSPARENT_MAGIC_CMAP8);
}
