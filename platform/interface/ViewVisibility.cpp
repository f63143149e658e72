#include <View.h>

#include <InterfacePrivate.h>
#include <ViewLockingPrivate.h>
#include <Window.h>
#include <WindowStatePrivate.h>


// #pragma mark - Visibility and input


void
BView::Hide()
{
	if (!ViewLockedByCaller(fWindow, "Hide"))
		return;
	if (fHideCount++ == 0)
		InvalidateFrameInParent();
}


void
BView::Show()
{
	if (!ViewLockedByCaller(fWindow, "Show"))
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
	if (!ViewLockedByCaller(fWindow, "Invalidate"))
		return;
	// A hidden view shows nothing to draw again; showing it invalidates its
	// frame. Views hidden behind the one shown in their place would
	// otherwise have it drawn again for every change of theirs.
	if (IsHidden())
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
