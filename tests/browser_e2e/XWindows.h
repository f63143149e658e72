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
