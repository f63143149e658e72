// The view tree: attaching, hiding, resizing modes and coordinates.
#include <testsupport/WindowCloser.h>

#include <View.h>
#include <Window.h>

#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records its hooks, in order, into a shared log.
class LogView : public BView {
public:
	LogView(const char* name, std::vector<std::string>* log, BRect frame = BRect(0, 0, 9, 9),
		uint32 mode = B_FOLLOW_NONE, uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS)
		:
		BView(frame, name, mode, flags),
		fLog(log)
	{
	}
	~LogView() override { Add("deleted"); }

	void AttachedToWindow() override
	{
		Add(Window() != nullptr ? "attached" : "attached without window");
	}
	void AllAttached() override { Add("all attached"); }
	void DetachedFromWindow() override { Add("detached"); }
	void AllDetached() override { Add("all detached"); }
	void FrameResized(float width, float height) override
	{
		Add("resized " + std::to_string(int(width)) + "x" + std::to_string(int(height)));
	}

private:
	void Add(const std::string& what) { fLog->push_back(std::string(Name()) + " " + what); }

	std::vector<std::string>* fLog;
};

}	// namespace

TEST(ViewTree, AttachingCallsAttachedTopDownThenAllAttachedBottomUp)
{
	std::vector<std::string> log;
	auto* parent = new LogView("parent", &log);
	auto* child = new LogView("child", &log);
	auto* grandchild = new LogView("grandchild", &log);
	child->AddChild(grandchild);
	parent->AddChild(child);
	EXPECT_TRUE(log.empty());	// no window yet: no hooks

	testsupport::WindowPtr window = test::MakeWindow();
	window->AddChild(parent);
	EXPECT_EQ(log, (std::vector<std::string>{"parent attached", "child attached",
		"grandchild attached", "grandchild all attached", "child all attached",
		"parent all attached"}));
	EXPECT_EQ(grandchild->Window(), window.get());
	EXPECT_EQ(parent->Parent(), nullptr);	// the window's own top view stays hidden
	EXPECT_EQ(child->Parent(), parent);
	EXPECT_EQ(window->FindView("grandchild"), grandchild);
	EXPECT_EQ(window->ChildAt(0), parent);
	EXPECT_EQ(window->CountChildren(), 1);

	log.clear();
	ASSERT_TRUE(window->RemoveChild(parent));
	EXPECT_EQ(log, (std::vector<std::string>{"parent detached", "child detached",
		"grandchild detached", "grandchild all detached", "child all detached",
		"parent all detached"}));
	EXPECT_EQ(grandchild->Window(), nullptr);
	log.clear();
	delete parent;	// the parent deletes its children
	EXPECT_EQ(log, (std::vector<std::string>{"parent deleted", "child deleted",
		"grandchild deleted"}));
}

TEST(ViewTree, QuittingTheWindowDetachesAndDeletesItsViews)
{
	std::vector<std::string> log;
	testsupport::WindowPtr window = test::MakeWindow();
	auto* view = new LogView("view", &log);
	window->AddChild(view);
	log.clear();
	window.reset();
	EXPECT_EQ(log, (std::vector<std::string>{"view detached", "view all detached",
		"view deleted"}));
}

TEST(ViewTree, AddingAViewThatHasAParentIsRefused)
{
	auto* a = new BView(BRect(0, 0, 9, 9), "a", B_FOLLOW_NONE, 0);
	auto* b = new BView(BRect(0, 0, 9, 9), "b", B_FOLLOW_NONE, 0);
	auto* child = new BView(BRect(0, 0, 1, 1), "child", B_FOLLOW_NONE, 0);
	a->AddChild(child);
	b->AddChild(child);
	EXPECT_EQ(child->Parent(), a);
	EXPECT_EQ(b->CountChildren(), 0);
	EXPECT_TRUE(child->RemoveSelf());
	EXPECT_FALSE(child->RemoveSelf());
	b->AddChild(child);
	EXPECT_EQ(b->ChildAt(0), child);
	delete a;
	delete b;
}

