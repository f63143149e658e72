// Input and window messages through a running window's thread.
#include <testsupport/Eventually.h>
#include <testsupport/WindowCloser.h>

#include <AppDefs.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <MessageGeometry.h>
#include <Messenger.h>
#include <OS.h>
#include <View.h>
#include <Window.h>
#include <WindowTesting.h>

#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Records the input it gets; read only after test::Sync.
class InputView : public BView {
public:
	InputView(BRect frame, const char* name, uint32 flags = B_WILL_DRAW)
		:
		BView(frame, name, B_FOLLOW_NONE, flags)
	{
	}

	void MouseDown(BPoint where) override
	{
		events.push_back("down");
		points.push_back(where);
		BMessage* current = Window()->CurrentMessage();
		clicks = current != nullptr ? current->GetInt32("clicks", 0) : -1;
	}
	void MouseUp(BPoint where) override
	{
		events.push_back("up");
		points.push_back(where);
	}
	void MouseMoved(BPoint where, uint32 transit, const BMessage*) override
	{
		events.push_back("moved " + std::to_string(transit));
		points.push_back(where);
	}
	void KeyDown(const char* bytes, int32 numBytes) override
	{
		events.push_back(std::string("key ") + std::string(bytes, size_t(numBytes)));
	}
	void Pulse() override { pulses++; }
	void FrameResized(float width, float height) override
	{
		events.push_back("resized " + std::to_string(int(width)) + "x"
			+ std::to_string(int(height)));
	}
	void MessageReceived(BMessage* message) override
	{
		if (message->what == B_MOUSE_WHEEL_CHANGED) {
			events.push_back("wheel");
			return;
		}
		BView::MessageReceived(message);
	}

	std::vector<std::string> events;
	std::vector<BPoint> points;
	int32 clicks = 0;
	std::atomic<int> pulses{0};
};


BMessage
Mouse(uint32 what, BPoint where, int32 buttons, int32 clicks = 1)
{
	BMessage message(what);
	(void)AddPoint(&message, "where", where);
	message.AddInt32("buttons", buttons);
	message.AddInt32("modifiers", 0);
	if (what == B_MOUSE_DOWN)
		message.AddInt32("clicks", clicks);
	return message;
}


class Dispatch : public testing::Test {
protected:
	void SetUp() override
	{
		fWindow = test::MakeWindow(BRect(100, 100, 299, 199));
		fLeft = new InputView(BRect(0, 0, 99, 99), "left");
		fRight = new InputView(BRect(100, 0, 199, 99), "right");
		fInner = new InputView(BRect(10, 10, 29, 29), "inner");
		fRight->AddChild(fInner);
		fWindow->AddChild(fLeft);
		fWindow->AddChild(fRight);
		fWindow->Show();
	}

	void Post(BMessage message) { ASSERT_EQ(fWindow->PostMessage(&message), B_OK); }

	testsupport::WindowPtr fWindow;
	InputView* fLeft;
	InputView* fRight;
	InputView* fInner;
};

}	// namespace

TEST_F(Dispatch, MouseDownReachesTheDeepestViewInItsOwnCoordinates)
{
	Post(Mouse(B_MOUSE_DOWN, BPoint(115, 17), B_PRIMARY_MOUSE_BUTTON, 2));
	test::Sync(fWindow.get());
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_TRUE(fLeft->events.empty());
	EXPECT_TRUE(fRight->events.empty());
	ASSERT_EQ(fInner->events, std::vector<std::string>{"down"});
	EXPECT_EQ(fInner->points[0], BPoint(5, 7));
	EXPECT_EQ(fInner->clicks, 2);
	fWindow->Unlock();
}

TEST_F(Dispatch, ThePressedViewGetsTheMovesAndTheUpWhileTheButtonIsHeld)
{
	Post(Mouse(B_MOUSE_DOWN, BPoint(50, 50), B_PRIMARY_MOUSE_BUTTON));
	Post(Mouse(B_MOUSE_MOVED, BPoint(150, 50), B_PRIMARY_MOUSE_BUTTON));
	Post(Mouse(B_MOUSE_UP, BPoint(160, 60), 0));
	test::Sync(fWindow.get());
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(fLeft->events, (std::vector<std::string>{"down",
		"moved " + std::to_string(B_OUTSIDE_VIEW), "up"}));
	EXPECT_EQ(fLeft->points[1], BPoint(150, 50));	// outside, still its coordinates
	EXPECT_EQ(fLeft->points[2], BPoint(160, 60));
	EXPECT_TRUE(fRight->events.empty());
	fWindow->Unlock();
}

