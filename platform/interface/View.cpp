#include <View.h>

#include <AppDefs.h>
#include <InterfacePrivate.h>
#include <Message.h>
#include <MessageGeometry.h>
#include <ScrollBar.h>
#include <ViewPrivate.h>
#include <Window.h>
#include <WindowStatePrivate.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

using platform::ViewState;

namespace {

// How one edge of a view moves when its parent grows by delta, per the
// edge's 4-bit field of the resizing mode.
float
EdgeShift(uint32 rule, float delta)
{
	switch (rule) {
		case _VIEW_RIGHT_:
		case _VIEW_BOTTOM_:
			return delta;
		case _VIEW_CENTER_:
			return delta / 2;
		default:
			return 0;
	}
}


bool
LockedByCaller(const BWindow* window, const char* method)
{
	if (window == nullptr || BWindowAccess::CanBeTouched(window))
		return true;
	fprintf(stderr, "BView::%s: the window must be locked\n", method);
	return false;
}

}	// namespace


BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
	:
	BHandler(name),
	fFrame(frame),
	fResizingMode(resizingMode),
	fFlags(flags),
	fViewColor(make_color(255, 255, 255)),
	fState(std::make_unique<ViewState>())
{
}


BView::~BView()
{
	// Bars outlive their target when a parent deletes its children in order.
	if (fHorizontalScrollBar != nullptr)
		fHorizontalScrollBar->SetTarget(static_cast<BView*>(nullptr));
	if (fVerticalScrollBar != nullptr)
		fVerticalScrollBar->SetTarget(static_cast<BView*>(nullptr));
	if (fParent != nullptr) {
		fprintf(stderr, "BView::~BView: \"%s\" is still a child; removing it first\n",
			Name() != nullptr ? Name() : "");
		fParent->RemoveChild(this);
	}
	std::vector<BView*> children;
	children.swap(fChildren);
	for (BView* child : children) {
		child->fParent = nullptr;
		child->SetNextHandler(nullptr);
		delete child;
	}
}


// Hooks: the defaults do nothing.

void BView::AttachedToWindow() {}
void BView::AllAttached() {}
void BView::DetachedFromWindow() {}
void BView::AllDetached() {}
void BView::Draw(BRect) {}
void BView::DrawAfterChildren(BRect) {}
void BView::MouseDown(BPoint) {}
void BView::MouseUp(BPoint) {}
void BView::MouseMoved(BPoint, uint32, const BMessage*) {}
void BView::KeyDown(const char*, int32) {}
void BView::KeyUp(const char*, int32) {}
void BView::FrameMoved(BPoint) {}
void BView::FrameResized(float, float) {}
void BView::Pulse() {}
void BView::WindowActivated(bool) {}


void
BView::MakeFocus(bool focus)
{
	if (fWindow == nullptr)
		return;
	platform::WindowState& state = BWindowAccess::State(fWindow);
	BView* old = state.focus;
	if (focus) {
		if (old == this)
			return;
		state.focus = this;
		if (old != nullptr)
			old->MakeFocus(false);
	} else if (old == this) {
		state.focus = nullptr;
	}
}


bool
BView::IsFocus() const
{
	return fWindow != nullptr && BWindowAccess::State(fWindow).focus == this;
}


void
BView::MessageReceived(BMessage* message)
{
	if (message->what == B_MOUSE_WHEEL_CHANGED) {
		float dx = message->GetFloat("be:wheel_delta_x", 0.0f);
		float dy = message->GetFloat("be:wheel_delta_y", 0.0f);
		bool handled = false;
		if (dy != 0 && fVerticalScrollBar != nullptr) {
			fVerticalScrollBar->MessageReceived(message);
			handled = true;
		} else if (dx != 0 && fHorizontalScrollBar != nullptr) {
			fHorizontalScrollBar->MessageReceived(message);
			handled = true;
		}
		if (handled)
			return;
		if (fParent != nullptr) {
			fParent->MessageReceived(message);
			return;
		}
	}
	BHandler::MessageReceived(message);
}


// #pragma mark - The tree


void
BView::AddChild(BView* child, BView* before)
{
	if (child == nullptr || child == this)
		return;
	if (child->fParent != nullptr || child->fWindow != nullptr) {
		fprintf(stderr, "BView::AddChild: \"%s\" already has a parent\n",
			child->Name() != nullptr ? child->Name() : "");
		return;
	}
	if (!LockedByCaller(fWindow, "AddChild"))
		return;
	auto at = std::find(fChildren.begin(), fChildren.end(), before);
	fChildren.insert(at, child);
	child->fParent = this;
	child->SetNextHandler(this);
	if (fWindow != nullptr) {
		child->AttachTo(fWindow);
		child->CallAllAttached();
		child->InvalidateFrameInParent();
	}
}


