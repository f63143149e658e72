// BRect: an axis-aligned rectangle with inclusive edges, the unit of frames,
// bounds and update areas.
//
// The edges are inclusive: a rect from (0, 0) to (9, 9) covers 10 x 10 pixels,
// while Width() and Height() give right - left and bottom - top (9 here).
// A rect is valid when left <= right and top <= bottom; the default rect is
// invalid (0, 0, -1, -1), so it unites with any rect as nothing.
#pragma once

#include <Point.h>
#include <SupportDefs.h>

class BRect {
public:
	float left;
	float top;
	float right;
	float bottom;

	constexpr BRect() : left(0), top(0), right(-1), bottom(-1) {}
	constexpr BRect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
	constexpr BRect(BPoint leftTop, BPoint rightBottom)
		: left(leftTop.x), top(leftTop.y), right(rightBottom.x), bottom(rightBottom.y) {}
	// A rect of the given size, Width() == width.
	constexpr BRect(BPoint leftTop, float width, float height)
		: left(leftTop.x), top(leftTop.y), right(leftTop.x + width), bottom(leftTop.y + height) {}

	void Set(float l, float t, float r, float b) { left = l; top = t; right = r; bottom = b; }
	void PrintToStream() const;

	constexpr BPoint LeftTop() const { return BPoint(left, top); }
	constexpr BPoint RightBottom() const { return BPoint(right, bottom); }
	constexpr BPoint LeftBottom() const { return BPoint(left, bottom); }
	constexpr BPoint RightTop() const { return BPoint(right, top); }
	void SetLeftTop(BPoint point) { left = point.x; top = point.y; }
	void SetRightBottom(BPoint point) { right = point.x; bottom = point.y; }
	void SetLeftBottom(BPoint point) { left = point.x; bottom = point.y; }
	void SetRightTop(BPoint point) { right = point.x; top = point.y; }

	// Negative insets grow the rect.
	void InsetBy(BPoint inset) { InsetBy(inset.x, inset.y); }
	void InsetBy(float dx, float dy) { left += dx; right -= dx; top += dy; bottom -= dy; }
	void OffsetBy(BPoint delta) { OffsetBy(delta.x, delta.y); }
	void OffsetBy(float dx, float dy) { left += dx; right += dx; top += dy; bottom += dy; }
	void OffsetTo(BPoint point) { OffsetTo(point.x, point.y); }
	void OffsetTo(float x, float y) { right += x - left; bottom += y - top; left = x; top = y; }

	BRect& InsetBySelf(float dx, float dy) { InsetBy(dx, dy); return *this; }
	BRect& OffsetBySelf(float dx, float dy) { OffsetBy(dx, dy); return *this; }
	BRect& OffsetToSelf(float x, float y) { OffsetTo(x, y); return *this; }
	BRect InsetByCopy(float dx, float dy) const { BRect r(*this); r.InsetBy(dx, dy); return r; }
	BRect OffsetByCopy(float dx, float dy) const { BRect r(*this); r.OffsetBy(dx, dy); return r; }
	BRect OffsetToCopy(float x, float y) const { BRect r(*this); r.OffsetTo(x, y); return r; }
	BRect InsetByCopy(BPoint inset) const { return InsetByCopy(inset.x, inset.y); }
	BRect OffsetByCopy(BPoint delta) const { return OffsetByCopy(delta.x, delta.y); }
	BRect OffsetToCopy(BPoint point) const { return OffsetToCopy(point.x, point.y); }

	constexpr bool operator==(const BRect& o) const
	{
		return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
	}
	constexpr bool operator!=(const BRect& o) const { return !(*this == o); }

	// Intersection; invalid when the rects do not meet.
	BRect operator&(BRect other) const;
	// The smallest rect holding both; an invalid operand is ignored.
	BRect operator|(BRect other) const;

	constexpr bool IsValid() const { return left <= right && top <= bottom; }
	constexpr float Width() const { return right - left; }
	constexpr float Height() const { return bottom - top; }
	// Pixel columns and rows covered, minus one, as the platform counts them.
	int32 IntegerWidth() const;
	int32 IntegerHeight() const;

	bool Intersects(BRect other) const;
	constexpr bool Contains(BPoint p) const
	{
		return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
	}
	constexpr bool Contains(BRect r) const
	{
		return r.left >= left && r.right <= right && r.top >= top && r.bottom <= bottom;
	}
};
