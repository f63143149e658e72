// Scroll views and scroll bars: where the target and the bars go, values
// and scrolling in both directions, the wheel, and a list keeping its bar's
// range current.
#include "ListsTestItems.h"
#include "ListsTestSupport.h"

#include <testsupport/WindowCloser.h>

#include <ListView.h>
#include <ScrollBar.h>
#include <ScrollView.h>

#include <memory>
#include <vector>

using namespace liststest;

namespace {

TEST(ScrollViewLayoutTest, TargetSitsInsideTheBorderWithTheBarsBesideAndBelow)
{
	struct Case {
		border_style border;
		float size;
		bool horizontal;
		bool vertical;
	};
	const Case cases[] = {
		{B_FANCY_BORDER, 2, false, true},
		{B_FANCY_BORDER, 2, true, true},
		{B_PLAIN_BORDER, 1, true, false},
		{B_NO_BORDER, 0, false, true},
		{B_NO_BORDER, 0, false, false},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << "border " << c.border << " h " << c.horizontal
			<< " v " << c.vertical);
		auto* target = new BView(BRect(5, 5, 186, 165), "target", B_FOLLOW_ALL_SIDES,
			B_WILL_DRAW);
		BScrollView scroller("Scroller", target, B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM, 0,
			c.horizontal, c.vertical, c.border);
		float s = c.size;
		float w = B_V_SCROLL_BAR_WIDTH;
		float h = B_H_SCROLL_BAR_HEIGHT;
		EXPECT_EQ(scroller.Frame(), BRect(5 - s, 5 - s, 186 + s + (c.vertical ? w : 0),
			165 + s + (c.horizontal ? h : 0)));
		EXPECT_EQ(target->Parent(), &scroller);
		EXPECT_EQ(target->Frame(), BRect(s, s, s + 181, s + 160));
		EXPECT_EQ(scroller.Target(), target);
		BScrollBar* vertical = scroller.ScrollBar(B_VERTICAL);
		BScrollBar* horizontal = scroller.ScrollBar(B_HORIZONTAL);
		ASSERT_EQ(vertical != nullptr, c.vertical);
		ASSERT_EQ(horizontal != nullptr, c.horizontal);
		if (vertical != nullptr) {
			EXPECT_EQ(vertical->Frame(), BRect(s + 182, s, s + 181 + w, s + 160));
			EXPECT_EQ(vertical->Target(), target);
			EXPECT_EQ(target->ScrollBar(B_VERTICAL), vertical);
			EXPECT_EQ(vertical->Orientation(), B_VERTICAL);
		}
		if (horizontal != nullptr) {
			EXPECT_EQ(horizontal->Frame(), BRect(s, s + 161, s + 181, s + 160 + h));
			EXPECT_EQ(target->ScrollBar(B_HORIZONTAL), horizontal);
		}
	}
}


TEST(ScrollViewLayoutTest, ChangingTheBorderKeepsTheOuterFrame)
{
	auto* target = new BView(BRect(0, 0, 99, 99), "target", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	BScrollView scroller("Scroller", target, B_FOLLOW_NONE, 0, false, true, B_FANCY_BORDER);
	BRect outer = scroller.Frame();
	scroller.SetBorder(B_NO_BORDER);
	EXPECT_EQ(scroller.Frame(), outer);
	EXPECT_EQ(target->Frame(), BRect(0, 0, 103, 103));
	EXPECT_EQ(scroller.ScrollBar(B_VERTICAL)->Frame().left, 104);
}


TEST(ScrollBarTest, ValueIsClampedToTheRangeAndMovesWithIt)
{
	BScrollBar bar(BRect(0, 0, 13, 99), "bar", nullptr, 0, 100, B_VERTICAL);
	bar.SetValue(40);
	EXPECT_EQ(bar.Value(), 40);
	bar.SetValue(1000);
	EXPECT_EQ(bar.Value(), 100);
	bar.SetValue(-5);
	EXPECT_EQ(bar.Value(), 0);
	bar.SetValue(80);
	bar.SetRange(0, 50);
	EXPECT_EQ(bar.Value(), 50);
	float min, max;
	bar.GetRange(&min, &max);
	EXPECT_EQ(min, 0);
	EXPECT_EQ(max, 50);
	bar.SetProportion(3);
	EXPECT_EQ(bar.Proportion(), 1);
}


// A list of 100 items of 20 in a scroll view with a vertical bar: 2000 units
// high, 160 visible.
class ScrollingListTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		for (int i = 0; i < 100; i++) {
			items.push_back(std::make_unique<ColorItem>(make_color(uint8(i), uint8(2 * i), 50)));
		}
		window = MakeWindow(BRect(100, 100, 399, 299));
		// The flags the browser gives its tree: no frame events asked for.
		list = new BListView(BRect(10, 10, 189, 169), "list", B_SINGLE_SELECTION_LIST,
			B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
		scroller = new BScrollView("Scroller", list, B_FOLLOW_ALL_SIDES, 0, false, true);
		window->AddChild(scroller);
		for (auto& item : items)
			list->AddItem(item.get());
		window->Show();
		messenger = BMessenger(window.get());
		bar = scroller->ScrollBar(B_VERTICAL);
	}

	float Top()
	{
		window->Lock();
		float top = list->Bounds().top;
		window->Unlock();
		return top;
	}

	float Value()
	{
		window->Lock();
		float value = bar->Value();
		window->Unlock();
		return value;
	}

	std::vector<std::unique_ptr<ColorItem>> items;
	testsupport::WindowPtr window;
	BListView* list = nullptr;
	BScrollView* scroller = nullptr;
	BScrollBar* bar = nullptr;
	BMessenger messenger;
};


