#include <Window.h>

#include <AppDefs.h>
#include <Application.h>
#include <DisplayConnectionPrivate.h>
#include <InterfacePrivate.h>
#include <Message.h>
#include <MessageGeometry.h>
#include <View.h>
#include <ViewPrivate.h>
#include <WindowStatePrivate.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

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
	if (platform::DisplayConnection* display = platform::GetDisplayConnection();
			display != nullptr && fState->created) {
		display->DestroyWindow(fState->id);
	}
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
		if (platform::DisplayConnection* display = platform::GetDisplayConnection();
				display != nullptr && fState->created) {
			display->HideWindow(fState->id);
		}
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


void
BWindow::MessageReceived(BMessage* message)
{
	BLooper::MessageReceived(message);
}


void
BWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (handler != this) {
		BLooper::DispatchMessage(message, handler);
		return;
	}
	switch (message->what) {
		case B_MOUSE_DOWN:
		case B_MOUSE_UP:
		case B_MOUSE_MOVED:
			HandleMouse(message);
			break;
		case B_KEY_DOWN:
		case B_KEY_UP:
		case B_UNMAPPED_KEY_DOWN:
		case B_UNMAPPED_KEY_UP:
			HandleKey(message);
			break;
		case B_MOUSE_WHEEL_CHANGED:
			HandleWheel(message);
			break;
		case B_WINDOW_RESIZED:
			HandleResized(message);
			break;
		case B_WINDOW_MOVED:
			HandleMoved(message);
			break;
		case B_WINDOW_ACTIVATED: {
			bool active = message->GetBool("active", true);
			if (active == fState->active)
				break;
			fState->active = active;
			WindowActivated(active);
			NotifyActivated(active);
			break;
		}
		case B_PULSE:
			PulseTree(fTopView);
			break;
		case B_INVALIDATE:
			// The batch's end draws.
			fState->wakePosted = false;
			break;
		case B_QUIT_REQUESTED:
			if (QuitRequested()) {
				if ((fFlags & B_QUIT_ON_WINDOW_CLOSE) != 0)
					be_app_messenger.SendMessage(B_QUIT_REQUESTED);
				Quit();
			}
			break;
		default:
			BLooper::DispatchMessage(message, handler);
			break;
	}
}


void
BWindow::PulseTree(BView* top)
{
	// Hooks may remove or delete views, their own or others: list first, and
	// call only the views a messenger still finds in this window.
	std::vector<std::pair<BView*, BMessenger>> pulsing;
	std::vector<BView*> pending{top};
	while (!pending.empty()) {
		BView* view = pending.back();
		pending.pop_back();
		if (view != fTopView && (view->Flags() & B_PULSE_NEEDED) != 0 && !view->IsHidden())
			pulsing.emplace_back(view, BMessenger(view, this));
		const std::vector<BView*>& children = BViewAccess::Children(view);
		pending.insert(pending.end(), children.rbegin(), children.rend());
	}
	for (auto& [view, messenger] : pulsing) {
		if (messenger.IsValid())
			view->Pulse();
	}
}


void
BWindow::NotifyActivated(bool active)
{
	std::vector<std::pair<BView*, BMessenger>> views;
	std::vector<BView*> pending{fTopView};
	while (!pending.empty()) {
		BView* view = pending.back();
		pending.pop_back();
		if (view != fTopView)
			views.emplace_back(view, BMessenger(view, this));
		const std::vector<BView*>& children = BViewAccess::Children(view);
		pending.insert(pending.end(), children.rbegin(), children.rend());
	}
	for (auto& [view, messenger] : views) {
		if (messenger.IsValid())
			view->WindowActivated(active);
	}
}


// #pragma mark - Input


void
BWindow::HandleMouse(BMessage* message)
{
	BPoint where;
	if (FindPoint(message, "where", &where) != B_OK)
		return;
	uint32 buttons = uint32(message->GetInt32("buttons", 0));
	WindowState& state = *fState;
	state.mouseWhere = where;
	const BMessage* dragMessage = nullptr;

	if (message->what == B_MOUSE_DOWN) {
		state.mouseButtons = buttons;
		BView* view = FindView(where);
		state.mouseView = view;
		if (view != nullptr)
			view->MouseDown(view->ConvertFromWindow(where));
		return;
	}
	if (message->what == B_MOUSE_UP) {
		state.mouseButtons = buttons;
		BView* view = state.mouseView != nullptr ? state.mouseView : FindView(where);
		if (buttons == 0)
			state.mouseView = nullptr;
		if (view != nullptr)
			view->MouseUp(view->ConvertFromWindow(where));
		return;
	}

	// Moves: while a press is held they all go to the pressed view.
	state.mouseButtons = buttons;
	if (state.mouseView != nullptr && buttons != 0) {
		BView* view = state.mouseView;
		BPoint local = view->ConvertFromWindow(where);
		bool inside = view->Bounds().Contains(local);
		view->MouseMoved(local, inside ? B_INSIDE_VIEW : B_OUTSIDE_VIEW, dragMessage);
		return;
	}
	if (buttons == 0)
		state.mouseView = nullptr;
	BView* view = FindView(where);
	BView* last = state.lastMovedView;
	if (view != last) {
		state.lastMovedView = view;
		if (last != nullptr)
			last->MouseMoved(last->ConvertFromWindow(where), B_EXITED_VIEW, dragMessage);
		// The exit hook may have removed the view.
		if (view != nullptr && state.lastMovedView == view)
			view->MouseMoved(view->ConvertFromWindow(where), B_ENTERED_VIEW, dragMessage);
	} else if (view != nullptr) {
		view->MouseMoved(view->ConvertFromWindow(where), B_INSIDE_VIEW, dragMessage);
	}
}