TEST_F(Dispatch, MovesWithoutButtonsTellEnteringAndExiting)
{
	Post(Mouse(B_MOUSE_MOVED, BPoint(50, 50), 0));
	Post(Mouse(B_MOUSE_MOVED, BPoint(60, 50), 0));
	Post(Mouse(B_MOUSE_MOVED, BPoint(150, 80), 0));
	test::Sync(fWindow.get());
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(fLeft->events, (std::vector<std::string>{
		"moved " + std::to_string(B_ENTERED_VIEW), "moved " + std::to_string(B_INSIDE_VIEW),
		"moved " + std::to_string(B_EXITED_VIEW)}));
	EXPECT_EQ(fRight->events, std::vector<std::string>{
		"moved " + std::to_string(B_ENTERED_VIEW)});
	EXPECT_EQ(fWindow->LastMouseMovedView(), fRight);
	BPoint where;
	uint32 buttons = 7;
	fRight->GetMouse(&where, &buttons);
	EXPECT_EQ(where, BPoint(50, 80));
	EXPECT_EQ(buttons, 0u);
	fWindow->Unlock();
}

TEST_F(Dispatch, KeysGoToTheFocusViewOnly)
{
	BMessage key(B_KEY_DOWN);
	key.AddString("bytes", "a");
	key.AddInt32("key", 0x3c);
	key.AddInt32("modifiers", 0);
	key.AddInt32("raw_char", 'a');
	Post(key);	// no focus yet: dropped
	test::Sync(fWindow.get());
	ASSERT_TRUE(fWindow->Lock());
	fInner->MakeFocus();
	EXPECT_EQ(fWindow->CurrentFocus(), fInner);
	EXPECT_TRUE(fInner->IsFocus());
	fWindow->Unlock();
	Post(key);
	test::Sync(fWindow.get());
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(fInner->events, std::vector<std::string>{"key a"});
	EXPECT_TRUE(fLeft->events.empty());
	fLeft->MakeFocus();
	EXPECT_FALSE(fInner->IsFocus());
	fWindow->Unlock();
}

TEST_F(Dispatch, EscapeClosesOnlyWindowsThatAskForIt)
{
	BMessage escape(B_KEY_DOWN);
	escape.AddString("bytes", "\x1b");
	ASSERT_TRUE(fWindow->Lock());
	fInner->MakeFocus();
	fWindow->Unlock();
	Post(escape);
	test::Sync(fWindow.get());
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(fInner->events, std::vector<std::string>{"key \x1b"});
	fWindow->SetFlags(fWindow->Flags() | B_CLOSE_ON_ESCAPE);
	fWindow->Unlock();
	BMessenger messenger(fWindow.get());
	thread_id thread = fWindow->Thread();
	BWindow* window = fWindow.release();	// it deletes itself now
	ASSERT_EQ(window->PostMessage(&escape), B_OK);
	status_t exitValue;
	EXPECT_EQ(wait_for_thread(thread, &exitValue), B_OK);
	EXPECT_FALSE(messenger.IsValid());
}

TEST_F(Dispatch, ActivatingAnUnseenWindowTellsItAndItsViews)
{
	class ActiveView : public BView {
	public:
		ActiveView() : BView(BRect(0, 0, 1, 1), "active", B_FOLLOW_NONE, 0) {}
		void WindowActivated(bool active) override { seen.push_back(active); }
		std::vector<bool> seen;
	};
	auto* view = new ActiveView;
	ASSERT_TRUE(fWindow->Lock());
	fLeft->AddChild(view);
	EXPECT_FALSE(fWindow->IsActive());
	fWindow->Unlock();
	fWindow->Activate();
	test::Sync(fWindow.get());
	fWindow->Activate(false);
	test::Sync(fWindow.get());
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_FALSE(fWindow->IsActive());
	EXPECT_EQ(view->seen, (std::vector<bool>{true, false}));
	EXPECT_EQ(view->Looper(), fWindow.get());
	fWindow->Unlock();
}

TEST_F(Dispatch, FocusIsDroppedWhenTheFocusViewLeaves)
{
	ASSERT_TRUE(fWindow->Lock());
	fInner->MakeFocus();
	fRight->RemoveChild(fInner);
	EXPECT_EQ(fWindow->CurrentFocus(), nullptr);
	delete fInner;
	fWindow->Unlock();
	BMessage key(B_KEY_DOWN);
	key.AddString("bytes", "x");
	Post(key);
	test::Sync(fWindow.get());
}

TEST_F(Dispatch, WheelGoesToTheViewUnderThePointer)
{
	BMessage wheel(B_MOUSE_WHEEL_CHANGED);
	wheel.AddFloat("be:wheel_delta_y", 1);
	(void)AddPoint(&wheel, "where", BPoint(20, 20));
	Post(wheel);
	test::Sync(fWindow.get());
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(fLeft->events, std::vector<std::string>{"wheel"});
	fWindow->Unlock();
}

