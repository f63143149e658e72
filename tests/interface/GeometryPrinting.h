// How colours, rects and points print in failed expectations of the
// interface-level tests.
#pragma once

#include <GraphicsDefs.h>
#include <Point.h>
#include <Rect.h>

#include <ostream>

inline std::ostream&
operator<<(std::ostream& out, const rgb_color& color)
{
	return out << "rgb(" << int(color.red) << ", " << int(color.green) << ", "
		<< int(color.blue) << ", " << int(color.alpha) << ")";
}

inline std::ostream&
operator<<(std::ostream& out, const BRect& rect)
{
	return out << "BRect(" << rect.left << ", " << rect.top << ", " << rect.right << ", "
		<< rect.bottom << ")";
}

inline std::ostream&
operator<<(std::ostream& out, const BPoint& point)
{
	return out << "BPoint(" << point.x << ", " << point.y << ")";
}
