/*
 * Combines, measures and compares rectangles whose edges belong to them.
 */
#include <Rect.h>

#include <algorithm>
#include <cmath>
#include <cstdio>


BRect
BRect::operator&(BRect other) const
{
	// Rectangles that do not meet give an invalid one: spans 0 to 10 and 20 to 30 yield left 20,
	// right 10.
	return BRect(std::max(left, other.left), std::max(top, other.top),
		std::min(right, other.right), std::min(bottom, other.bottom));
}


BRect
BRect::operator|(BRect other) const
{
	// An invalid rectangle counts as empty and must not stretch the result.
	if (!IsValid())
		return other;
	if (!other.IsValid())
		return *this;
	return BRect(std::min(left, other.left), std::min(top, other.top),
		std::max(right, other.right), std::max(bottom, other.bottom));
}


int32
BRect::IntegerWidth() const
{
	return int32(std::ceil(right - left));
}


int32
BRect::IntegerHeight() const
{
	return int32(std::ceil(bottom - top));
}


bool
BRect::Intersects(BRect other) const
{
	if (!IsValid() || !other.IsValid())
		return false;
	// Sharing just an edge is enough.
	return left <= other.right && other.left <= right && top <= other.bottom
		&& other.top <= bottom;
}


void
BRect::PrintToStream() const
{
	printf("BRect(l:%.1f, t:%.1f, r:%.1f, b:%.1f)\n", left, top, right, bottom);
}