bool
BView::RemoveChild(BView* child)
{
	if (child == nullptr || child->fParent != this)
		return false;
	if (!LockedByCaller(fWindow, "RemoveChild"))
		return false;
	if (fWindow != nullptr) {
		child->InvalidateFrameInParent();
		child->DetachFrom(fWindow);
		child->CallAllDetached();
	}
	fChildren.erase(std::find(fChildren.begin(), fChildren.end(), child));
	child->fParent = nullptr;
	child->SetNextHandler(nullptr);
	return true;
}


bool
BView::RemoveSelf()
{
	return fParent != nullptr && fParent->RemoveChild(this);
}


int32
BView::CountChildren() const
{
	return int32(fChildren.size());
}


BView*
BView::ChildAt(int32 index) const
{
	if (index < 0 || index >= CountChildren())
		return nullptr;
	return fChildren[size_t(index)];
}


BView*
BView::NextSibling() const
{
	if (fParent == nullptr)
		return nullptr;
	const std::vector<BView*>& siblings = fParent->fChildren;
	auto at = std::find(siblings.begin(), siblings.end(), this);
	return at + 1 < siblings.end() ? *(at + 1) : nullptr;
}


BView*
BView::PreviousSibling() const
{
	if (fParent == nullptr)
		return nullptr;
	const std::vector<BView*>& siblings = fParent->fChildren;
	auto at = std::find(siblings.begin(), siblings.end(), this);
	return at != siblings.begin() ? *(at - 1) : nullptr;
}


BView*
BView::Parent() const
{
	// The window's top view is the kit's own business.
	if (fParent != nullptr && fWindow != nullptr
		&& fParent == BWindowAccess::TopView(fWindow))
		return nullptr;
	return fParent;
}


BView*
BView::FindView(const char* name) const
{
	if (name == nullptr)
		return nullptr;
	if (Name() != nullptr && strcmp(Name(), name) == 0)
		return const_cast<BView*>(this);
	for (BView* child : fChildren) {
		if (BView* found = child->FindView(name))
			return found;
	}
	return nullptr;
}


void
BView::AttachTo(BWindow* window)
{
	fWindow = window;
	window->AddHandler(this);
	if ((fFlags & B_PULSE_NEEDED) != 0)
		BWindowAccess::PulseNeedChanged(window);
	AttachedToWindow();
	// A child may remove or add children in its hook: walk a copy.
	std::vector<BView*> children = fChildren;
	for (BView* child : children) {
		if (child->fParent == this && child->fWindow == nullptr)
			child->AttachTo(window);
	}
}


void
BView::CallAllAttached()
{
	std::vector<BView*> children = fChildren;
	for (BView* child : children) {
		if (child->fParent == this)
			child->CallAllAttached();
	}
	AllAttached();
}


void
BView::DetachFrom(BWindow* window)
{
	DetachedFromWindow();
	std::vector<BView*> children = fChildren;
	for (BView* child : children) {
		if (child->fParent == this)
			child->DetachFrom(window);
	}
	BWindowAccess::ViewDetaching(window, this);
	window->RemoveHandler(this);
	fWindow = nullptr;
}


void
BView::CallAllDetached()
{
	std::vector<BView*> children = fChildren;
	for (BView* child : children) {
		if (child->fParent == this)
			child->CallAllDetached();
	}
	AllDetached();
}


// #pragma mark - Geometry


BRect
BView::Bounds() const
{
	return BRect(fScroll.x, fScroll.y, fScroll.x + fFrame.Width(),
		fScroll.y + fFrame.Height());
}


BRect
BView::Frame() const
{
	return fFrame;
}


void
BView::SetFrame(BRect frame, bool notify)
{
	if (frame == fFrame)
		return;
	BRect old = fFrame;
	InvalidateFrameInParent();
	fFrame = frame;
	float dx = frame.Width() - old.Width();
	float dy = frame.Height() - old.Height();
	if (dx != 0 || dy != 0) {
		std::vector<BView*> children = fChildren;
		for (BView* child : children)
			child->ParentResized(dx, dy);
	}
	InvalidateFrameInParent();
	if (!notify || (fFlags & B_FRAME_EVENTS) == 0)
		return;
	if (frame.LeftTop() != old.LeftTop())
		FrameMoved(frame.LeftTop());
	if (dx != 0 || dy != 0)
		FrameResized(frame.Width(), frame.Height());
}


