// A view and its scroll bars stay in step: the view's scrolling moves the
// bar, and the wheel over the view scrolls it through the bar.
#include <testsupport/WindowCloser.h>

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

	testsupport::WindowPtr fWindow;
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

TEST(ScrollTargetLifetime, EitherOfViewAndBarMayGoFirst)
{
	// The parent deletes its children in order: here the target first.
	auto* parent = new BView(BRect(0, 0, 99, 99), "parent", B_FOLLOW_NONE, 0);
	auto* target = new BView(BRect(0, 0, 84, 99), "target", B_FOLLOW_NONE, 0);
	auto* bar = new BScrollBar(BRect(85, 0, 99, 99), "bar", target, 0, 100, B_VERTICAL);
	parent->AddChild(target);
	parent->AddChild(bar);
	delete parent;

	// The bar first: the view forgets it.
	BView view(BRect(0, 0, 84, 99), "view", B_FOLLOW_NONE, 0);
	auto* lone = new BScrollBar(BRect(85, 0, 99, 99), "lone", &view, 0, 100, B_VERTICAL);
	delete lone;
	EXPECT_EQ(view.ScrollBar(B_VERTICAL), nullptr);
	view.ScrollTo(0, 10);
	EXPECT_EQ(view.Bounds().top, 10);
}
