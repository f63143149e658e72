// Helpers of the list, scroll, menu and alert tests: their window, posted
// input, and pixels of a window's buffer.
#pragma once

#include "../GeometryPrinting.h"

#include <testsupport/WindowCloser.h>

#include <AppDefs.h>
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

#include <memory>
#include <ostream>

namespace liststest {

inline testsupport::WindowPtr
MakeWindow(BRect frame = BRect(100, 100, 399, 299))
{
	return testsupport::WindowPtr(new BWindow(frame, "lists test", B_TITLED_WINDOW,
		B_ASYNCHRONOUS_CONTROLS));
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

}	// namespace liststest
