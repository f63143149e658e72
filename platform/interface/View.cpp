/*
 * Keeps the tree of views and carries window attachment, focus and wheel messages through it. A
 * view owns its children: AddChild takes them over, RemoveChild hands them back, and the
 * destructor deletes those that remain. Entering or leaving a window takes two passes over the
 * subtree, the first setting or clearing fWindow with a hook per view, the second calling the
 * "All" hooks once the first is complete. Changes to the tree of an attached view need the window
 * lock.
 */
#include <View.h>

#include <AppDefs.h>
#include <Message.h>
#include <ScrollBar.h>
#include <ViewLockingPrivate.h>
#include <ViewPrivate.h>
#include <Window.h>
#include <WindowStatePrivate.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

using platform::ViewState;


// A view outside a window can be changed without a lock. Otherwise a failed check is reported
// under the method's name and the caller is expected to give up.
bool
platform::ViewLockedByCaller(const BWindow* window, const char* method)
{
	if (window == nullptr || BWindowAccess::CanBeTouched(window))
		return true;
	fprintf(stderr, "BView::%s: the window must be locked\n", method);
	return false;
}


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
	// Makes the bar drop its pointer to this view, which it would otherwise use in its own
	// destructor.
	if (fVerticalScrollBar != nullptr)
		fVerticalScrollBar->SetTarget(static_cast<BView*>(nullptr));
	if (fParent != nullptr) {
		fprintf(stderr, "BView::~BView: \"%s\" is still a child; removing it first\n",
			Name() != nullptr ? Name() : "");
		// Runs before the children are deleted, so the whole subtree can still be detached from
		// the window. Overrides in derived classes are no longer reached for this view, since
		// their part is already destroyed.
		fParent->RemoveChild(this);
	}
	std::vector<BView*> children;
	// Empties the member first, so the list being walked cannot change while children are deleted.
	children.swap(fChildren);
	for (BView* child : children) {
		// With no parent set, the child's destructor skips the warning and the call to
		// RemoveChild.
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


// Has no effect outside a window. Giving up the focus clears it only if this view holds it.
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
		// The new focus is recorded before the old view is told, so the old view's
		// MakeFocus(false) finds itself replaced and doesn't clear it.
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


// A wheel message goes to a bar that targets this view, the vertical one first, or else climbs to
// the parent until some ancestor has a fitting bar. Other messages go straight to BHandler.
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
	// Reads fParent and not Parent(), which hides the window's top view and would let an attached
	// child through.
	if (child->fParent != nullptr || child->fWindow != nullptr) {
		fprintf(stderr, "BView::AddChild: \"%s\" already has a parent\n",
			child->Name() != nullptr ? child->Name() : "");
		return;
	}
	if (!ViewLockedByCaller(fWindow, "AddChild"))
		return;
	// A null or unknown "before" isn't found, so the child goes at the end.
	auto at = std::find(fChildren.begin(), fChildren.end(), before);
	fChildren.insert(at, child);
	child->fParent = this;
	child->SetNextHandler(this);
	// The links are already in place here, so the attach hooks can use the parent and siblings.
	if (fWindow != nullptr) {
		child->AttachTo(fWindow);
		child->CallAllAttached();
		child->InvalidateFrameInParent();
	}
}


// Unlinks the child without deleting it, so the caller owns it afterwards. Returns false if it
// isn't a direct child or the window isn't locked.
bool
BView::RemoveChild(BView* child)
{
	if (child == nullptr || child->fParent != this)
		return false;
	if (!ViewLockedByCaller(fWindow, "RemoveChild"))
		return false;
	if (fWindow != nullptr) {
		// The area is invalidated while the child still has its window and parent.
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
	// Goes through fParent, so a view directly under the window's top view can remove itself
	// although Parent() gives null.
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
	// A view with a parent is in that parent's list, so the search finds it and "at + 1" is valid.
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


// Searches depth first, starting with this view, and the first exact match wins; a duplicate name
// further on is not reached.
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


// Parents are attached before their children, so a child's AttachedToWindow finds its ancestors
// already in the window.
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
		// Skips a child removed by a hook, and one added by a hook, which AddChild has already
		// attached because fWindow was set.
		if (child->fParent == this && child->fWindow == nullptr)
			child->AttachTo(window);
	}
}


// Works from the leaves up: AllAttached runs on a view after its children's, when the whole
// subtree has its window.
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
	// The hook runs while fWindow is still set, and before the children are detached.
	DetachedFromWindow();
	std::vector<BView*> children = fChildren;
	for (BView* child : children) {
		if (child->fParent == this)
			child->DetachFrom(window);
	}
	// Lets the window's side deal with the departing view while it is still a registered handler.
	BWindowAccess::ViewDetaching(window, this);
	window->RemoveHandler(this);
	fWindow = nullptr;
}


// Runs after DetachFrom has finished, so AllDetached finds no window, and children are called
// before their parent.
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