TEST_F(Dispatch, ResizeMessageAppliesModesAndDrawsAtTheNewSize)
{
	ASSERT_TRUE(fWindow->Lock());
	fLeft->SetResizingMode(B_FOLLOW_TOP_BOTTOM | B_FOLLOW_LEFT);
	fLeft->SetFlags(fLeft->Flags() | B_FRAME_EVENTS);
	fWindow->Unlock();
	BMessage resized(B_WINDOW_RESIZED);
	resized.AddFloat("width", 249);
	resized.AddFloat("height", 149);
	Post(resized);
	test::Sync(fWindow.get());
	QImage image = platform::WindowBuffer(fWindow.get());
	EXPECT_EQ(image.width(), 250);
	EXPECT_EQ(image.height(), 150);
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(fWindow->Frame(), BRect(100, 100, 349, 249));
	EXPECT_EQ(fLeft->Frame(), BRect(0, 0, 99, 149));
	EXPECT_EQ(fLeft->events, std::vector<std::string>{"resized 99x149"});
	fWindow->Unlock();
}

TEST_F(Dispatch, PulseReachesOnlyViewsThatAskForIt)
{
	auto* pulsing = new InputView(BRect(0, 0, 5, 5), "pulsing", B_PULSE_NEEDED);
	ASSERT_TRUE(fWindow->Lock());
	fWindow->SetPulseRate(10000);
	fLeft->AddChild(pulsing);
	fWindow->Unlock();
	EXPECT_EVENTUALLY(pulsing->pulses.load() >= 3);
	EXPECT_EQ(fLeft->pulses.load(), 0);
}

namespace {

// On its first pulse removes and deletes its victim, then itself.
class ReaperView : public BView {
public:
	ReaperView(BView* victim, std::atomic<int>* reaped)
		:
		BView(BRect(0, 0, 5, 5), "reaper", B_FOLLOW_NONE, B_PULSE_NEEDED),
		fVictim(victim),
		fReaped(reaped)
	{
	}

	void Pulse() override
	{
		fVictim->RemoveSelf();
		delete fVictim;
		RemoveSelf();
		fReaped->fetch_add(1);
		delete this;
	}

private:
	BView* fVictim;
	std::atomic<int>* fReaped;
};

}	// namespace

TEST_F(Dispatch, PulseHookDeletingViewsLeavesTheRoundSafe)
{
	std::atomic<int> reaped{0};
	auto* victim = new InputView(BRect(10, 10, 15, 15), "victim", B_PULSE_NEEDED);
	auto* reaper = new ReaperView(victim, &reaped);
	auto* survivor = new InputView(BRect(20, 20, 25, 25), "survivor", B_PULSE_NEEDED);
	ASSERT_TRUE(fWindow->Lock());
	fWindow->SetPulseRate(10000);
	fLeft->AddChild(reaper);	// pulsed before the victim
	fLeft->AddChild(victim);
	fLeft->AddChild(survivor);
	fWindow->Unlock();
	EXPECT_EVENTUALLY(survivor->pulses.load() >= 3);
	EXPECT_EQ(reaped.load(), 1);
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(fWindow->FindView("victim"), nullptr);
	EXPECT_EQ(fWindow->FindView("reaper"), nullptr);
	fWindow->Unlock();
}

TEST_F(Dispatch, InvalidatingFromAnotherThreadRedrawsWithoutAnyMessage)
{
	auto* painter = new test::PaintView(BRect(0, 0, 9, 9), [](BView* view, BRect) {
		view->SetHighColor(0, 0, 255);
		view->FillRect(view->Bounds());
	});
	ASSERT_TRUE(fWindow->Lock());
	fLeft->AddChild(painter);
	fWindow->Unlock();
	test::Sync(fWindow.get());
	int64 before = platform::DrawCount(fWindow.get());
	ASSERT_TRUE(fWindow->Lock());
	painter->Invalidate();
	fWindow->Unlock();
	// The window's own thread draws: no test-side drawing call.
	EXPECT_EVENTUALLY(platform::DrawCount(fWindow.get()) > before);
}

TEST_F(Dispatch, ViewInvalidatingItselfInDrawIsDrawnAgain)
{
	std::atomic<int> frames{0};
	auto* animated = new test::PaintView(BRect(0, 0, 9, 9), [&](BView* view, BRect) {
		if (frames.fetch_add(1) < 5)
			view->Invalidate();
	});
	ASSERT_TRUE(fWindow->Lock());
	fLeft->AddChild(animated);
	fWindow->Unlock();
	EXPECT_EVENTUALLY(frames.load() >= 6);
	EXPECT_EQ(frames.load(), 6);
}

TEST_F(Dispatch, QuitRequestedClosesTheWindowAndItsMessengerGoesInvalid)
{
	BMessenger messenger(fWindow.get());
	ASSERT_TRUE(messenger.IsValid());
	thread_id thread = fWindow->Thread();
	(void)fWindow.release();	// it deletes itself now
	ASSERT_EQ(messenger.SendMessage(B_QUIT_REQUESTED), B_OK);
	// The window's thread ends once the window is gone.
	status_t exitValue;
	EXPECT_EQ(wait_for_thread(thread, &exitValue), B_OK);
	EXPECT_FALSE(messenger.IsValid());
}
