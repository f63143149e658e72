// A view and its scroll bars stay in step: the view's scrolling moves the
// bar, and the wheel over the view scrolls it through the bar.
#include <AppDefs.h>
#include <Message.h>
#include <MessageGeometry.h>
#include <ScrollBar.h>
#include <View.h>
#include <Window.h>

#include "WindowTestSupport.h"

#include <gtest/gtest.h>

namespace {

class ScrollTarget : public testing::Test {
protected:
	void SetUp() override
	{
		fWindow = test::MakeWindow(BRect(0, 0, 199, 99));
		fView = new BView(BRect(0, 0, 184, 99), "content", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
		fBar = new BScrollBar(BRect(185, 0, 199, 99), "bar", fView, 0, 500, B_VERTICAL);
		fWindow->AddChild(fView);
		fWindow->AddChild(fBar);
	}

	test::WindowPtr fWindow;
	BView* fView;
	BScrollBar* fBar;
};

}	// namespace

TEST_F(ScrollTarget, ScrollingTheViewMovesItsBar)
{
	EXPECT_EQ(fView->ScrollBar(B_VERTICAL), fBar);
	EXPECT_EQ(fView->ScrollBar(B_HORIZONTAL), nullptr);
	fView->ScrollTo(0, 40);
	EXPECT_EQ(fBar->Value(), 40);
	EXPECT_EQ(fView->Bounds().top, 40);
	// Past the bar's range the bar clamps and brings the view back with it.
	fView->ScrollTo(0, 900);
	EXPECT_EQ(fBar->Value(), 500);
	EXPECT_EQ(fView->Bounds().top, 500);
}

TEST_F(ScrollTarget, MovingTheBarScrollsTheView)
{
	fBar->SetValue(120);
	EXPECT_EQ(fView->Bounds().top, 120);
}

TEST_F(ScrollTarget, WheelOverTheViewScrollsItDownThroughTheBar)
{
	fWindow->Show();
	BMessage wheel(B_MOUSE_WHEEL_CHANGED);
	wheel.AddFloat("be:wheel_delta_y", 2);
	(void)AddPoint(&wheel, "where", BPoint(50, 50));
	ASSERT_EQ(fWindow->PostMessage(&wheel), B_OK);
	test::Sync(fWindow.get());
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_GT(fView->Bounds().top, 0);
	EXPECT_EQ(fView->Bounds().top, fBar->Value());
	fWindow->Unlock();
}

TEST_F(ScrollTarget, WheelOverAViewWithoutBarsGoesToItsParent)
{
	auto* inner = new BView(BRect(10, 10, 49, 49), "inner", B_FOLLOW_NONE, 0);
	fView->AddChild(inner);
	fWindow->Show();
	BMessage wheel(B_MOUSE_WHEEL_CHANGED);
	wheel.AddFloat("be:wheel_delta_y", 1);
	(void)AddPoint(&wheel, "where", BPoint(20, 20));
	ASSERT_EQ(fWindow->PostMessage(&wheel), B_OK);
	test::Sync(fWindow.get());
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_GT(fView->Bounds().top, 0);
	fWindow->Unlock();
}
