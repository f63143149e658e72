// Watches the X server for native windows that another client destroyed
// (xdotool windowclose, a window manager or session that destroys a window
// instead of asking it to close). Each one's BWindow is asked to quit, as
// by its close button, so that the program ends as after a close instead of
// running on with no window.
#pragma once

#include <QAbstractNativeEventFilter>

namespace platform {

class DestroyedWindowWatch : public QAbstractNativeEventFilter {
public:
	// On the main thread, as Qt delivers the server's events.
	bool nativeEventFilter(const QByteArray& eventType, void* message,
		qintptr* result) override;
};

}	// namespace platform
