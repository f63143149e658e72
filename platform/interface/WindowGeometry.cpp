#include <Window.h>

#include <View.h>
#include <ViewPrivate.h>
#include <WindowNativePrivate.h>
#include <WindowStatePrivate.h>

#include <algorithm>


// #pragma mark - Geometry


BRect
BWindow::Bounds() const
{
	return BRect(0, 0, fState->frame.Width(), fState->frame.Height());
}


BRect
BWindow::Frame() const
{
	return fState->frame;
}


void
BWindow::MoveBy(float dx, float dy)
{
	MoveTo(fState->frame.left + dx, fState->frame.top + dy);
}


void
BWindow::MoveTo(BPoint where)
{
	if (where == fState->frame.LeftTop())
		return;
	fState->frame.OffsetTo(where);
	if (platform::DisplayConnection* display = platform::NativeDisplay(*fState))
		display->MoveWindow(fState->id, where);
	FrameMoved(where);
}


void
BWindow::MoveTo(float x, float y)
{
	MoveTo(BPoint(x, y));
}


void
BWindow::ResizeBy(float dx, float dy)
{
	ResizeTo(fState->frame.Width() + dx, fState->frame.Height() + dy);
}


void
BWindow::ResizeTo(float width, float height)
{
	width = std::clamp(width, fState->minWidth, std::max(fState->minWidth, fState->maxWidth));
	height = std::clamp(height, fState->minHeight,
		std::max(fState->minHeight, fState->maxHeight));
	BRect frame = fState->frame;
	if (width == frame.Width() && height == frame.Height())
		return;
	fState->frame.right = frame.left + width;
	fState->frame.bottom = frame.top + height;
	BViewAccess::SetFrame(fTopView, Bounds(), true);
	InvalidateWindowRect(Bounds());
	if (platform::DisplayConnection* display = platform::NativeDisplay(*fState))
		display->ResizeWindow(fState->id, width, height);
	FrameResized(width, height);
}


void
BWindow::SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight)
{
	fState->minWidth = std::max(0.0f, minWidth);
	fState->maxWidth = std::max(fState->minWidth, maxWidth);
	fState->minHeight = std::max(0.0f, minHeight);
	fState->maxHeight = std::max(fState->minHeight, maxHeight);
	if (platform::DisplayConnection* display = platform::NativeDisplay(*fState)) {
		display->SetSizeLimits(fState->id, fState->minWidth, fState->maxWidth,
			fState->minHeight, fState->maxHeight);
	}
	BRect frame = fState->frame;
	float width = std::clamp(frame.Width(), fState->minWidth, fState->maxWidth);
	float height = std::clamp(frame.Height(), fState->minHeight, fState->maxHeight);
	if (width != frame.Width() || height != frame.Height())
		ResizeTo(width, height);
}


void
BWindow::GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight,
	float* maxHeight) const
{
	if (minWidth != nullptr)
		*minWidth = fState->minWidth;
	if (maxWidth != nullptr)
		*maxWidth = fState->maxWidth;
	if (minHeight != nullptr)
		*minHeight = fState->minHeight;
	if (maxHeight != nullptr)
		*maxHeight = fState->maxHeight;
}


void
BWindow::CenterOnScreen()
{
	platform::DisplayConnection* display = platform::GetDisplayConnection();
	BRect screen = display != nullptr ? display->ScreenFrame() : BRect(0, 0, 1023, 767);
	BRect frame = fState->frame;
	MoveTo(std::max(0.0f, screen.left + (screen.Width() - frame.Width()) / 2),
		std::max(0.0f, screen.top + (screen.Height() - frame.Height()) / 2));
}


BPoint
BWindow::ConvertToScreen(BPoint point) const
{
	return point + fState->frame.LeftTop();
}


void
BWindow::ConvertToScreen(BPoint* point) const
{
	*point = ConvertToScreen(*point);
}


BRect
BWindow::ConvertToScreen(BRect rect) const
{
	return rect.OffsetByCopy(fState->frame.LeftTop());
}


void
BWindow::ConvertToScreen(BRect* rect) const
{
	*rect = ConvertToScreen(*rect);
}


BPoint
BWindow::ConvertFromScreen(BPoint point) const
{
	return point - fState->frame.LeftTop();
}


void
BWindow::ConvertFromScreen(BPoint* point) const
{
	*point = ConvertFromScreen(*point);
}


BRect
BWindow::ConvertFromScreen(BRect rect) const
{
	return rect.OffsetByCopy(-fState->frame.left, -fState->frame.top);
}


void
BWindow::ConvertFromScreen(BRect* rect) const
{
	*rect = ConvertFromScreen(*rect);
}
