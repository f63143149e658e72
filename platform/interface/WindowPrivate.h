// Window internals shared inside the kits: setting the window's native kind,
// and its id for the display server.
#pragma once

#include <Window.h>
#include <WindowTesting.h>

namespace platform {

// Before the first Show. The kit's pop-up menus use kPopUp, alerts kDialog.
// A pop-up that the display server closes (a click outside it, Escape) gets
// B_QUIT_REQUESTED, as a window's close button does.
void SetWindowKind(BWindow* window, WindowKind kind);

// The id by which the display server knows the window.
int64 WindowId(const BWindow* window);

}	// namespace platform
