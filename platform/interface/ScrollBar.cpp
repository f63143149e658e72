/*
 * Maps a number in [fMin, fMax] to the position of a thumb between two arrow buttons, and to the
 * scroll position of a target view. Clicks, drags and wheel turns end in SetValue, which rounds,
 * clamps, stores and redraws, then scrolls the target through ValueChanged. The geometry is
 * computed afresh from the bounds by a chain of small helpers that drawing and mouse handling
 * share. Bar and target point at each other, and SetTarget keeps both ends of that link in step.
 */
#include <ScrollBar.h>

#include <AppDefs.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <Window.h>

#include <algorithm>
#include <cmath>

namespace {

// Keeps the thumb large enough to grab when the content is very long; ThumbLength still caps it at
// the track's length.
constexpr float kMinThumbLength = 12.0f;
// Lines scrolled per wheel notch.
constexpr float kWheelLines = 3.0f;

rgb_color
TrackColor()
{
	return tint_color(ui_color(B_PANEL_BACKGROUND_COLOR), B_DARKEN_2_TINT);
}

}	// namespace


// Reversed limits are put in order, and the value starts at the lower one without a ValueChanged
// call, so construction scrolls nothing.
BScrollBar::BScrollBar(BRect frame, const char* name, BView* target, float min, float max,
	orientation direction)
	:
	BView(frame, name,
		direction == B_VERTICAL ? B_FOLLOW_TOP_BOTTOM | B_FOLLOW_RIGHT
			: B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM,
		B_WILL_DRAW | B_FRAME_EVENTS),
	fOrientation(direction),
	fMin(std::min(min, max)),
	fMax(std::max(min, max)),
	fValue(std::min(min, max))
{
	SetViewColor(TrackColor());
	SetTarget(target);
}


BScrollBar::~BScrollBar()
{
	// Clears the target's pointer to this bar. The cast picks the BView* overload, as a bare
	// nullptr would also match the const char* one.
	SetTarget(static_cast<BView*>(nullptr));
}


void
BScrollBar::SetValue(float value)
{
	// NaN passes through std::clamp and differs from every value, so it would be stored as a
	// change.
	if (std::isnan(value))
		return;
	value = std::clamp(std::round(value), fMin, fMax);
	if (value == fValue)
		return;
	// Stored before ValueChanged runs, so a nested call with the same value stops at the
	// comparison above.
	fValue = value;
	if (Window() != nullptr)
		Invalidate();
	ValueChanged(value);
}


// Scrolls along the bar's own axis and keeps the target's other coordinate. A target already at
// that position is left alone.
void
BScrollBar::ValueChanged(float newValue)
{
	if (fTarget == nullptr)
		return;
	BRect bounds = fTarget->Bounds();
	if (fOrientation == B_VERTICAL) {
		if (bounds.top != newValue)
			fTarget->ScrollTo(BPoint(bounds.left, newValue));
	} else if (bounds.left != newValue) {
		fTarget->ScrollTo(BPoint(newValue, bounds.top));
	}
}


void
BScrollBar::SetProportion(float proportion)
{
	if (std::isnan(proportion))
		return;
	proportion = std::clamp(proportion, 0.0f, 1.0f);
	if (proportion == fProportion)
		return;
	fProportion = proportion;
	if (Window() != nullptr)
		Invalidate();
}


// Accepts the limits in either order. The target hears of it only if the new range pushes the
// value: at 80, a range of 0 to 50 moves it to 50, while 0 to 100 leaves it.
void
BScrollBar::SetRange(float min, float max)
{
	if (std::isnan(min) || std::isnan(max))
		return;
	if (min > max)
		std::swap(min, max);
	fMin = std::round(min);
	fMax = std::round(max);
	if (Window() != nullptr)
		Invalidate();
	float clamped = std::clamp(fValue, fMin, fMax);
	if (clamped != fValue) {
		fValue = clamped;
		ValueChanged(clamped);
	}
}


void
BScrollBar::GetRange(float* min, float* max) const
{
	if (min != nullptr)
		*min = fMin;
	if (max != nullptr)
		*max = fMax;
}


// Negative steps become 0, so a step cannot reverse the direction of an arrow or a page click.
void
BScrollBar::SetSteps(float smallStep, float largeStep)
{
	fSmallStep = std::max(0.0f, smallStep);
	fLargeStep = std::max(0.0f, largeStep);
}


void
BScrollBar::GetSteps(float* smallStep, float* largeStep) const
{
	if (smallStep != nullptr)
		*smallStep = fSmallStep;
	if (largeStep != nullptr)
		*largeStep = fLargeStep;
}


