// What the interface kit reads of a bitmap without making its pixels its
// own: drawing a row's icon leaves it sharing the icon cache's pixels.
#pragma once

#include <Bitmap.h>

namespace platform {

struct BitmapAccess {
	static const uint8* Pixels(const BBitmap& bitmap) { return bitmap.fBits.get(); }
};

}	// namespace platform
