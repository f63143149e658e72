#include <Window.h>

#include <AppDefs.h>
#include <Message.h>
#include <View.h>
#include <ViewPrivate.h>
#include <WindowNativePrivate.h>
#include <WindowStatePrivate.h>

#include <algorithm>
#include <atomic>

using platform::WindowKind;
using platform::WindowState;

namespace {

std::atomic<int64> sNextWindowId{1};


WindowKind
KindFor(window_type type)
{
	switch (type) {
		case B_MODAL_WINDOW:
			return WindowKind::kDialog;
		case B_BORDERED_WINDOW:
		case B_NO_BORDER_WINDOW:
			return WindowKind::kPlain;
		default:
			return WindowKind::kNormal;
	}
}


window_type
TypeFor(window_look look)
{
	switch (look) {
		case B_BORDERED_WINDOW_LOOK:
			return B_BORDERED_WINDOW;
		case B_NO_BORDER_WINDOW_LOOK:
			return B_NO_BORDER_WINDOW;
		case B_DOCUMENT_WINDOW_LOOK:
			return B_DOCUMENT_WINDOW;
		case B_MODAL_WINDOW_LOOK:
			return B_MODAL_WINDOW;
		case B_FLOATING_WINDOW_LOOK:
			return B_FLOATING_WINDOW;
		default:
			return B_TITLED_WINDOW;
	}
}


bool
NeedsPulse(const BView* view)
{
	if ((view->Flags() & B_PULSE_NEEDED) != 0)
		return true;
	for (const BView* child : BViewAccess::Children(view)) {
		if (NeedsPulse(child))
			return true;
	}
	return false;
}


}	// namespace


BWindow::BWindow(BRect frame, const char* title, window_type type, uint32 flags,
	uint32 workspace)
	:
	BLooper(title),
	fType(type)
{
	Init(frame, title, flags, workspace);
}


BWindow::BWindow(BRect frame, const char* title, window_look look, window_feel,
	uint32 flags, uint32 workspace)
	:
	BLooper(title),
	fType(TypeFor(look))
{
	Init(frame, title, flags, workspace);
}


