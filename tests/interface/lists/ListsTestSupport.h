// Helpers of the list, scroll, menu and alert tests: windows closed at the
// end of a test, a looper that records what it is sent, posted input, and
// pixels of a window's buffer.
#pragma once

#include "../GeometryPrinting.h"

#include <AppDefs.h>
#include <Looper.h>
#include <Message.h>
#include <MessageGeometry.h>
#include <Messenger.h>
#include <OS.h>
#include <View.h>
#include <Window.h>
#include <WindowTesting.h>

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <vector>

namespace liststest {

constexpr auto kWait = std::chrono::seconds(10);

struct LooperCloser {
	void operator()(BLooper* looper) const
	{
		if (looper->Lock())
			looper->Quit();
	}
};
using WindowPtr = std::unique_ptr<BWindow, LooperCloser>;

inline WindowPtr
MakeWindow(BRect frame = BRect(100, 100, 399, 299))
{
	return WindowPtr(new BWindow(frame, "lists test", B_TITLED_WINDOW,
		B_ASYNCHRONOUS_CONTROLS));
}

// Records every message it gets; tests wait for them with a deadline.
class Recorder : public BLooper {
public:
	Recorder() : BLooper("recorder") {}

	void MessageReceived(BMessage* message) override
	{
		std::lock_guard<std::mutex> lock(fLock);
		fMessages.push_back(*message);
		fChanged.notify_all();
	}

	// The first message with that code not yet taken, waiting up to kWait.
	std::optional<BMessage> Take(uint32 what)
	{
		std::unique_lock<std::mutex> lock(fLock);
		std::optional<BMessage> found;
		fChanged.wait_for(lock, kWait, [&] {
			for (auto it = fMessages.begin(); it != fMessages.end(); ++it) {
				if (it->what == what) {
					found = *it;
					fMessages.erase(it);
					return true;
				}
			}
			return false;
		});
		return found;
	}

	// Everything with that code that has arrived so far, taken.
	std::vector<BMessage> TakeAll(uint32 what)
	{
		std::lock_guard<std::mutex> lock(fLock);
		std::vector<BMessage> taken;
		for (auto it = fMessages.begin(); it != fMessages.end();) {
			if (it->what == what) {
				taken.push_back(*it);
				it = fMessages.erase(it);
			} else {
				++it;
			}
		}
		return taken;
	}

	// Returns once everything sent to the recorder before has arrived.
	void Sync()
	{
		BMessage reply;
		BMessage ping('ping');
		BMessenger(this).SendMessage(&ping, &reply);
		std::lock_guard<std::mutex> lock(fLock);
		for (auto it = fMessages.begin(); it != fMessages.end();) {
			if (it->what == 'ping')
				it = fMessages.erase(it);
			else
				++it;
		}
	}

private:
	std::mutex fLock;
	std::condition_variable fChanged;
	std::vector<BMessage> fMessages;
};

using RecorderPtr = std::unique_ptr<Recorder, LooperCloser>;

inline RecorderPtr
MakeRecorder()
{
	RecorderPtr recorder(new Recorder());
	recorder->Run();
	return recorder;
}

// Returns once the window has handled everything posted to it before.
inline void
Sync(const BMessenger& window)
{
	BMessage ping('ping');
	BMessage reply;
	ASSERT_EQ(window.SendMessage(&ping, &reply), B_OK);
}

inline void
Sync(BWindow* window)
{
	Sync(BMessenger(window));
}

inline void
PostMouse(const BMessenger& window, uint32 what, BPoint where, int32 clicks = 1,
	int32 buttons = B_PRIMARY_MOUSE_BUTTON, int32 modifiers = 0)
{
	BMessage message(what);
	AddPoint(&message, "where", where);
	message.AddInt32("buttons", what == B_MOUSE_UP ? 0 : buttons);
	message.AddInt32("modifiers", modifiers);
	if (what == B_MOUSE_DOWN)
		message.AddInt32("clicks", clicks);
	message.AddInt64("when", system_time());
	window.SendMessage(&message);
}

// A press and a release at where (window coordinates).
inline void
Click(const BMessenger& window, BPoint where, int32 clicks = 1, int32 modifiers = 0)
{
	PostMouse(window, B_MOUSE_DOWN, where, clicks, B_PRIMARY_MOUSE_BUTTON, modifiers);
	PostMouse(window, B_MOUSE_UP, where, clicks, B_PRIMARY_MOUSE_BUTTON, modifiers);
}

inline void
PostKey(const BMessenger& window, const char* bytes, int32 modifiers = 0)
{
	BMessage message(B_KEY_DOWN);
	message.AddString("bytes", bytes);
	message.AddInt32("key", 0);
	message.AddInt32("modifiers", modifiers);
	message.AddInt32("raw_char", bytes[0]);
	window.SendMessage(&message);
}

inline void
PostWheel(const BMessenger& window, BPoint where, float deltaY)
{
	BMessage message(B_MOUSE_WHEEL_CHANGED);
	AddPoint(&message, "where", where);
	message.AddFloat("be:wheel_delta_x", 0);
	message.AddFloat("be:wheel_delta_y", deltaY);
	window.SendMessage(&message);
}

inline rgb_color
PixelAt(const QImage& image, float x, float y)
{
	// Buffers are at the device pixel ratio; the kit's units are logical.
	double ratio = image.devicePixelRatio();
	QColor color = image.pixelColor(int(x * ratio), int(y * ratio));
	return make_color(uint8(color.red()), uint8(color.green()), uint8(color.blue()),
		uint8(color.alpha()));
}

// Waits until condition holds, up to kWait.
template<typename Condition>
bool
WaitUntil(Condition condition)
{
	auto deadline = std::chrono::steady_clock::now() + kWait;
	while (!condition()) {
		if (std::chrono::steady_clock::now() > deadline)
			return false;
		snooze(2000);
	}
	return true;
}

}	// namespace liststest
