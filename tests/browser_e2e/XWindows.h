// What a user does to windows on the test's X server, done through the
// server itself: find a program's window, click into it, look at the
// screen, press the close button.
#pragma once

#include <OS.h>

#include <QImage>
#include <QRect>

#include <sys/types.h>

namespace browser_e2e {

using XWindowId = unsigned long;

// The mapped top-level window of process pid with exactly this title, or 0
// when none shows before timeout (microseconds) passes.
XWindowId WaitForWindow(pid_t pid, const char* title, bigtime_t timeout);

// A press and release of the left button at (x, y) of the window's own
// coordinates; false when xdotool failed.
[[nodiscard]] bool ClickInWindow(XWindowId window, int x, int y);

// A press and release of button (1 primary, 3 secondary) at (x, y) of the
// screen, with the key xdotool names held (null: none, "shift", "ctrl")
// down around it; false when xdotool failed.
[[nodiscard]] bool ClickOnScreen(int x, int y, int button, const char* held = nullptr);

// A press and release of the key xdotool names ("Return", "Delete"), into
// the window that has the keyboard focus; false when xdotool failed.
[[nodiscard]] bool PressKey(const char* key);

// Where the window is on the screen; empty when it could not be read.
QRect WindowFrame(XWindowId window);

// The whole screen as ImageMagick's import grabs it, or a null image.
QImage GrabScreen();

// What a window manager's close button sends: the WM_DELETE_WINDOW
// protocol message. False when it could not be sent.
[[nodiscard]] bool RequestClose(XWindowId window);

// Whether xdotool and ImageMagick's import are installed.
bool HaveInputTools();

}	// namespace browser_e2e
