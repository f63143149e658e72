// The view's check that its caller holds the window's lock, shared by the
// sources the view is split into.
#pragma once

class BWindow;

namespace platform {

// True when a view of the window may be touched now: no window, a window
// whose thread does not run yet, or a window the caller has locked.
// Otherwise warns, naming the method, and returns false.
bool ViewLockedByCaller(const BWindow* window, const char* method);

}	// namespace platform

using platform::ViewLockedByCaller;