void
BScrollBar::SetTarget(BView* target)
{
	if (fTarget != nullptr) {
		// A reference to the target's own pointer for this orientation, so the assignment below
		// changes the view itself.
		BScrollBar*& slot = fOrientation == B_VERTICAL ? fTarget->fVerticalScrollBar
			: fTarget->fHorizontalScrollBar;
		// Another bar may have taken the slot since; its link must survive.
		if (slot == this)
			slot = nullptr;
	}
	fTarget = target;
	if (target != nullptr) {
		BScrollBar*& slot = fOrientation == B_VERTICAL ? target->fVerticalScrollBar
			: target->fHorizontalScrollBar;
		// A view has one bar per orientation. The bar being replaced loses its target, so it no
		// longer scrolls this view.
		if (slot != nullptr && slot != this)
			slot->fTarget = nullptr;
		slot = this;
	}
}


// An unknown or null name, or a bar outside a window, leaves the bar without a target.
void
BScrollBar::SetTarget(const char* targetName)
{
	BView* target = nullptr;
	if (targetName != nullptr && Window() != nullptr)
		target = Window()->FindView(targetName);
	SetTarget(target);
}


// BRect edges are inclusive, so the pixel count is one more than the difference.
float
BScrollBar::Length() const
{
	BRect bounds = Bounds();
	return fOrientation == B_VERTICAL ? bounds.Height() + 1 : bounds.Width() + 1;
}


// Arrows are square until the bar gets too short, then each takes half. A bar 16 wide and 200 tall
// has sides of 16; at 20 tall they shrink to 10 and leave no track.
BRect
BScrollBar::ArrowFrame(bool decrement) const
{
	BRect bounds = Bounds();
	if (fOrientation == B_VERTICAL) {
		float side = std::min(bounds.Width() + 1, std::floor(Length() / 2));
		return decrement ? BRect(bounds.left, bounds.top, bounds.right, bounds.top + side - 1)
			: BRect(bounds.left, bounds.bottom - side + 1, bounds.right, bounds.bottom);
	}
	float side = std::min(bounds.Height() + 1, std::floor(Length() / 2));
	return decrement ? BRect(bounds.left, bounds.top, bounds.left + side - 1, bounds.bottom)
		: BRect(bounds.right - side + 1, bounds.top, bounds.right, bounds.bottom);
}


float
BScrollBar::TrackStart() const
{
	BRect arrow = ArrowFrame(true);
	return fOrientation == B_VERTICAL ? arrow.bottom + 1 : arrow.right + 1;
}


float
BScrollBar::TrackLength() const
{
	BRect arrow = ArrowFrame(true);
	float side = fOrientation == B_VERTICAL ? arrow.Height() + 1 : arrow.Width() + 1;
	return std::max(0.0f, Length() - 2 * side);
}


// The thumb shows the visible share of the content: a track of 168 at proportion 0.25 gives 42,
// and at 0.05 the 8 is raised to 12. A proportion of 0 counts as a tenth. With an empty range it
// fills the track.
float
BScrollBar::ThumbLength() const
{
	float track = TrackLength();
	if (fMax <= fMin)
		return track;
	float proportion = fProportion > 0 ? fProportion : 0.1f;
	return std::min(track, std::max(kMinThumbLength, std::round(track * proportion)));
}


BRect
BScrollBar::ThumbFrame() const
{
	BRect bounds = Bounds();
	float track = TrackLength();
	float thumb = ThumbLength();
	float offset = 0;
	// Only the room the thumb leaves free stands for the range. With track 168, thumb 42 and value
	// 150 of 0 to 300, the offset is half of 126, or 63. The check also avoids dividing by zero.
	if (fMax > fMin)
		offset = std::round((fValue - fMin) / (fMax - fMin) * (track - thumb));
	float start = TrackStart() + offset;
	if (fOrientation == B_VERTICAL) {
		start += bounds.top;
		return BRect(bounds.left, start, bounds.right, start + thumb - 1);
	}
	start += bounds.left;
	return BRect(start, bounds.top, start + thumb - 1, bounds.bottom);
}


float
BScrollBar::Along(BPoint point) const
{
	BRect bounds = Bounds();
	return fOrientation == B_VERTICAL ? point.y - bounds.top : point.x - bounds.left;
}


