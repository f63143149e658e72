// BView: a rectangle of a window that draws itself and receives input; views
// form a tree in which each parent owns its children.
//
// Coordinates: a view's frame is in its parent's coordinates, its bounds in
// its own (the bounds' left top is the scroll position). Drawing calls hit
// the window's back buffer with the window locked: inside Draw they are
// clipped to the update rect, outside it to what the view shows. Pixels
// follow the rect convention: FillRect of (0, 0, 9, 9) colours 10 x 10
// pixels, and lines and strokes hit the centres of the pixels they name.
//
// Hiding nests: every Hide needs a Show; a view shows only while its own
// count is 0 and none of its ancestors is hidden.
#pragma once

#include <Font.h>
#include <GraphicsDefs.h>
#include <Handler.h>
#include <InterfaceDefs.h>
#include <Point.h>
#include <Rect.h>

#include <memory>
#include <string>
#include <vector>

class BBitmap;
class BMessage;
class BScrollBar;
class BWindow;

namespace platform {
class ViewPainter;
struct ViewState;
}

// View flags.
enum : uint32 {
	B_FULL_UPDATE_ON_RESIZE = 0x80000000u,
	_B_RESERVED1_ = 0x40000000u,
	B_WILL_DRAW = 0x20000000u,
	B_PULSE_NEEDED = 0x10000000u,
	B_NAVIGABLE_JUMP = 0x08000000u,
	B_FRAME_EVENTS = 0x04000000u,
	B_NAVIGABLE = 0x02000000u,
	B_SUBPIXEL_PRECISE = 0x01000000u,
	B_DRAW_ON_CHILDREN = 0x00800000u,
	B_INPUT_METHOD_AWARE = 0x00400000u,
	B_SUPPORTS_LAYOUT = 0x00100000u,
};

// Options of DrawBitmap into a rect.
enum {
	B_FILTER_BITMAP_BILINEAR = 0x00000100,
};

class BView : public BHandler {
public:
	BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
	// Deletes the children; the view must have been removed from its
	// parent (or be the window's top view going with its window).
	~BView() override;

