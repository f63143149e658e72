// What the interface kit reads of a bitmap without making its pixels its
// own: drawing a row's icon leaves it sharing the icon cache's pixels.
#pragma once

#include <Bitmap.h>

#include <mutex>

namespace platform {

// Held while a bitmap's pixels are shared, taken or looked at: Bits() is
// const and may take pixels of its own, so readers of one bitmap on
// several threads must not see it halfway.
std::mutex& BitmapSharingLock();

struct BitmapAccess {
	static const uint8* Pixels(const BBitmap& bitmap)
	{
		std::lock_guard lock(BitmapSharingLock());
		return bitmap.fBits.get();
	}
};

}	// namespace platform
