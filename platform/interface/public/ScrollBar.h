// BScrollBar: a horizontal or vertical bar whose value is the scroll
// position of its target view. Moving the bar (thumb drag, arrow and page
// clicks, the wheel, SetValue) scrolls the target; the target's ScrollTo
// moves the bar. The range is the scrollable distance, the proportion the
// visible part of the whole (it sizes the thumb).
#pragma once

#include <InterfaceDefs.h>
#include <View.h>

class BScrollBar : public BView {
public:
	BScrollBar(BRect frame, const char* name, BView* target, float min, float max,
		orientation direction);
	~BScrollBar() override;

	// Clamped to the range; a change calls ValueChanged.
	void SetValue(float value);
	float Value() const { return fValue; }
	// Scrolls the target to the new value; subclasses may do more.
	virtual void ValueChanged(float newValue);

	void SetProportion(float proportion);
	float Proportion() const { return fProportion; }
	void SetRange(float min, float max);
	void GetRange(float* min, float* max) const;
	void SetSteps(float smallStep, float largeStep);
	void GetSteps(float* smallStep, float* largeStep) const;

	// The target's ScrollBar(orientation) names this bar from now on.
	void SetTarget(BView* target);
	void SetTarget(const char* targetName);
	BView* Target() const { return fTarget; }
	orientation Orientation() const { return fOrientation; }

	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseUp(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void MessageReceived(BMessage* message) override;
	void DetachedFromWindow() override;

	// Geometry of the parts, in the bar's coordinates (for drawing and tests).
	BRect ThumbFrame() const;
	BRect ArrowFrame(bool decrement) const;

private:
	float Length() const;			// along the bar
	float TrackStart() const;
	float TrackLength() const;
	float ThumbLength() const;
	float Along(BPoint point) const;
	void DrawArrow(BRect frame, bool decrement);

	BView* fTarget = nullptr;
	orientation fOrientation;
	float fMin;
	float fMax;
	float fValue;
	float fProportion = 0;
	float fSmallStep = 1;
	float fLargeStep = 10;
	// Thumb dragging: where along the bar the press hit the thumb.
	bool fDragging = false;
	float fDragOffset = 0;
};
