// BWindow: a looper that owns a tree of views, draws them into its back
// buffer and hands finished buffers to the display server.
//
// The frame is the content area in screen coordinates; Bounds() is the same
// size at (0, 0). The window's thread starts with the first Show(). Views
// draw on that thread with the window locked, after every batch of messages
// that left something invalid. Without a display server (tests, tools) the
// window runs the same, unseen, and its buffer can be read back
// (WindowPrivate.h).
//
// Input arrives as messages: B_MOUSE_DOWN / B_MOUSE_UP / B_MOUSE_MOVED with
// "where" (BPoint, window coordinates), "buttons", "modifiers" and, for
// downs, "clicks" (int32); the window hands them to the view under the
// point, in that view's coordinates, and while a button is held to the view
// the press went to. B_KEY_DOWN / B_KEY_UP with "bytes" (string), "key",
// "modifiers", "raw_char" (int32) go to the focus view. B_MOUSE_WHEEL_CHANGED
// ("be:wheel_delta_x", "be:wheel_delta_y", floats, positive is down/right)
// goes to the view under the pointer.
#pragma once

#include <GraphicsDefs.h>
#include <InterfaceDefs.h>
#include <Looper.h>
#include <Rect.h>

#include <memory>
#include <string>

class BView;

namespace platform {
struct WindowState;
}

enum window_type {
	B_UNTYPED_WINDOW = 0,
	B_TITLED_WINDOW = 1,
	B_MODAL_WINDOW = 3,
	B_DOCUMENT_WINDOW = 11,
	B_BORDERED_WINDOW = 20,
	B_FLOATING_WINDOW = 21,
	B_NO_BORDER_WINDOW = 19,	// undecorated
};

enum window_look {
	B_BORDERED_WINDOW_LOOK = 20,
	B_NO_BORDER_WINDOW_LOOK = 19,
	B_TITLED_WINDOW_LOOK = 1,
	B_DOCUMENT_WINDOW_LOOK = 11,
	B_MODAL_WINDOW_LOOK = 3,
	B_FLOATING_WINDOW_LOOK = 7,
};

enum window_feel {
	B_NORMAL_WINDOW_FEEL = 0,
	B_MODAL_SUBSET_WINDOW_FEEL = 2,
	B_MODAL_APP_WINDOW_FEEL = 1,
	B_MODAL_ALL_WINDOW_FEEL = 3,
	B_FLOATING_SUBSET_WINDOW_FEEL = 5,
	B_FLOATING_APP_WINDOW_FEEL = 4,
	B_FLOATING_ALL_WINDOW_FEEL = 6,
};

// Window flags.
enum : uint32 {
	B_NOT_MOVABLE = 0x00000001,
	B_NOT_CLOSABLE = 0x00000020,
	B_NOT_ZOOMABLE = 0x00000040,
	B_NOT_MINIMIZABLE = 0x00004000,
	B_NOT_RESIZABLE = 0x00000002,
	B_NOT_H_RESIZABLE = 0x00000004,
	B_NOT_V_RESIZABLE = 0x00000008,
	B_AVOID_FRONT = 0x00000080,
	B_AVOID_FOCUS = 0x00002000,
	B_WILL_ACCEPT_FIRST_CLICK = 0x00000010,
	B_OUTLINE_RESIZE = 0x00001000,
	B_NO_WORKSPACE_ACTIVATION = 0x00000100,
	B_NOT_ANCHORED_ON_ACTIVATE = 0x00020000,
	B_ASYNCHRONOUS_CONTROLS = 0x00080000,
	B_QUIT_ON_WINDOW_CLOSE = 0x00100000,
	B_SAME_POSITION_IN_ALL_WORKSPACES = 0x00200000,
	B_AUTO_UPDATE_SIZE_LIMITS = 0x00400000,
	B_CLOSE_ON_ESCAPE = 0x00800000,
	B_NO_SERVER_SIDE_WINDOW_MODIFIERS = 0x00000200,
};

