#include <Window.h>

#include <AppDefs.h>
#include <Application.h>
#include <Message.h>
#include <MessageGeometry.h>
#include <View.h>
#include <ViewPrivate.h>
#include <WindowStatePrivate.h>

#include <cstring>
#include <utility>
#include <vector>

using platform::WindowState;

namespace {

// The views under top, top itself left out, that want a hook called, in tree
// order. Hooks may remove or delete views, their own or others: the caller
// lists first, and calls only the views whose messenger still finds them in
// the window.
template<typename Wanted>
std::vector<std::pair<BView*, BMessenger>>
ViewsToCall(BView* top, BWindow* window, Wanted wanted)
{
	std::vector<std::pair<BView*, BMessenger>> views;
	std::vector<BView*> pending{top};
	while (!pending.empty()) {
		BView* view = pending.back();
		pending.pop_back();
		if (view != top && wanted(view))
			views.emplace_back(view, BMessenger(view, window));
		const std::vector<BView*>& children = BViewAccess::Children(view);
		pending.insert(pending.end(), children.rbegin(), children.rend());
	}
	return views;
}

}	// namespace


// #pragma mark - Dispatching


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
	auto pulsing = ViewsToCall(top, this, [](BView* view) {
		return (view->Flags() & B_PULSE_NEEDED) != 0 && !view->IsHidden();
	});
	for (auto& [view, messenger] : pulsing) {
		if (messenger.IsValid())
			view->Pulse();
	}
}


void
BWindow::NotifyActivated(bool active)
{
	auto views = ViewsToCall(fTopView, this, [](BView*) { return true; });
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