	// Hooks.
	virtual void AttachedToWindow();
	virtual void AllAttached();
	virtual void DetachedFromWindow();
	virtual void AllDetached();
	virtual void Draw(BRect updateRect);
	virtual void DrawAfterChildren(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void KeyUp(const char* bytes, int32 numBytes);
	virtual void FrameMoved(BPoint newPosition);
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void Pulse();
	virtual void WindowActivated(bool active);
	virtual void MakeFocus(bool focus = true);
	// Default: a wheel message scrolls through the view's scroll bars (or
	// goes to the parent when it has none); the rest go to BHandler.
	void MessageReceived(BMessage* message) override;

	// The tree.
	void AddChild(BView* child, BView* before = nullptr);
	bool RemoveChild(BView* child);
	bool RemoveSelf();
	int32 CountChildren() const;
	BView* ChildAt(int32 index) const;
	BView* NextSibling() const;
	BView* PreviousSibling() const;
	BView* Parent() const;
	// This view or a descendant with that name, depth first.
	BView* FindView(const char* name) const;
	BWindow* Window() const { return fWindow; }

	// Geometry.
	BRect Bounds() const;
	BRect Frame() const;
	void MoveBy(float dx, float dy);
	void MoveTo(BPoint where);
	void MoveTo(float x, float y);
	void ResizeBy(float dx, float dy);
	void ResizeTo(float width, float height);
	void ScrollBy(float dx, float dy);
	void ScrollTo(float x, float y);
	virtual void ScrollTo(BPoint where);
	BPoint LeftTop() const { return Bounds().LeftTop(); }
	uint32 ResizingMode() const { return fResizingMode; }
	void SetResizingMode(uint32 mode) { fResizingMode = mode; }
	uint32 Flags() const { return fFlags; }
	void SetFlags(uint32 flags);
	// Set by BScrollBar::SetTarget; null when none.
	BScrollBar* ScrollBar(orientation direction) const;

	BPoint ConvertToParent(BPoint point) const;
	void ConvertToParent(BPoint* point) const;
	BRect ConvertToParent(BRect rect) const;
	void ConvertToParent(BRect* rect) const;
	BPoint ConvertFromParent(BPoint point) const;
	void ConvertFromParent(BPoint* point) const;
	BRect ConvertFromParent(BRect rect) const;
	void ConvertFromParent(BRect* rect) const;
	// Window coordinates: the window's content area, (0, 0) at its left top.
	BPoint ConvertToWindow(BPoint point) const;
	BRect ConvertToWindow(BRect rect) const;
	BPoint ConvertFromWindow(BPoint point) const;
	BRect ConvertFromWindow(BRect rect) const;
	BPoint ConvertToScreen(BPoint point) const;
	void ConvertToScreen(BPoint* point) const;
	BRect ConvertToScreen(BRect rect) const;
	void ConvertToScreen(BRect* rect) const;
	BPoint ConvertFromScreen(BPoint point) const;
	void ConvertFromScreen(BPoint* point) const;
	BRect ConvertFromScreen(BRect rect) const;
	void ConvertFromScreen(BRect* rect) const;

	// Visibility.
	virtual void Hide();
	virtual void Show();
	bool IsHidden() const;
	bool IsHidden(const BView* lookingFrom) const;

	// Input.
	bool IsFocus() const;
	// Where the pointer is in view coordinates and which buttons are down,
	// as the last input event the window received said.
	void GetMouse(BPoint* location, uint32* buttons, bool checkMessageQueue = true);
	void SetEventMask(uint32 mask, uint32 options = 0);
	void SetMouseEventMask(uint32 mask, uint32 options = 0);

	// Redrawing.
	void Invalidate();
	void Invalidate(BRect rect);
	void Flush() const;
	void Sync() const;

	// Drawing state.
	void SetHighColor(rgb_color color);
	void SetHighColor(uint8 r, uint8 g, uint8 b, uint8 a = 255);
	rgb_color HighColor() const;
	void SetLowColor(rgb_color color);
	void SetLowColor(uint8 r, uint8 g, uint8 b, uint8 a = 255);
	rgb_color LowColor() const;
	// B_TRANSPARENT_COLOR: the view is not erased before Draw.
	virtual void SetViewColor(rgb_color color);
	void SetViewColor(uint8 r, uint8 g, uint8 b, uint8 a = 255);
	rgb_color ViewColor() const { return fViewColor; }
	void SetDrawingMode(drawing_mode mode);
	drawing_mode DrawingMode() const;
	void SetBlendingMode(source_alpha srcAlpha, alpha_function alphaFunc);
	void GetBlendingMode(source_alpha* srcAlpha, alpha_function* alphaFunc) const;
	void SetPenSize(float size);
	float PenSize() const;
	virtual void SetFont(const BFont* font, uint32 mask = B_FONT_ALL);
	void GetFont(BFont* font) const;
	void SetFontSize(float size);
	void GetFontHeight(font_height* height) const;
	float StringWidth(const char* string) const;
	float StringWidth(const char* string, int32 length) const;
	void PushState();
	void PopState();
	// Clips drawing further to rect (view coordinates) until PopState or the
	// next call, within the clip of the pushed state; an invalid rect lifts
	// this level's clip.
	void ClipToRect(BRect rect);

	// Pen.
	void MovePenTo(BPoint point);
	void MovePenTo(float x, float y);
	void MovePenBy(float x, float y);
	BPoint PenLocation() const;

	// Text: the pen is the left end of the baseline; it advances by the
	// string's width.
	void DrawString(const char* string, escapement_delta* delta = nullptr);
	void DrawString(const char* string, int32 length, escapement_delta* delta = nullptr);
	void DrawString(const char* string, BPoint location, escapement_delta* delta = nullptr);
	void DrawString(const char* string, int32 length, BPoint location,
		escapement_delta* delta = nullptr);
	void DrawChar(char c);
	void DrawChar(char c, BPoint location);

	// Bitmaps: at a point, unscaled, or a source rect of it scaled into a
	// destination rect.
	void DrawBitmap(const BBitmap* bitmap);
	void DrawBitmap(const BBitmap* bitmap, BPoint where);
	void DrawBitmap(const BBitmap* bitmap, BRect destination);
	void DrawBitmap(const BBitmap* bitmap, BRect source, BRect destination,
		uint32 options = 0);
	void DrawBitmapAsync(const BBitmap* bitmap);
	void DrawBitmapAsync(const BBitmap* bitmap, BPoint where);
	void DrawBitmapAsync(const BBitmap* bitmap, BRect destination);
	void DrawBitmapAsync(const BBitmap* bitmap, BRect source, BRect destination,
		uint32 options = 0);

	// Shapes.
	void StrokeLine(BPoint to, pattern p = B_SOLID_HIGH);
	void StrokeLine(BPoint from, BPoint to, pattern p = B_SOLID_HIGH);
	void StrokeRect(BRect rect, pattern p = B_SOLID_HIGH);
	void FillRect(BRect rect, pattern p = B_SOLID_HIGH);
	void StrokeRoundRect(BRect rect, float xRadius, float yRadius, pattern p = B_SOLID_HIGH);
	void FillRoundRect(BRect rect, float xRadius, float yRadius, pattern p = B_SOLID_HIGH);
	void StrokeEllipse(BRect rect, pattern p = B_SOLID_HIGH);
	void StrokeEllipse(BPoint center, float xRadius, float yRadius, pattern p = B_SOLID_HIGH);
	void FillEllipse(BRect rect, pattern p = B_SOLID_HIGH);
	void FillEllipse(BPoint center, float xRadius, float yRadius, pattern p = B_SOLID_HIGH);
	void StrokeTriangle(BPoint p1, BPoint p2, BPoint p3, pattern p = B_SOLID_HIGH);
	void FillTriangle(BPoint p1, BPoint p2, BPoint p3, pattern p = B_SOLID_HIGH);
	void StrokePolygon(const BPoint* points, int32 count, bool closed = true,
		pattern p = B_SOLID_HIGH);
	void FillPolygon(const BPoint* points, int32 count, pattern p = B_SOLID_HIGH);
	void InvertRect(BRect rect);

private:
	friend class BWindow;
	// BScrollBar::SetTarget names itself in fHorizontalScrollBar or
	// fVerticalScrollBar; ScrollTo then keeps the bar's value in step.
	friend class BScrollBar;
	friend struct BViewAccess;

	void AttachTo(BWindow* window);
	void DetachFrom(BWindow* window);
	void CallAllAttached();
	void CallAllDetached();
	void ParentResized(float dx, float dy);
	void SetFrame(BRect frame, bool notify);
	void InvalidateFrameInParent();
	// What the view shows, clipped by its ancestors, in window coordinates.
	BRect VisibleInWindow() const;
	template<typename Function>
	void Paint(Function function);
	BView* ViewAtRecursive(BPoint pointInParent);

	BRect fFrame;					// in the parent's coordinates
	BPoint fScroll;					// the bounds' left top
	uint32 fResizingMode;
	uint32 fFlags;
	BView* fParent = nullptr;
	std::vector<BView*> fChildren;	// owned
	BWindow* fWindow = nullptr;
	int32 fHideCount = 0;
	rgb_color fViewColor;
	std::unique_ptr<platform::ViewState> fState;
	std::vector<platform::ViewState> fStateStack;
	BScrollBar* fHorizontalScrollBar = nullptr;
	BScrollBar* fVerticalScrollBar = nullptr;
	platform::ViewPainter* fPainter = nullptr;	// while the window draws this view
};