class BWindow : public BLooper {
public:
	BWindow(BRect frame, const char* title, window_type type, uint32 flags,
		uint32 workspace = B_CURRENT_WORKSPACE);
	BWindow(BRect frame, const char* title, window_look look, window_feel feel,
		uint32 flags, uint32 workspace = B_CURRENT_WORKSPACE);
	~BWindow() override;

	// Hiding nests like a view's; the first Show() starts the thread.
	virtual void Show();
	virtual void Hide();
	bool IsHidden() const;

	// With the window locked: closes it, deletes the views (each gets
	// DetachedFromWindow) and the window.
	void Quit() override;
	bool QuitRequested() override;
	void DispatchMessage(BMessage* message, BHandler* handler) override;
	void MessageReceived(BMessage* message) override;

	virtual void FrameMoved(BPoint newPosition);
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void WindowActivated(bool active);
	virtual void MenusBeginning();
	virtual void MenusEnded();

	BRect Bounds() const;
	BRect Frame() const;
	void MoveBy(float dx, float dy);
	void MoveTo(BPoint where);
	void MoveTo(float x, float y);
	void ResizeBy(float dx, float dy);
	void ResizeTo(float width, float height);
	void SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight);
	void GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight,
		float* maxHeight) const;
	void CenterOnScreen();

	void SetTitle(const char* title);
	const char* Title() const;
	window_type Type() const { return fType; }
	uint32 Flags() const { return fFlags; }
	void SetFlags(uint32 flags);
	uint32 Workspaces() const { return fWorkspaces; }
	void SetWorkspaces(uint32 workspaces) { fWorkspaces = workspaces; }

	void Activate(bool active = true);
	bool IsActive() const;

	// The view tree under the window's top view.
	void AddChild(BView* child, BView* before = nullptr);
	bool RemoveChild(BView* child);
	int32 CountChildren() const;
	BView* ChildAt(int32 index) const;
	BView* FindView(const char* name) const;
	// The deepest shown view under point (window coordinates), or null.
	BView* FindView(BPoint point) const;
	BView* CurrentFocus() const;
	BView* LastMouseMovedView() const;

	// Microseconds between B_PULSE rounds; 0 stops them.
	void SetPulseRate(bigtime_t rate);
	bigtime_t PulseRate() const;

	// Draws whatever is invalid now and hands the buffer on.
	void UpdateIfNeeded();
	void DisableUpdates();
	void EnableUpdates();

	BPoint ConvertToScreen(BPoint point) const;
	void ConvertToScreen(BPoint* point) const;
	BRect ConvertToScreen(BRect rect) const;
	void ConvertToScreen(BRect* rect) const;
	BPoint ConvertFromScreen(BPoint point) const;
	void ConvertFromScreen(BPoint* point) const;
	BRect ConvertFromScreen(BRect rect) const;
	void ConvertFromScreen(BRect* rect) const;

protected:
	void DispatchBatchDone() override;
	void ThreadStarted() override;

private:
	friend class BView;
	friend struct BWindowAccess;

	void Init(BRect frame, const char* title, uint32 flags, uint32 workspace);
	void HandleMouse(BMessage* message);
	void HandleKey(BMessage* message);
	void HandleWheel(BMessage* message);
	void HandleResized(BMessage* message);
	void HandleMoved(BMessage* message);
	void PulseTree(BView* top);
	void NotifyActivated(bool active);
	void ViewDetaching(BView* view);
	void InvalidateWindowRect(BRect rect);
	// Makes sure a batch ends soon on the window's thread, so that what was
	// invalidated or drawn from another thread reaches the screen.
	void WakeForDrawing();
	bool CanBeTouched() const;
	void DrawInvalid();
	void DrawView(BView* view, BRect dirty);
	void EnsureBuffer();
	void Present();
	void StartPulse();
	void StopPulse();

	std::unique_ptr<platform::WindowState> fState;
	window_type fType;
	uint32 fFlags = 0;
	uint32 fWorkspaces = B_CURRENT_WORKSPACE;
	BView* fTopView = nullptr;		// owned; the root of the view tree
};