void
BView::ParentResized(float dx, float dy)
{
	uint32 mode = fResizingMode;
	BRect frame = fFrame;
	frame.left += EdgeShift((mode >> 12) & 0xf, dx);
	frame.top += EdgeShift((mode >> 8) & 0xf, dy);
	frame.right += EdgeShift((mode >> 4) & 0xf, dx);
	frame.bottom += EdgeShift(mode & 0xf, dy);
	SetFrame(frame, true);
}


void
BView::MoveBy(float dx, float dy)
{
	if (!LockedByCaller(fWindow, "MoveBy"))
		return;
	SetFrame(fFrame.OffsetByCopy(dx, dy), true);
}


void
BView::MoveTo(BPoint where)
{
	MoveBy(where.x - fFrame.left, where.y - fFrame.top);
}


void
BView::MoveTo(float x, float y)
{
	MoveTo(BPoint(x, y));
}


void
BView::ResizeBy(float dx, float dy)
{
	if (!LockedByCaller(fWindow, "ResizeBy"))
		return;
	BRect frame = fFrame;
	frame.right = std::max(frame.left - 1, frame.right + dx);
	frame.bottom = std::max(frame.top - 1, frame.bottom + dy);
	SetFrame(frame, true);
}


void
BView::ResizeTo(float width, float height)
{
	ResizeBy(width - fFrame.Width(), height - fFrame.Height());
}


void
BView::ScrollBy(float dx, float dy)
{
	ScrollTo(BPoint(fScroll.x + dx, fScroll.y + dy));
}


void
BView::ScrollTo(float x, float y)
{
	ScrollTo(BPoint(x, y));
}


void
BView::ScrollTo(BPoint where)
{
	if (!LockedByCaller(fWindow, "ScrollTo"))
		return;
	if (where == fScroll)
		return;
	fScroll = where;
	Invalidate();
	// The bars follow; their own change scrolls back here, which stops at
	// the equality above.
	if (fHorizontalScrollBar != nullptr && fHorizontalScrollBar->Value() != where.x)
		fHorizontalScrollBar->SetValue(where.x);
	if (fVerticalScrollBar != nullptr && fVerticalScrollBar->Value() != where.y)
		fVerticalScrollBar->SetValue(where.y);
}


void
BView::SetFlags(uint32 flags)
{
	uint32 old = fFlags;
	fFlags = flags;
	if (fWindow != nullptr && ((old ^ flags) & B_PULSE_NEEDED) != 0)
		BWindowAccess::PulseNeedChanged(fWindow);
}


BScrollBar*
BView::ScrollBar(orientation direction) const
{
	return direction == B_HORIZONTAL ? fHorizontalScrollBar : fVerticalScrollBar;
}


// #pragma mark - Coordinates


BPoint
BView::ConvertToParent(BPoint point) const
{
	return BPoint(point.x - fScroll.x + fFrame.left, point.y - fScroll.y + fFrame.top);
}


void
BView::ConvertToParent(BPoint* point) const
{
	*point = ConvertToParent(*point);
}


BRect
BView::ConvertToParent(BRect rect) const
{
	return BRect(ConvertToParent(rect.LeftTop()), ConvertToParent(rect.RightBottom()));
}


void
BView::ConvertToParent(BRect* rect) const
{
	*rect = ConvertToParent(*rect);
}


BPoint
BView::ConvertFromParent(BPoint point) const
{
	return BPoint(point.x - fFrame.left + fScroll.x, point.y - fFrame.top + fScroll.y);
}


void
BView::ConvertFromParent(BPoint* point) const
{
	*point = ConvertFromParent(*point);
}


BRect
BView::ConvertFromParent(BRect rect) const
{
	return BRect(ConvertFromParent(rect.LeftTop()), ConvertFromParent(rect.RightBottom()));
}


void
BView::ConvertFromParent(BRect* rect) const
{
	*rect = ConvertFromParent(*rect);
}


BPoint
BView::ConvertToWindow(BPoint point) const
{
	for (const BView* view = this; view != nullptr; view = view->fParent)
		point = view->ConvertToParent(point);
	return point;
}


BRect
BView::ConvertToWindow(BRect rect) const
{
	return BRect(ConvertToWindow(rect.LeftTop()), ConvertToWindow(rect.RightBottom()));
}


BPoint
BView::ConvertFromWindow(BPoint point) const
{
	BPoint origin = ConvertToWindow(B_ORIGIN);
	return BPoint(point.x - origin.x, point.y - origin.y);
}


