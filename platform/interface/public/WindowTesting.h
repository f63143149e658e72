// What tests and benchmarks read of a window from outside its thread: the
// buffer it drew, how often it drew, and the kind the display server shows
// it as.
#pragma once

#include <Window.h>

#include <QImage>

namespace platform {

// What the display server shows a window as.
enum class WindowKind : uint32 {
	kNormal,	// a decorated top-level window
	kPopUp,		// a pop-up menu: undecorated, on top, gone when clicked outside
	kDialog,	// an alert: a decorated dialog
	kPlain,		// undecorated (bordered and no-border windows)
};

WindowKind GetWindowKind(const BWindow* window);

// Locks the window, draws whatever is still invalid and returns a copy of
// its buffer (at the device pixel ratio; logical size = Bounds() + 1). Safe
// from any thread while the window exists; a null image when the lock fails.
QImage WindowBuffer(BWindow* window);

// Locks the window and draws what is invalid now, as the window's thread does
// after a batch. Tests use it after a synchronous send to be sure the
// handled message's drawing is in the buffer.
void DrawNowForTesting(BWindow* window);

// How many times the window has drawn (a batch with something invalid).
int64 DrawCount(BWindow* window);

}	// namespace platform
