// The close button's message, sent the way a window manager sends it. Kept
// apart: Xlib's headers define macros (Status, Bool, None) that clash with
// the platform's names.
#include "XWindows.h"

#include <X11/Xlib.h>

namespace browser_e2e {

bool
RequestClose(XWindowId window)
{
	::Display* connection = XOpenDisplay(nullptr);
	if (connection == nullptr)
		return false;
	XEvent event = {};
	event.xclient.type = ClientMessage;
	event.xclient.window = window;
	event.xclient.message_type = XInternAtom(connection, "WM_PROTOCOLS", False);
	event.xclient.format = 32;
	event.xclient.data.l[0] = long(XInternAtom(connection, "WM_DELETE_WINDOW", False));
	event.xclient.data.l[1] = CurrentTime;
	// To the window's own client, as the protocol has it.
	bool sent = XSendEvent(connection, window, False, NoEventMask, &event) != 0;
	XSync(connection, False);
	XCloseDisplay(connection);
	return sent;
}

}	// namespace browser_e2e
