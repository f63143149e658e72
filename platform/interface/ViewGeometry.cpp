/*
 * Keeps a view's frame and scroll offset, and converts points between view, parent, window and
 * screen. The frame is in the parent's coordinates, while the view's own coordinates start at the
 * scroll offset; the conversions up to the window are built from these two. Moves and resizes end
 * in SetFrame, which passes a size change down to the children through ParentResized before it
 * calls the view's own hooks. MoveBy, ResizeBy and ScrollTo check the window's lock, but SetFrame
 * and ParentResized do not.
 */
#include <View.h>

#include <ScrollBar.h>
#include <ViewLockingPrivate.h>
#include <Window.h>
#include <WindowStatePrivate.h>

#include <algorithm>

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
			// Left and top rules, like any other value, leave the edge where it is.
			return 0;
	}
}

}	// namespace


// #pragma mark - Geometry


BRect
BView::Bounds() const
{
	// The size comes from the frame, the corner from the scroll offset: frame (10, 10, 109, 59)
	// scrolled to (0, 50) gives (0, 50, 99, 99).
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
	// Runs once with the old frame and again below with the new one, so that both the area left
	// and the area entered get repainted.
	InvalidateFrameInParent();
	fFrame = frame;
	float dx = frame.Width() - old.Width();
	float dy = frame.Height() - old.Height();
	if (dx != 0 || dy != 0) {
		// Works on a copy, because a child's frame hooks run inside this loop and may add or
		// remove children.
		std::vector<BView*> children = fChildren;
		for (BView* child : children)
			child->ParentResized(dx, dy);
	}
	InvalidateFrameInParent();
	// The children are already laid out here, so a hook sees their new frames. They notify on
	// their own, even when notify is false for this view.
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
	// Four bits per edge, from the top: left, top, right, bottom. If the parent grows 20 wider, a
	// fixed left with a following right widens the view by 20; two centred edges move it by 10.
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
	if (!ViewLockedByCaller(fWindow, "MoveBy"))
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
	if (!ViewLockedByCaller(fWindow, "ResizeBy"))
		return;
	BRect frame = fFrame;
	// Shrinking stops at a width of -1, the empty rectangle: left 10 and right 50 with dx -100
	// give right 9.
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
	if (!ViewLockedByCaller(fWindow, "ScrollTo"))
		return;
	if (where == fScroll)
		return;
	// Must be stored before the bars are updated, since the check that ends their call back
	// compares against this value.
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
	// The XOR leaves the bits that differ, so the window hears only of a real change in the pulse
	// flag, and after the new flags are in place.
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
	// With scroll (0, 50) and the frame's corner at (10, 20), the point (5, 60) becomes (15, 30).
	// ConvertFromParent undoes exactly this.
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
	// Climbs to the topmost view, whose parent coordinates count as the window's. This also works
	// without a window.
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
	// Every step up is a plain shift, so subtracting the place of the view's (0, 0) reverses the
	// whole chain at once.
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
	// Without a window the point stays in the topmost view's parent coordinates.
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


// #pragma mark - Hit testing


BView*
BView::ViewAtRecursive(BPoint pointInParent)
{
	// A hidden view or a miss rules out the whole subtree, so a child is never found where it
	// sticks out of its parent.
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
