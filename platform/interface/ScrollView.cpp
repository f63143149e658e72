/*
 * Frames a target view with a border and optional scroll bars, all of them children of the scroll
 * view. The constructor derives its own frame from the target's, and LayOut does the reverse,
 * fitting target and bars into the current bounds. LayOut runs again whenever the target, border,
 * size or window attachment changes. The bars scroll the target by themselves; the code here only
 * links them to it and forwards wheel messages.
 */
#include <ScrollView.h>

#include <AppDefs.h>
#include <Message.h>
#include <ScrollBar.h>

#include <algorithm>
#include <cstdio>

namespace {

// Grows the target's frame by the border on each side and by the bars at the right and bottom.
// LayOut takes off the same amounts, so the target keeps its size at first. Without a target it
// starts from a one-pixel rectangle.
BRect
FrameAround(BView* target, border_style border, bool horizontal, bool vertical)
{
	BRect frame = target != nullptr ? target->Frame() : BRect(0, 0, 0, 0);
	float size = BScrollView::BorderSize(border);
	frame.InsetBy(-size, -size);
	if (vertical)
		frame.right += B_V_SCROLL_BAR_WIDTH;
	if (horizontal)
		frame.bottom += B_H_SCROLL_BAR_HEIGHT;
	return frame;
}

}	// namespace


BScrollView::BScrollView(const char* name, BView* target, uint32 resizingMode, uint32 flags,
	bool horizontal, bool vertical, border_style border)
	:
	BView(FrameAround(target, border, horizontal, vertical), name, resizingMode,
		flags | B_WILL_DRAW | B_FRAME_EVENTS),
	fTarget(target),
	fBorder(border)
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	if (target != nullptr) {
		if (target->Parent() != nullptr) {
			fprintf(stderr, "BScrollView::BScrollView: the target already has a parent\n");
			// AddChild refuses a view that still has a parent.
			target->RemoveSelf();
		}
		AddChild(target);
	}
	// The bars' frames come from LayOut; any frame does until then.
	if (vertical) {
		// The range of 0 to 0 leaves the bar disabled until SetRange is called. Its constructor
		// already links it to the target.
		fVertical = new BScrollBar(BRect(0, 0, B_V_SCROLL_BAR_WIDTH - 1, 30), "_VSB_",
			target, 0, 0, B_VERTICAL);
		AddChild(fVertical);
	}
	if (horizontal) {
		fHorizontal = new BScrollBar(BRect(0, 0, 30, B_H_SCROLL_BAR_HEIGHT - 1), "_HSB_",
			target, 0, 0, B_HORIZONTAL);
		AddChild(fHorizontal);
	}
	LayOut();
}


BScrollView::~BScrollView()
{
	// The children go in the order they were added; the bars must not
	// outlive their target's pointers to them.
	if (fVertical != nullptr)
		fVertical->SetTarget(static_cast<BView*>(nullptr));
	if (fHorizontal != nullptr)
		fHorizontal->SetTarget(static_cast<BView*>(nullptr));
}


// The thickness in pixels on each side, which must match the rings Draw strokes: two for the fancy
// border, one for the plain one.
float
BScrollView::BorderSize(border_style border)
{
	switch (border) {
		case B_FANCY_BORDER:
			return 2;
		case B_PLAIN_BORDER:
			return 1;
		case B_NO_BORDER:
			break;
	}
	return 0;
}


// Null if the view was built without a bar in that direction.
BScrollBar*
BScrollView::ScrollBar(orientation direction) const
{
	return direction == B_VERTICAL ? fVertical : fHorizontal;
}


// The old target is taken out but not deleted, so it is the caller's again. Null leaves the bars
// in place without a target.
void
BScrollView::SetTarget(BView* target)
{
	if (target == fTarget)
		return;
	if (fTarget != nullptr && fTarget->Parent() == this)
		RemoveChild(fTarget);
	fTarget = target;
	if (target != nullptr) {
		if (target->Parent() != nullptr)
			target->RemoveSelf();
		// Goes in front of the bars, the same child order the constructor makes; without bars
		// ChildAt gives null and the target is appended.
		AddChild(target, ChildAt(0));
	}
	if (fVertical != nullptr)
		fVertical->SetTarget(target);
	if (fHorizontal != nullptr)
		fHorizontal->SetTarget(target);
	LayOut();
}


void
BScrollView::SetBorder(border_style border)
{
	if (border == fBorder)
		return;
	fBorder = border;
	LayOut();
	Invalidate();
}


void
BScrollView::SetBorderHighlighted(bool highlighted)
{
	fHighlighted = highlighted;
}


