// The display server in this process, on Qt's offscreen platform: native
// windows follow the kit's windows, and Qt input turns into kit messages.
#include <testsupport/Eventually.h>
#include <testsupport/WindowCloser.h>

#include <AppDefs.h>
#include <DisplayServer.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <Messenger.h>
#include <NativeWindowQt.h>
#include <OS.h>
#include <View.h>
#include <Window.h>
#include <WindowPrivate.h>

#include <chrono>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace {

// The test's thread is the display's: it handles the display's events while
// it waits, up to the suite's deadline.
bool
WaitFor(const std::function<bool()>& condition)
{
	const bigtime_t timeout
		= std::chrono::duration_cast<std::chrono::microseconds>(testsupport::kPatience).count();
	return platform::ProcessDisplayEventsUntil(
		[](void* data) { return (*static_cast<const std::function<bool()>*>(data))(); },
		const_cast<std::function<bool()>*>(&condition), timeout);
}


platform::NativeWindow*
NativeFor(int64 id)
{
	for (QWindow* candidate : QGuiApplication::allWindows()) {
		auto* native = dynamic_cast<platform::NativeWindow*>(candidate);
		if (native != nullptr && native->Id() == id)
			return native;
	}
	return nullptr;
}


// Records input on the window's thread; the log is read under a mutex.
class InputView : public BView {
public:
	explicit InputView(BRect frame)
		:
		BView(frame, "input", B_FOLLOW_ALL_SIDES, B_WILL_DRAW)
	{
	}

	void Draw(BRect) override
	{
		SetHighColor(0, 128, 0);
		FillRect(Bounds());
	}

	void MouseDown(BPoint where) override
	{
		BMessage* message = Window()->CurrentMessage();
		Log("down " + std::to_string(int(where.x)) + "," + std::to_string(int(where.y))
			+ " buttons " + std::to_string(message->GetInt32("buttons", -1))
			+ " clicks " + std::to_string(message->GetInt32("clicks", -1)));
	}

	void KeyDown(const char* bytes, int32 numBytes) override
	{
		BMessage* message = Window()->CurrentMessage();
		std::string text;
		for (int32 i = 0; i < numBytes; i++)
			text += std::to_string(int(uint8(bytes[i]))) + " ";
		Log("key " + text + "modifiers "
			+ std::to_string(message->GetInt32("modifiers", -1) & B_SHIFT_KEY));
	}

	std::vector<std::string> Events()
	{
		std::lock_guard<std::mutex> lock(fLock);
		return fEvents;
	}

private:
	void Log(const std::string& event)
	{
		std::lock_guard<std::mutex> lock(fLock);
		fEvents.push_back(event);
	}

	std::mutex fLock;
	std::vector<std::string> fEvents;
};


class DisplayServer : public testing::Test {
protected:
	static void SetUpTestSuite()
	{
		platform::UseDisplayServer(platform::GuiMode::kOffscreenIfNoDisplay);
	}

	void SetUp() override
	{
		fWindow.reset(new BWindow(BRect(30, 40, 229, 139), "Display test", B_TITLED_WINDOW,
			0));
		fView = new InputView(fWindow->Bounds());
		fWindow->AddChild(fView);
		fWindow->Show();
		fId = platform::WindowId(fWindow.get());
		ASSERT_TRUE(WaitFor([this] { return NativeFor(fId) != nullptr; }));
		fNative = NativeFor(fId);
	}

	void TearDown() override
	{
		fWindow.reset();
		// The native window goes with it.
		EXPECT_TRUE(WaitFor([this] { return NativeFor(fId) == nullptr; }));
	}

	bool HasEvent(const std::string& event)
	{
		for (const std::string& seen : fView->Events()) {
			if (seen == event)
				return true;
		}
		return false;
	}

	void Press(QPointF where, Qt::MouseButton button, ulong timestamp)
	{
		QMouseEvent press(QEvent::MouseButtonPress, where, where, button, button,
			Qt::NoModifier);
		press.setTimestamp(timestamp);
		QCoreApplication::sendEvent(fNative, &press);
		QMouseEvent release(QEvent::MouseButtonRelease, where, where, button, Qt::NoButton,
			Qt::NoModifier);
		release.setTimestamp(timestamp + 1);
		QCoreApplication::sendEvent(fNative, &release);
	}

	testsupport::WindowPtr fWindow;
	int64 fId = 0;
	InputView* fView = nullptr;
	platform::NativeWindow* fNative = nullptr;
};

}	// namespace

TEST_F(DisplayServer, NativeWindowTakesTheContentFrameAndTitle)
{
	EXPECT_EQ(fNative->title().toStdString(), "Display test");
	EXPECT_EQ(fNative->geometry(), QRect(30, 40, 200, 100));
	EXPECT_TRUE(fNative->isVisible());
	ASSERT_TRUE(fWindow->Lock());
	fWindow->SetTitle("Renamed");
	fWindow->Unlock();
	EXPECT_TRUE(WaitFor([this] { return fNative->title() == "Renamed"; }));
}