void
BWindow::Init(BRect frame, const char* title, uint32 flags, uint32 workspace)
{
	fState = std::make_unique<WindowState>();
	fState->title = title != nullptr ? title : "";
	fState->frame = frame;
	fState->kind = KindFor(fType);
	fState->id = sNextWindowId.fetch_add(1);
	fFlags = flags;
	fWorkspaces = workspace;

	fTopView = new BView(Bounds(), "top view", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	BViewAccess::AttachTo(fTopView, this);
	fTopView->SetNextHandler(this);
}


BWindow::~BWindow()
{
	fState->pulse.Stop();
	if (platform::DisplayConnection* display = platform::NativeDisplay(*fState))
		display->DestroyWindow(fState->id);
	BViewAccess::DetachFrom(fTopView, this);
	BViewAccess::CallAllDetached(fTopView);
	delete fTopView;
	fTopView = nullptr;
}


bool
BWindow::CanBeTouched() const
{
	return !fState->running || IsLocked();
}


// #pragma mark - Showing and quitting


void
BWindow::Show()
{
	bool running = fState->running;
	if (running && !Lock())
		return;
	if (fState->hideCount > 0 && --fState->hideCount == 0) {
		platform::DisplayConnection* display = platform::GetDisplayConnection();
		if (display != nullptr && !fState->created) {
			platform::NativeWindowParams params;
			params.frame = fState->frame;
			params.title = fState->title;
			params.kind = fState->kind;
			params.flags = fFlags;
			params.minWidth = fState->minWidth;
			params.maxWidth = fState->maxWidth;
			params.minHeight = fState->minHeight;
			params.maxHeight = fState->maxHeight;
			display->CreateWindow(fState->id, params, BMessenger(this));
			fState->created = true;
		}
		InvalidateWindowRect(Bounds());
		if (display != nullptr)
			display->ShowWindow(fState->id);
		if (!running) {
			fState->running = true;
			// The first batch draws everything.
			fState->wakePosted = true;
			PostMessage(B_INVALIDATE);
			Run();
		}
	}
	if (running)
		Unlock();
}


void
BWindow::Hide()
{
	bool running = fState->running;
	if (running && !Lock())
		return;
	if (fState->hideCount++ == 0) {
		if (platform::DisplayConnection* display = platform::NativeDisplay(*fState))
			display->HideWindow(fState->id);
	}
	if (running)
		Unlock();
}


bool
BWindow::IsHidden() const
{
	return fState->hideCount > 0;
}


void
BWindow::Quit()
{
	// Never shown: the looper deletes the window at once; shown: its thread
	// does, on its way out.
	fState->pulse.Stop();
	BLooper::Quit();
}


bool
BWindow::QuitRequested()
{
	return true;
}


// Hooks: the defaults do nothing.

void BWindow::FrameMoved(BPoint) {}
void BWindow::FrameResized(float, float) {}
void BWindow::WindowActivated(bool) {}
void BWindow::MenusBeginning() {}
void BWindow::MenusEnded() {}


// #pragma mark - Title and activation


void
BWindow::SetTitle(const char* title)
{
	fState->title = title != nullptr ? title : "";
	SetName(fState->title.c_str());
	if (platform::DisplayConnection* display = platform::NativeDisplay(*fState))
		display->SetTitle(fState->id, fState->title);
}


const char*
BWindow::Title() const
{
	return fState->title.c_str();
}


void
BWindow::SetFlags(uint32 flags)
{
	fFlags = flags;
}


void
BWindow::Activate(bool active)
{
	platform::DisplayConnection* display = platform::NativeDisplay(*fState);
	if (display != nullptr && active) {
		display->ActivateWindow(fState->id);
		return;
	}
	// Unseen windows activate at once; the hooks run on the window's thread.
	BMessage message(B_WINDOW_ACTIVATED);
	message.AddBool("active", active);
	PostMessage(&message);
}


bool
BWindow::IsActive() const
{
	return fState->active;
}


// #pragma mark - Views


void
BWindow::AddChild(BView* child, BView* before)
{
	fTopView->AddChild(child, before);
}


bool
BWindow::RemoveChild(BView* child)
{
	return fTopView->RemoveChild(child);
}


int32
BWindow::CountChildren() const
{
	return fTopView->CountChildren();
}


BView*
BWindow::ChildAt(int32 index) const
{
	return fTopView->ChildAt(index);
}


BView*
BWindow::FindView(const char* name) const
{
	for (BView* child : BViewAccess::Children(fTopView)) {
		if (BView* found = child->FindView(name))
			return found;
	}
	return nullptr;
}


BView*
BWindow::FindView(BPoint point) const
{
	BView* view = BViewAccess::ViewAt(fTopView, point);
	return view != fTopView ? view : nullptr;
}


BView*
BWindow::CurrentFocus() const
{
	return fState->focus;
}


BView*
BWindow::LastMouseMovedView() const
{
	return fState->lastMovedView;
}


// #pragma mark - Pulse


void
BWindow::SetPulseRate(bigtime_t rate)
{
	fState->pulseRate = std::max(bigtime_t(0), rate);
	StartPulse();
}


bigtime_t
BWindow::PulseRate() const
{
	return fState->pulseRate;
}


void
BWindow::StartPulse()
{
	if (fState->pulseRate > 0 && NeedsPulse(fTopView) && fState->running)
		fState->pulse.Start(BMessenger(this), fState->pulseRate);
	else if (fState->pulseRate <= 0)
		fState->pulse.Stop();
}


void
BWindow::StopPulse()
{
	fState->pulse.Stop();
}


void
BWindow::ThreadStarted()
{
	StartPulse();
}