TEST(ViewTree, HidingNestsAndAHiddenParentHidesItsChildren)
{
	BView parent(BRect(0, 0, 99, 99), "parent", B_FOLLOW_NONE, 0);
	auto* child = new BView(BRect(0, 0, 9, 9), "child", B_FOLLOW_NONE, 0);
	parent.AddChild(child);

	// Each step and whether the child is then hidden.
	struct Step {
		BView* view;
		bool hide;
		bool childHidden;
		bool parentHidden;
	} steps[] = {
		{child, true, true, false},
		{child, true, true, false},		// hidden twice
		{child, false, true, false},	// one Show is not enough
		{child, false, false, false},
		{child, false, false, false},	// an extra Show banks nothing...
		{child, true, true, false},		// ...so one Hide hides again
		{child, false, false, false},
		{&parent, true, true, true},	// the parent hides the child
		{child, true, true, true},
		{&parent, false, true, false},	// the child's own hide still holds
		{child, false, false, false},
	};
	int index = 0;
	for (const Step& step : steps) {
		if (step.hide)
			step.view->Hide();
		else
			step.view->Show();
		EXPECT_EQ(child->IsHidden(), step.childHidden) << "step " << index;
		EXPECT_EQ(parent.IsHidden(), step.parentHidden) << "step " << index;
		index++;
	}
	parent.Hide();
	EXPECT_FALSE(child->IsHidden(child->Parent()));	// looking from the parent
	parent.RemoveChild(child);
	delete child;
}

TEST(ViewTree, ResizingModesMoveTheEdgesTheyFollow)
{
	// The parent grows from 100 x 100 to 140 x 120 (+40, +20); the child
	// starts at (10, 10, 29, 29).
	struct Case {
		const char* name;
		uint32 mode;
		BRect frame;
	} cases[] = {
		{"none", B_FOLLOW_NONE, BRect(10, 10, 29, 29)},
		{"left top", B_FOLLOW_LEFT | B_FOLLOW_TOP, BRect(10, 10, 29, 29)},
		{"right", B_FOLLOW_RIGHT | B_FOLLOW_TOP, BRect(50, 10, 69, 29)},
		{"bottom", B_FOLLOW_LEFT | B_FOLLOW_BOTTOM, BRect(10, 30, 29, 49)},
		{"left right", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, BRect(10, 10, 69, 29)},
		{"top bottom", B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM, BRect(10, 10, 29, 49)},
		{"all sides", B_FOLLOW_ALL_SIDES, BRect(10, 10, 69, 49)},
		{"h centre", B_FOLLOW_H_CENTER | B_FOLLOW_TOP, BRect(30, 10, 49, 29)},
		{"v centre", B_FOLLOW_LEFT | B_FOLLOW_V_CENTER, BRect(10, 20, 29, 39)},
		{"right bottom", B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM, BRect(50, 30, 69, 49)},
	};
	for (const Case& c : cases) {
		std::vector<std::string> log;
		BView parent(BRect(0, 0, 99, 99), "parent", B_FOLLOW_NONE, 0);
		auto* child = new LogView("child", &log, BRect(10, 10, 29, 29), c.mode);
		parent.AddChild(child);
		parent.ResizeTo(139, 119);
		EXPECT_EQ(child->Frame(), c.frame) << c.name;
		bool sizeChanged = c.frame.Width() != 19 || c.frame.Height() != 19;
		EXPECT_EQ(!log.empty(), sizeChanged) << c.name;
		if (sizeChanged) {
			EXPECT_EQ(log.back(), "child resized " + std::to_string(int(c.frame.Width()))
				+ "x" + std::to_string(int(c.frame.Height()))) << c.name;
		}
		parent.RemoveChild(child);
		delete child;
	}
}