TEST_F(DisplayServer, PresentedBufferShowsWhatTheViewsDrew)
{
	ASSERT_TRUE(WaitFor([this] {
		const QImage& buffer = fNative->Buffer();
		return !buffer.isNull() && buffer.pixelColor(100, 50) == QColor(0, 128, 0);
	}));
	EXPECT_EQ(fNative->Buffer().deviceIndependentSize(), QSizeF(200, 100));
}

TEST_F(DisplayServer, PressesBecomeMouseDownsWithButtonsAndCountedClicks)
{
	Press(QPointF(20, 30), Qt::LeftButton, 1000);
	Press(QPointF(21, 30), Qt::LeftButton, 1200);	// within the double-click time
	Press(QPointF(80, 60), Qt::RightButton, 5000);
	EXPECT_TRUE(WaitFor([this] { return fView->Events().size() >= 3; }));
	EXPECT_EQ(fView->Events(), (std::vector<std::string>{
		"down 20,30 buttons 1 clicks 1", "down 21,30 buttons 1 clicks 2",
		"down 80,60 buttons 2 clicks 1"}));
}

TEST_F(DisplayServer, KeysBecomeKeyDownsWithThePlatformBytes)
{
	ASSERT_TRUE(fWindow->Lock());
	fView->MakeFocus();
	fWindow->Unlock();
	QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
	QCoreApplication::sendEvent(fNative, &enter);
	QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, "A");
	QCoreApplication::sendEvent(fNative, &letter);
	QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
	QCoreApplication::sendEvent(fNative, &down);
	QKeyEvent shiftAlone(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
	QCoreApplication::sendEvent(fNative, &shiftAlone);	// no bytes: no message
	EXPECT_TRUE(WaitFor([this] { return fView->Events().size() >= 3; }));
	EXPECT_EQ(fView->Events(), (std::vector<std::string>{
		"key 10 modifiers 0", "key 65 modifiers 1",
		"key " + std::to_string(B_DOWN_ARROW) + " modifiers 0"}));
}

TEST_F(DisplayServer, ResizingTheNativeWindowResizesTheKitWindow)
{
	fNative->resize(300, 160);
	EXPECT_TRUE(WaitFor([this] {
		if (!fWindow->Lock())
			return false;
		BRect bounds = fWindow->Bounds();
		fWindow->Unlock();
		return bounds == BRect(0, 0, 299, 159);
	}));
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(fView->Bounds(), BRect(0, 0, 299, 159));	// B_FOLLOW_ALL_SIDES
	fWindow->Unlock();
	EXPECT_TRUE(WaitFor([this] {
		return fNative->Buffer().deviceIndependentSize() == QSizeF(300, 160);
	}));
}

namespace {

// Tracks a press the old way: polls GetMouse inside MouseDown until the
// button goes up, while its window reads no messages.
class PollingView : public BView {
public:
	explicit PollingView(BRect frame) : BView(frame, "polling", B_FOLLOW_NONE, 0) {}

	void MouseDown(BPoint) override
	{
		polling = true;
		BPoint where;
		uint32 buttons = 1;
		released = testsupport::WaitUntil([&] {
			GetMouse(&where, &buttons);
			return buttons == 0;
		});
		releasedAt = where;
		done = true;
	}

	std::atomic<bool> polling{false};
	std::atomic<bool> done{false};
	bool released = false;
	BPoint releasedAt;
};

}	// namespace

TEST_F(DisplayServer, GetMouseInsideMouseDownSeesTheButtonGoUp)
{
	auto* view = new PollingView(BRect(0, 0, 99, 99));
	ASSERT_TRUE(fWindow->Lock());
	fView->AddChild(view);
	fWindow->Unlock();
	QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10),
		Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
	QCoreApplication::sendEvent(fNative, &press);
	ASSERT_TRUE(WaitFor([&] { return view->polling.load(); }));
	QMouseEvent release(QEvent::MouseButtonRelease, QPointF(40, 30), QPointF(40, 30),
		Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
	QCoreApplication::sendEvent(fNative, &release);
	ASSERT_TRUE(WaitFor([&] { return view->done.load(); }));
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_TRUE(view->released);
	EXPECT_EQ(view->releasedAt, BPoint(40, 30));
	fWindow->Unlock();
}

TEST_F(DisplayServer, CloseButtonAsksTheWindowToQuitAndTheNativeWindowGoes)
{
	BMessenger messenger(fWindow.get());
	fNative->close();
	EXPECT_TRUE(WaitFor([&] { return !messenger.IsValid(); }));
	EXPECT_TRUE(WaitFor([this] { return NativeFor(fId) == nullptr; }));
	// It went by itself.
	(void)fWindow.release();
}