// Gives the target what border and bars leave over, then sets the bars against its right and
// bottom edges. It reads only the current bounds and members, so repeated calls give the same
// result.
void
BScrollView::LayOut()
{
	BRect bounds = Bounds();
	float size = BorderSize(fBorder);
	BRect inner = bounds.InsetByCopy(size, size);
	if (fVertical != nullptr)
		inner.right -= B_V_SCROLL_BAR_WIDTH;
	if (fHorizontal != nullptr)
		inner.bottom -= B_H_SCROLL_BAR_HEIGHT;
	// In a view too small for border and bars the rectangle would turn inside out; this keeps it
	// at least one pixel wide and high.
	inner.right = std::max(inner.right, inner.left);
	inner.bottom = std::max(inner.bottom, inner.top);

	if (fTarget != nullptr) {
		// Moves and resizes only on a real difference, so a repeated layout leaves the target
		// undisturbed.
		if (fTarget->Frame().LeftTop() != inner.LeftTop())
			fTarget->MoveTo(inner.LeftTop());
		if (fTarget->Frame().Width() != inner.Width()
			|| fTarget->Frame().Height() != inner.Height()) {
			fTarget->ResizeTo(inner.Width(), inner.Height());
		}
	}
	if (fVertical != nullptr) {
		// Starts one pixel past the target and ends B_V_SCROLL_BAR_WIDTH past it; as edges are
		// inclusive, that is exactly the bar's width.
		BRect frame(inner.right + 1, inner.top, inner.right + B_V_SCROLL_BAR_WIDTH,
			inner.bottom);
		fVertical->MoveTo(frame.LeftTop());
		fVertical->ResizeTo(frame.Width(), frame.Height());
	}
	if (fHorizontal != nullptr) {
		BRect frame(inner.left, inner.bottom + 1, inner.right,
			inner.bottom + B_H_SCROLL_BAR_HEIGHT);
		fHorizontal->MoveTo(frame.LeftTop());
		fHorizontal->ResizeTo(frame.Width(), frame.Height());
	}
}


void
BScrollView::Draw(BRect)
{
	BRect bounds = Bounds();
	rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	// With both bars, neither covers the square where they meet, so it is filled here.
	if (fVertical != nullptr && fHorizontal != nullptr) {
		float size = BorderSize(fBorder);
		SetHighColor(panel);
		FillRect(BRect(fVertical->Frame().left, fHorizontal->Frame().top,
			bounds.right - size, bounds.bottom - size));
	}
	switch (fBorder) {
		case B_FANCY_BORDER:
			// A sunken frame: shadow at the top and left, light below and right,
			// then a dark line around the contents.
			SetHighColor(tint_color(panel, B_DARKEN_2_TINT));
			StrokeLine(bounds.LeftBottom(), bounds.LeftTop());
			StrokeLine(bounds.LeftTop(), bounds.RightTop());
			SetHighColor(tint_color(panel, B_LIGHTEN_2_TINT));
			StrokeLine(bounds.RightTop(), bounds.RightBottom());
			StrokeLine(bounds.RightBottom(), bounds.LeftBottom());
			SetHighColor(tint_color(panel, B_DARKEN_4_TINT));
			// The second ring, one pixel in, makes up the fancy border's thickness of 2.
			StrokeRect(bounds.InsetByCopy(1, 1));
			break;
		case B_PLAIN_BORDER:
			SetHighColor(tint_color(panel, B_DARKEN_4_TINT));
			StrokeRect(bounds);
			break;
		case B_NO_BORDER:
			break;
	}
}


void
BScrollView::MessageReceived(BMessage* message)
{
	if (message->what == B_MOUSE_WHEEL_CHANGED) {
		float dy = 0, dx = 0;
		message->FindFloat("be:wheel_delta_y", &dy);
		message->FindFloat("be:wheel_delta_x", &dx);
		// Vertical movement wins when both deltas are set. If the preferred bar is missing the
		// other one gets the message, and it reads the other axis itself when its own delta is 0.
		BScrollBar* bar = dy != 0 ? fVertical : fHorizontal;
		if (bar == nullptr)
			bar = fVertical != nullptr ? fVertical : fHorizontal;
		if (bar != nullptr && (dx != 0 || dy != 0)) {
			bar->MessageReceived(message);
			return;
		}
	}
	// Wheel messages without a bar or without movement go on to the base class, which can pass
	// them to the parent.
	BView::MessageReceived(message);
}


void
BScrollView::AttachedToWindow()
{
	BView::AttachedToWindow();
	LayOut();
}


void
BScrollView::FrameResized(float width, float height)
{
	BView::FrameResized(width, height);
	LayOut();
	// The border's light edges moved with the frame.
	Invalidate();
}