TEST(ViewTree, WindowResizeAppliesTheModesDownTheTree)
{
	testsupport::WindowPtr window = test::MakeWindow(BRect(0, 0, 199, 99));
	auto* main = new BView(window->Bounds(), "main", B_FOLLOW_ALL_SIDES, 0);
	auto* fixed = new BView(BRect(5, 5, 54, 94), "tree", B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM, 0);
	auto* stretch = new BView(BRect(60, 5, 194, 94), "results", B_FOLLOW_ALL_SIDES, 0);
	main->AddChild(fixed);
	main->AddChild(stretch);
	window->AddChild(main);
	window->ResizeTo(299, 149);
	EXPECT_EQ(window->Bounds(), BRect(0, 0, 299, 149));
	EXPECT_EQ(main->Frame(), BRect(0, 0, 299, 149));
	EXPECT_EQ(fixed->Frame(), BRect(5, 5, 54, 144));
	EXPECT_EQ(stretch->Frame(), BRect(60, 5, 294, 144));
}

TEST(ViewTree, CoordinatesConvertThroughParentsWindowAndScreen)
{
	testsupport::WindowPtr window = test::MakeWindow(BRect(100, 50, 399, 249));
	auto* parent = new BView(BRect(10, 20, 109, 119), "parent", B_FOLLOW_NONE, 0);
	auto* child = new BView(BRect(5, 5, 24, 24), "child", B_FOLLOW_NONE, 0);
	parent->AddChild(child);
	window->AddChild(parent);
	parent->ScrollTo(0, 3);

	BPoint inChild(1, 2);
	EXPECT_EQ(child->ConvertToParent(inChild), BPoint(6, 7));
	EXPECT_EQ(child->ConvertToWindow(inChild), BPoint(16, 24));
	EXPECT_EQ(child->ConvertToScreen(inChild), BPoint(116, 74));
	EXPECT_EQ(child->ConvertFromScreen(BPoint(116, 74)), inChild);
	EXPECT_EQ(child->ConvertFromParent(BPoint(6, 7)), inChild);
	EXPECT_EQ(child->ConvertToScreen(child->Bounds()), BRect(115, 72, 134, 91));
	EXPECT_EQ(window->ConvertToScreen(BPoint(0, 0)), BPoint(100, 50));
	EXPECT_EQ(window->FindView(BPoint(16, 24)), child);
	EXPECT_EQ(window->FindView(BPoint(12, 22)), parent);
	EXPECT_EQ(window->FindView(BPoint(250, 150)), nullptr);
	child->Hide();
	EXPECT_EQ(window->FindView(BPoint(16, 24)), parent);	// hidden views take no clicks
}

TEST(ViewTree, MovingAndResizingKeepBoundsAtTheScrollOrigin)
{
	BView view(BRect(10, 10, 59, 39), "view", B_FOLLOW_NONE, 0);
	view.MoveTo(20, 30);
	EXPECT_EQ(view.Frame(), BRect(20, 30, 69, 59));
	view.MoveBy(-5, 5);
	EXPECT_EQ(view.Frame(), BRect(15, 35, 64, 64));
	view.ResizeBy(10, -10);
	EXPECT_EQ(view.Frame(), BRect(15, 35, 74, 54));
	EXPECT_EQ(view.Bounds(), BRect(0, 0, 59, 19));
	view.ScrollBy(4, 2);
	EXPECT_EQ(view.Bounds(), BRect(4, 2, 63, 21));
	EXPECT_EQ(view.Frame(), BRect(15, 35, 74, 54));
	view.ResizeTo(-50, -50);	// never inverted beyond an empty rect
	EXPECT_GE(view.Frame().right, view.Frame().left - 1);
}

TEST(ViewTree, SizeLimitsBoundWindowResizes)
{
	testsupport::WindowPtr window = test::MakeWindow(BRect(0, 0, 199, 99));
	window->SetSizeLimits(100, 300, 50, 150);
	window->ResizeTo(1000, 10);
	EXPECT_EQ(window->Bounds(), BRect(0, 0, 300, 50));
	// Limits that exclude the current size resize the window at once.
	window->SetSizeLimits(10, 120, 10, 40);
	EXPECT_EQ(window->Bounds(), BRect(0, 0, 120, 40));
	float minWidth, maxWidth, minHeight, maxHeight;
	window->GetSizeLimits(&minWidth, &maxWidth, &minHeight, &maxHeight);
	EXPECT_EQ(maxWidth, 120);
	EXPECT_EQ(minHeight, 10);
}
