// The window's drawing: the invalid area of the view tree into the back
// buffer, then the buffer to the display server.
#include <Window.h>

#include <AppDefs.h>
#include <DisplayConnectionPrivate.h>
#include <View.h>
#include <ViewPainterPrivate.h>
#include <ViewPrivate.h>
#include <WindowStatePrivate.h>
#include <WindowTesting.h>

#include <cmath>
#include <cstdio>

using platform::ViewPainter;
using platform::ViewState;
using platform::WindowState;


void
BWindow::InvalidateWindowRect(BRect rect)
{
	rect = rect & Bounds();
	if (!rect.IsValid())
		return;
	fState->invalid = fState->invalid | rect;
	WakeForDrawing();
}


void
BWindow::WakeForDrawing()
{
	WindowState& state = *fState;
	// The window's own thread draws at the end of the batch it is in.
	if (!state.running || state.wakePosted || find_thread(nullptr) == Thread())
		return;
	state.wakePosted = true;
	if (PostMessage(B_INVALIDATE) != B_OK)
		state.wakePosted = false;
}


void
BWindow::EnsureBuffer()
{
	WindowState& state = *fState;
	BRect bounds = Bounds();
	platform::DisplayConnection* display = platform::GetDisplayConnection();
	float ratio = display != nullptr ? display->DevicePixelRatio(state.frame) : 1.0f;
	if (!(ratio > 0) || !std::isfinite(ratio))
		ratio = 1;
	int width = int(std::ceil((bounds.IntegerWidth() + 1) * ratio));
	int height = int(std::ceil((bounds.IntegerHeight() + 1) * ratio));
	if (!state.buffer.isNull() && state.buffer.width() == width
		&& state.buffer.height() == height && state.pixelRatio == ratio)
		return;
	state.buffer = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
	state.buffer.setDevicePixelRatio(ratio);
	state.buffer.fill(Qt::white);
	state.pixelRatio = ratio;
	state.invalid = bounds;
}


void
BWindow::DrawView(BView* view, BRect dirty)
{
	if (BViewAccess::HideCount(view) > 0)
		return;
	BRect visible = view->VisibleInWindow() & dirty;
	if (!visible.IsValid())
		return;
	BPoint origin = view->ConvertToWindow(B_ORIGIN);
	BRect update = view->ConvertFromWindow(visible);
	QPainter& qpainter = *fState->passPainter;
	{
		ViewPainter painter(qpainter, origin, visible);
		rgb_color viewColor = view->ViewColor();
		if (viewColor != B_TRANSPARENT_COLOR) {
			ViewState erase;
			erase.high = viewColor;
			painter.FillRect(erase, update, B_SOLID_HIGH);
		}
		if ((view->Flags() & B_WILL_DRAW) != 0) {
			BViewAccess::SetPainter(view, &painter);
			view->Draw(update);
			BViewAccess::SetPainter(view, nullptr);
		}
	}
	// Copied: a Draw hook must not change the tree, but a bad one may.
	std::vector<BView*> children = BViewAccess::Children(view);
	for (BView* child : children) {
		if (child->Window() == this)
			DrawView(child, visible);
	}
	if ((view->Flags() & B_DRAW_ON_CHILDREN) != 0) {
		ViewPainter painter(qpainter, origin, visible);
		BViewAccess::SetPainter(view, &painter);
		view->DrawAfterChildren(update);
		BViewAccess::SetPainter(view, nullptr);
	}
}


void
BWindow::DrawInvalid()
{
	WindowState& state = *fState;
	if (state.updatesDisabled > 0 || state.passPainter != nullptr)
		return;
	EnsureBuffer();
	if (!state.invalid.IsValid())
		return;
	BRect dirty = state.invalid;
	state.invalid = BRect();
	QPainter painter(&state.buffer);
	state.passPainter = &painter;
	DrawView(fTopView, dirty);
	state.passPainter = nullptr;
	painter.end();
	state.bufferChanged = true;
	state.drawCount++;
}


void
BWindow::Present()
{
	WindowState& state = *fState;
	if (!state.bufferChanged)
		return;
	state.bufferChanged = false;
	platform::DisplayConnection* display = platform::GetDisplayConnection();
	if (display != nullptr && state.created)
		display->Present(state.id, state.buffer);
}


void
BWindow::DispatchBatchDone()
{
	DrawInvalid();
	Present();
	// A Draw hook that invalidated again (an animation) gets another round.
	WindowState& state = *fState;
	if (state.invalid.IsValid() && state.updatesDisabled == 0 && !state.wakePosted) {
		state.wakePosted = true;
		if (PostMessage(B_INVALIDATE) != B_OK)
			state.wakePosted = false;
	}
}


void
BWindow::UpdateIfNeeded()
{
	if (!CanBeTouched()) {
		fprintf(stderr, "BWindow::UpdateIfNeeded: the window must be locked\n");
		return;
	}
	DrawInvalid();
	Present();
}


void
BWindow::DisableUpdates()
{
	fState->updatesDisabled++;
}


void
BWindow::EnableUpdates()
{
	if (fState->updatesDisabled > 0 && --fState->updatesDisabled == 0)
		WakeForDrawing();
}


namespace platform {

void
SetWindowKind(BWindow* window, WindowKind kind)
{
	if (window != nullptr)
		BWindowAccess::State(window).kind = kind;
}


WindowKind
GetWindowKind(const BWindow* window)
{
	return BWindowAccess::State(window).kind;
}


int64
WindowId(const BWindow* window)
{
	return BWindowAccess::State(window).id;
}


QImage
WindowBuffer(BWindow* window)
{
	if (window == nullptr || !window->Lock())
		return QImage();
	BWindowAccess::Draw(window);
	QImage copy = BWindowAccess::State(window).buffer.copy();
	window->Unlock();
	return copy;
}


void
DrawNowForTesting(BWindow* window)
{
	if (window == nullptr || !window->Lock())
		return;
	BWindowAccess::Draw(window);
	BWindowAccess::Present(window);
	window->Unlock();
}


int64
DrawCount(BWindow* window)
{
	if (window == nullptr || !window->Lock())
		return -1;
	int64 count = BWindowAccess::State(window).drawCount;
	window->Unlock();
	return count;
}

}	// namespace platform