BRect
BView::ConvertFromWindow(BRect rect) const
{
	return BRect(ConvertFromWindow(rect.LeftTop()), ConvertFromWindow(rect.RightBottom()));
}


BPoint
BView::ConvertToScreen(BPoint point) const
{
	point = ConvertToWindow(point);
	return fWindow != nullptr ? fWindow->ConvertToScreen(point) : point;
}


void
BView::ConvertToScreen(BPoint* point) const
{
	*point = ConvertToScreen(*point);
}


BRect
BView::ConvertToScreen(BRect rect) const
{
	return BRect(ConvertToScreen(rect.LeftTop()), ConvertToScreen(rect.RightBottom()));
}


void
BView::ConvertToScreen(BRect* rect) const
{
	*rect = ConvertToScreen(*rect);
}


BPoint
BView::ConvertFromScreen(BPoint point) const
{
	if (fWindow != nullptr)
		point = fWindow->ConvertFromScreen(point);
	return ConvertFromWindow(point);
}


void
BView::ConvertFromScreen(BPoint* point) const
{
	*point = ConvertFromScreen(*point);
}


BRect
BView::ConvertFromScreen(BRect rect) const
{
	return BRect(ConvertFromScreen(rect.LeftTop()), ConvertFromScreen(rect.RightBottom()));
}


void
BView::ConvertFromScreen(BRect* rect) const
{
	*rect = ConvertFromScreen(*rect);
}


// #pragma mark - Visibility and input


void
BView::Hide()
{
	if (!LockedByCaller(fWindow, "Hide"))
		return;
	if (fHideCount++ == 0)
		InvalidateFrameInParent();
}


void
BView::Show()
{
	if (!LockedByCaller(fWindow, "Show"))
		return;
	// Showing a shown view does nothing: it does not bank a later Hide.
	if (fHideCount == 0)
		return;
	if (--fHideCount == 0)
		InvalidateFrameInParent();
}


bool
BView::IsHidden() const
{
	return IsHidden(nullptr);
}


bool
BView::IsHidden(const BView* lookingFrom) const
{
	for (const BView* view = this; view != nullptr && view != lookingFrom;
			view = view->fParent) {
		if (view->fHideCount > 0)
			return true;
	}
	return false;
}


void
BView::GetMouse(BPoint* location, uint32* buttons, bool)
{
	if (fWindow == nullptr) {
		if (location != nullptr)
			*location = BPoint();
		if (buttons != nullptr)
			*buttons = 0;
		return;
	}
	platform::WindowState& state = BWindowAccess::State(fWindow);
	BPoint where = state.mouseWhere;
	uint32 held = state.mouseButtons;
	// The display server's view is fresher than the last message handled.
	(void)platform::GetPointerState(state.id, &where, &held);
	if (location != nullptr)
		*location = ConvertFromWindow(where);
	if (buttons != nullptr)
		*buttons = held;
}


void
BView::SetEventMask(uint32, uint32)
{
}


void
BView::SetMouseEventMask(uint32, uint32)
{
}


BView*
BView::ViewAtRecursive(BPoint pointInParent)
{
	if (fHideCount > 0 || !fFrame.Contains(pointInParent))
		return nullptr;
	BPoint local = ConvertFromParent(pointInParent);
	// Later children lie on top.
	for (auto child = fChildren.rbegin(); child != fChildren.rend(); ++child) {
		if (BView* found = (*child)->ViewAtRecursive(local))
			return found;
	}
	return this;
}


// #pragma mark - Redrawing


void
BView::InvalidateFrameInParent()
{
	if (fWindow == nullptr || fParent == nullptr)
		return;
	fParent->Invalidate(fFrame);
}


BRect
BView::VisibleInWindow() const
{
	BRect rect = Bounds();
	const BView* view = this;
	while (rect.IsValid() && view != nullptr) {
		rect = view->ConvertToParent(rect);
		view = view->fParent;
		if (view != nullptr)
			rect = rect & view->Bounds();
	}
	return rect;
}


void
BView::Invalidate()
{
	Invalidate(Bounds());
}


void
BView::Invalidate(BRect rect)
{
	if (fWindow == nullptr || !rect.IsValid())
		return;
	if (!LockedByCaller(fWindow, "Invalidate"))
		return;
	rect = ConvertToWindow(rect) & VisibleInWindow();
	if (rect.IsValid())
		BWindowAccess::InvalidateWindowRect(fWindow, rect);
}


