#include <DestroyedWindowsQt.h>

#include <NativeWindowQt.h>

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

namespace platform {

bool
DestroyedWindowWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
	if (eventType != "xcb_generic_event_t")
		return false;
	const auto* event = static_cast<const xcb_generic_event_t*>(message);
	// The high bit only says the event was sent by a client.
	if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY)
		return false;
	const auto* destroyed = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
	for (QWindow* window : QGuiApplication::allWindows()) {
		auto* native = dynamic_cast<NativeWindow*>(window);
		// A window we destroyed ourselves is gone from the list already;
		// one with no native window yet must not get one by being asked.
		if (native != nullptr && native->handle() != nullptr
			&& native->winId() == WId(destroyed->window))
			native->DestroyedOutside();
	}
	// Qt keeps its own records of the window.
	return false;
}

}	// namespace platform