void
BWindow::HandleKey(BMessage* message)
{
	const char* bytes = nullptr;
	if (message->FindString("bytes", &bytes) != B_OK || bytes == nullptr)
		bytes = "";
	if (message->what == B_KEY_DOWN && (fFlags & B_CLOSE_ON_ESCAPE) != 0
		&& bytes[0] == B_ESCAPE && bytes[1] == '\0') {
		PostMessage(B_QUIT_REQUESTED);
		return;
	}
	BView* focus = fState->focus;
	if (focus == nullptr)
		return;
	int32 length = int32(strlen(bytes));
	if (message->what == B_KEY_DOWN)
		focus->KeyDown(bytes, length);
	else if (message->what == B_KEY_UP)
		focus->KeyUp(bytes, length);
	else
		focus->MessageReceived(message);
}


void
BWindow::HandleWheel(BMessage* message)
{
	BPoint where;
	if (FindPoint(message, "where", &where) == B_OK)
		fState->mouseWhere = where;
	BView* view = FindView(fState->mouseWhere);
	if (view != nullptr)
		view->MessageReceived(message);
}


void
BWindow::HandleResized(BMessage* message)
{
	float width, height;
	if (message->FindFloat("width", &width) != B_OK
		|| message->FindFloat("height", &height) != B_OK)
		return;
	BRect frame = fState->frame;
	if (width == frame.Width() && height == frame.Height())
		return;
	fState->frame.right = frame.left + width;
	fState->frame.bottom = frame.top + height;
	BViewAccess::SetFrame(fTopView, Bounds(), true);
	InvalidateWindowRect(Bounds());
	FrameResized(width, height);
}


void
BWindow::HandleMoved(BMessage* message)
{
	BPoint where;
	if (FindPoint(message, "where", &where) != B_OK || where == fState->frame.LeftTop())
		return;
	fState->frame.OffsetTo(where);
	FrameMoved(where);
}


void
BWindow::ViewDetaching(BView* view)
{
	WindowState& state = *fState;
	if (state.focus == view)
		state.focus = nullptr;
	if (state.mouseView == view)
		state.mouseView = nullptr;
	if (state.lastMovedView == view)
		state.lastMovedView = nullptr;
}


// Hooks: the defaults do nothing.

void BWindow::FrameMoved(BPoint) {}
void BWindow::FrameResized(float, float) {}
void BWindow::WindowActivated(bool) {}
void BWindow::MenusBeginning() {}
void BWindow::MenusEnded() {}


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
	if (platform::DisplayConnection* display = platform::GetDisplayConnection();
			display != nullptr && fState->created) {
		display->MoveWindow(fState->id, where);
	}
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
	if (platform::DisplayConnection* display = platform::GetDisplayConnection();
			display != nullptr && fState->created) {
		display->ResizeWindow(fState->id, width, height);
	}
	FrameResized(width, height);
}


void
BWindow::SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight)
{
	fState->minWidth = std::max(0.0f, minWidth);
	fState->maxWidth = std::max(fState->minWidth, maxWidth);
	fState->minHeight = std::max(0.0f, minHeight);
	fState->maxHeight = std::max(fState->minHeight, maxHeight);
	if (platform::DisplayConnection* display = platform::GetDisplayConnection();
			display != nullptr && fState->created) {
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


void
BWindow::SetTitle(const char* title)
{
	fState->title = title != nullptr ? title : "";
	SetName(fState->title.c_str());
	if (platform::DisplayConnection* display = platform::GetDisplayConnection();
			display != nullptr && fState->created) {
		display->SetTitle(fState->id, fState->title);
	}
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
	platform::DisplayConnection* display = platform::GetDisplayConnection();
	if (display != nullptr && fState->created && active) {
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