void
BView::Flush() const
{
}


void
BView::Sync() const
{
}


// #pragma mark - Drawing state


void
BView::SetHighColor(rgb_color color)
{
	fState->high = color;
}


void
BView::SetHighColor(uint8 r, uint8 g, uint8 b, uint8 a)
{
	SetHighColor(make_color(r, g, b, a));
}


rgb_color
BView::HighColor() const
{
	return fState->high;
}


void
BView::SetLowColor(rgb_color color)
{
	fState->low = color;
}


void
BView::SetLowColor(uint8 r, uint8 g, uint8 b, uint8 a)
{
	SetLowColor(make_color(r, g, b, a));
}


rgb_color
BView::LowColor() const
{
	return fState->low;
}


void
BView::SetViewColor(rgb_color color)
{
	if (color == fViewColor)
		return;
	fViewColor = color;
	Invalidate();
}


void
BView::SetViewColor(uint8 r, uint8 g, uint8 b, uint8 a)
{
	SetViewColor(make_color(r, g, b, a));
}


void
BView::SetDrawingMode(drawing_mode mode)
{
	fState->mode = mode;
}


drawing_mode
BView::DrawingMode() const
{
	return fState->mode;
}


void
BView::SetBlendingMode(source_alpha srcAlpha, alpha_function alphaFunc)
{
	fState->sourceAlpha = srcAlpha;
	fState->alphaFunction = alphaFunc;
}


void
BView::GetBlendingMode(source_alpha* srcAlpha, alpha_function* alphaFunc) const
{
	if (srcAlpha != nullptr)
		*srcAlpha = fState->sourceAlpha;
	if (alphaFunc != nullptr)
		*alphaFunc = fState->alphaFunction;
}


void
BView::SetPenSize(float size)
{
	fState->penSize = std::max(size, 0.0f);
}


float
BView::PenSize() const
{
	return fState->penSize;
}


void
BView::SetFont(const BFont* font, uint32 mask)
{
	if (font == nullptr)
		return;
	BFont& current = fState->font;
	if ((mask & B_FONT_ALL) == B_FONT_ALL) {
		current = *font;
		return;
	}
	if (mask & B_FONT_FAMILY_AND_STYLE)
		current.SetFamilyAndStyle(font->FamilyAndStyle());
	if (mask & B_FONT_SIZE)
		current.SetSize(font->Size());
	if (mask & B_FONT_SHEAR)
		current.SetShear(font->Shear());
	if (mask & B_FONT_ROTATION)
		current.SetRotation(font->Rotation());
	if (mask & B_FONT_SPACING)
		current.SetSpacing(font->Spacing());
	if (mask & B_FONT_FACE)
		current.SetFace(font->Face());
	if (mask & B_FONT_FLAGS)
		current.SetFlags(font->Flags());
}


void
BView::GetFont(BFont* font) const
{
	if (font != nullptr)
		*font = fState->font;
}


void
BView::SetFontSize(float size)
{
	fState->font.SetSize(size);
}


void
BView::GetFontHeight(font_height* height) const
{
	fState->font.GetHeight(height);
}


float
BView::StringWidth(const char* string) const
{
	return fState->font.StringWidth(string);
}


float
BView::StringWidth(const char* string, int32 length) const
{
	return fState->font.StringWidth(string, length);
}


void
BView::PushState()
{
	// The new level starts as a copy: a clip stays in force.
	fStateStack.push_back(*fState);
}


void
BView::PopState()
{
	if (fStateStack.empty()) {
		fprintf(stderr, "BView::PopState: no state was pushed\n");
		return;
	}
	*fState = fStateStack.back();
	fStateStack.pop_back();
}


void
BView::ClipToRect(BRect rect)
{
	// Within the pushed level's clip: a level can narrow it, never widen it.
	const ViewState* level = fStateStack.empty() ? nullptr : &fStateStack.back();
	if (!rect.IsValid()) {
		fState->hasClip = level != nullptr && level->hasClip;
		fState->clip = fState->hasClip ? level->clip : BRect();
		return;
	}
	if (level != nullptr && level->hasClip)
		rect = rect & level->clip;
	fState->hasClip = true;
	fState->clip = rect;
}


void
BView::MovePenTo(BPoint point)
{
	fState->pen = point;
}


void
BView::MovePenTo(float x, float y)
{
	MovePenTo(BPoint(x, y));
}


void
BView::MovePenBy(float x, float y)
{
	fState->pen += BPoint(x, y);
}


BPoint
BView::PenLocation() const
{
	return fState->pen;
}
