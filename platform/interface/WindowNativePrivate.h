// The window's way to its native counterpart, shared by the sources the
// window is split into.
#pragma once

#include <DisplayConnectionPrivate.h>
#include <WindowStatePrivate.h>

namespace platform {

// The connection to tell about a change of the window, or null while there
// is nothing to tell: no display server, or no native window yet (the first
// Show creates it).
inline DisplayConnection*
NativeDisplay(const WindowState& state)
{
	DisplayConnection* display = GetDisplayConnection();
	return display != nullptr && state.created ? display : nullptr;
}

}	// namespace platform
