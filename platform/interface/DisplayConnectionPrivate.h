// The interface kit's link to a display server: native windows addressed by
// window id, never by pointer, so a window may go while the server still
// holds messages about it.
//
// Every call may come from any thread (usually a window's thread, with that
// window locked) and must not block on the server's thread. The server sends
// input back through the messenger given at creation. Without a connection
// windows run unseen.
#pragma once

#include <Messenger.h>
#include <Rect.h>
#include <SupportDefs.h>
#include <WindowPrivate.h>

#include <QImage>

#include <string>

namespace platform {

struct NativeWindowParams {
	BRect frame;			// content area, screen coordinates
	std::string title;
	WindowKind kind = WindowKind::kNormal;
	uint32 flags = 0;		// the BWindow's flags
	float minWidth = 0, maxWidth = 32768, minHeight = 0, maxHeight = 32768;
};

class DisplayConnection {
public:
	virtual ~DisplayConnection();

	virtual void CreateWindow(int64 id, const NativeWindowParams& params, BMessenger target) = 0;
	virtual void DestroyWindow(int64 id) = 0;
	virtual void ShowWindow(int64 id) = 0;
	virtual void HideWindow(int64 id) = 0;
	virtual void ActivateWindow(int64 id) = 0;
	virtual void MoveWindow(int64 id, BPoint leftTop) = 0;
	virtual void ResizeWindow(int64 id, float width, float height) = 0;
	virtual void SetTitle(int64 id, const std::string& title) = 0;
	virtual void SetSizeLimits(int64 id, float minWidth, float maxWidth, float minHeight,
		float maxHeight) = 0;
	// The buffer is shared, not copied: the window does not write into an
	// image after presenting it (its next draw detaches a fresh copy).
	virtual void Present(int64 id, const QImage& buffer) = 0;
	// Device pixel ratio for a window at that frame; 1 when unknown.
	virtual float DevicePixelRatio(BRect frame) = 0;
	// The screen's frame, (0, 0, width - 1, height - 1).
	virtual BRect ScreenFrame() = 0;
};

// Not owned; null: none. Set by the display server before any window shows.
void SetDisplayConnection(DisplayConnection* connection);
DisplayConnection* GetDisplayConnection();

}	// namespace platform