void
BScrollBar::DrawArrow(BRect frame, bool decrement)
{
	rgb_color face = ui_color(B_PANEL_BACKGROUND_COLOR);
	SetHighColor(face);
	FillRect(frame);
	SetHighColor(tint_color(face, B_DARKEN_3_TINT));
	StrokeRect(frame);
	bool enabled = fMax > fMin;
	SetHighColor(enabled ? ui_color(B_PANEL_TEXT_COLOR) : tint_color(face, B_DARKEN_2_TINT));
	float cx = std::floor((frame.left + frame.right) / 2);
	float cy = std::floor((frame.top + frame.bottom) / 2);
	if (fOrientation == B_VERTICAL) {
		// The sign turns the triangle round: for decrement, dy is -2, which puts the base at cy +
		// 2 and the tip at cy - 2, pointing up.
		float dy = decrement ? -2 : 2;
		FillTriangle(BPoint(cx - 3, cy - dy), BPoint(cx + 3, cy - dy), BPoint(cx, cy + dy));
	} else {
		float dx = decrement ? -2 : 2;
		FillTriangle(BPoint(cx - dx, cy - 3), BPoint(cx - dx, cy + 3), BPoint(cx + dx, cy));
	}
}


void
BScrollBar::Draw(BRect)
{
	BRect bounds = Bounds();
	SetHighColor(TrackColor());
	FillRect(bounds);
	DrawArrow(ArrowFrame(true), true);
	DrawArrow(ArrowFrame(false), false);
	if (fMax > fMin && TrackLength() > 0) {
		BRect thumb = ThumbFrame();
		rgb_color face = ui_color(B_PANEL_BACKGROUND_COLOR);
		SetHighColor(tint_color(face, B_LIGHTEN_1_TINT));
		FillRect(thumb);
		SetHighColor(tint_color(face, B_DARKEN_3_TINT));
		StrokeRect(thumb);
	}
}


// Arrows are tested first, then the thumb, and whatever remains is track, which pages towards the
// click. SetValue clamps the result, so steps past either end need no check here.
void
BScrollBar::MouseDown(BPoint where)
{
	if (fMax <= fMin)
		return;
	if (ArrowFrame(true).Contains(where)) {
		SetValue(fValue - fSmallStep);
		return;
	}
	if (ArrowFrame(false).Contains(where)) {
		SetValue(fValue + fSmallStep);
		return;
	}
	BRect thumb = ThumbFrame();
	float along = Along(where);
	float thumbStart = fOrientation == B_VERTICAL ? thumb.top - Bounds().top
		: thumb.left - Bounds().left;
	if (thumb.Contains(where)) {
		fDragging = true;
		// Remembers where the thumb was grabbed, so it doesn't jump to put its start under the
		// pointer.
		fDragOffset = along - thumbStart;
		return;
	}
	SetValue(along < thumbStart ? fValue - fLargeStep : fValue + fLargeStep);
}


void
BScrollBar::MouseMoved(BPoint where, uint32, const BMessage*)
{
	if (!fDragging)
		return;
	float room = TrackLength() - ThumbLength();
	// A thumb that fills the track cannot move, and the division below needs a positive room.
	if (room <= 0)
		return;
	float start = Along(where) - fDragOffset - TrackStart();
	// The inverse of ThumbFrame: 63 pixels into a room of 126 over 0 to 300 gives 150.
	SetValue(fMin + start / room * (fMax - fMin));
}


void
BScrollBar::MouseUp(BPoint where)
{
	// Applies the release position too, while fDragging still lets MouseMoved act.
	if (fDragging)
		MouseMoved(where, B_INSIDE_VIEW, nullptr);
	fDragging = false;
}


void
BScrollBar::MessageReceived(BMessage* message)
{
	if (message->what == B_MOUSE_WHEEL_CHANGED) {
		float delta = 0;
		const char* name = fOrientation == B_VERTICAL ? "be:wheel_delta_y" : "be:wheel_delta_x";
		// Falls back to the other axis, so a plain vertical wheel also works over a horizontal
		// bar.
		if (message->FindFloat(name, &delta) != B_OK || delta == 0)
			message->FindFloat(fOrientation == B_VERTICAL ? "be:wheel_delta_x"
				: "be:wheel_delta_y", &delta);
		if (delta != 0)
			SetValue(fValue + delta * fSmallStep * kWheelLines);
		return;
	}
	BView::MessageReceived(message);
}


void
BScrollBar::DetachedFromWindow()
{
	// A drag cut short by removal must not resume when the bar is attached again.
	fDragging = false;
	BView::DetachedFromWindow();
}