TEST_F(ScrollingListTest, TheListSetsItsBarsRangeProportionAndSteps)
{
	window->Lock();
	float min, max, small, large;
	bar->GetRange(&min, &max);
	bar->GetSteps(&small, &large);
	EXPECT_EQ(min, 0);
	EXPECT_EQ(max, 2000 - 160);
	EXPECT_FLOAT_EQ(bar->Proportion(), 160.0f / 2000.0f);
	EXPECT_EQ(small, 20);
	EXPECT_GT(large, small);

	list->RemoveItems(50, 50);
	bar->GetRange(&min, &max);
	EXPECT_EQ(max, 1000 - 160);
	window->Unlock();
}


TEST_F(ScrollingListTest, BarValueScrollsTheListAndListScrollingMovesTheBar)
{
	window->Lock();
	bar->SetValue(300);
	EXPECT_EQ(list->Bounds().top, 300);
	EXPECT_EQ(list->IndexOf(BPoint(5, 300)), 15);
	list->ScrollTo(BPoint(0, 120));
	EXPECT_EQ(bar->Value(), 120);
	list->ScrollTo(list->CountItems() - 1);
	EXPECT_EQ(list->Bounds().bottom, 1999);
	EXPECT_EQ(bar->Value(), 1840);
	window->Unlock();

	QImage image = platform::WindowBuffer(window.get());
	window->Lock();
	BPoint lastItem = list->ConvertToWindow(BPoint(5, 1990));
	window->Unlock();
	EXPECT_EQ(PixelAt(image, lastItem.x, lastItem.y), items[99]->color)
		<< "the scrolled list shows its last item at the bottom";
}


TEST_F(ScrollingListTest, WheelOverTheListScrollsItThroughItsBar)
{
	window->Lock();
	BPoint over = list->ConvertToWindow(BPoint(50, 50));
	window->Unlock();
	PostWheel(messenger, over, 1);
	Sync(messenger);
	float afterOne = Top();
	EXPECT_GT(afterOne, 0);
	EXPECT_EQ(Value(), afterOne);
	PostWheel(messenger, over, -5);
	Sync(messenger);
	EXPECT_EQ(Top(), 0) << "scrolling stops at the top";
}


TEST_F(ScrollingListTest, ArrowAndPageClicksStepTheValue)
{
	window->Lock();
	BRect down = bar->ConvertToWindow(bar->ArrowFrame(false));
	BRect up = bar->ConvertToWindow(bar->ArrowFrame(true));
	BRect thumb = bar->ConvertToWindow(bar->ThumbFrame());
	float small, large;
	bar->GetSteps(&small, &large);
	window->Unlock();

	Click(messenger, BPoint((down.left + down.right) / 2, (down.top + down.bottom) / 2));
	Sync(messenger);
	EXPECT_EQ(Value(), small);
	EXPECT_EQ(Top(), small);

	// Below the thumb: a page down.
	Click(messenger, BPoint((thumb.left + thumb.right) / 2, down.top - 3));
	Sync(messenger);
	EXPECT_EQ(Value(), small + large);

	Click(messenger, BPoint((up.left + up.right) / 2, (up.top + up.bottom) / 2));
	Sync(messenger);
	EXPECT_EQ(Value(), large);
}


TEST_F(ScrollingListTest, DraggingTheThumbScrollsInProportion)
{
	window->Lock();
	BRect thumb = bar->ConvertToWindow(bar->ThumbFrame());
	BRect upArrow = bar->ConvertToWindow(bar->ArrowFrame(true));
	BRect downArrow = bar->ConvertToWindow(bar->ArrowFrame(false));
	window->Unlock();
	float room = (downArrow.top - upArrow.bottom - 1) - (thumb.Height() + 1);
	BPoint grab((thumb.left + thumb.right) / 2, thumb.top + 2);
	PostMouse(messenger, B_MOUSE_DOWN, grab);
	PostMouse(messenger, B_MOUSE_MOVED, BPoint(grab.x, grab.y + room / 2));
	PostMouse(messenger, B_MOUSE_UP, BPoint(grab.x, grab.y + room / 2));
	Sync(messenger);
	EXPECT_NEAR(Value(), 1840 / 2.0f, 1840 / room + 1);
	EXPECT_EQ(Top(), Value());

	PostMouse(messenger, B_MOUSE_DOWN, BPoint(grab.x, grab.y + room / 2));
	PostMouse(messenger, B_MOUSE_MOVED, BPoint(grab.x, grab.y + 5 * room));
	PostMouse(messenger, B_MOUSE_UP, BPoint(grab.x, grab.y + 5 * room));
	Sync(messenger);
	EXPECT_EQ(Value(), 1840) << "a drag past the end stops at the end";
}


TEST_F(ScrollingListTest, ResizingTheWindowResizesTheListAndItsRange)
{
	window->Lock();
	window->ResizeBy(0, 40);
	float min, max;
	bar->GetRange(&min, &max);
	EXPECT_EQ(list->Bounds().Height() + 1, 200);
	EXPECT_EQ(max, 2000 - 200);
	EXPECT_EQ(bar->Frame().bottom, list->Frame().bottom);
	window->Unlock();
}


TEST_F(ScrollingListTest, ScrolledToTheEndTheListFollowsWhenItShrinks)
{
	window->Lock();
	bar->SetValue(1840);
	list->RemoveItems(10, 90);
	EXPECT_EQ(list->Bounds().top, 40);
	EXPECT_EQ(bar->Value(), 40);
	list->MakeEmpty();
	EXPECT_EQ(list->Bounds().top, 0);
	window->Unlock();
}

}	// namespace
