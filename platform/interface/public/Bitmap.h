// BBitmap: an image in memory that views draw; icons are B_RGBA32 bitmaps.
//
// Pixel layouts: B_RGBA32 holds bytes B, G, R, A per pixel (the same bytes
// as a QImage of Format_ARGB32 on a little-endian host), not premultiplied;
// B_RGB32 the same with the fourth byte ignored; B_CMAP8 one byte per pixel,
// an index into system_colors(), where B_TRANSPARENT_MAGIC_CMAP8 (0xff) is
// transparent. Rows are padded to a multiple of 4 bytes. Bounds are
// inclusive: (0, 0, 15, 15) is 16 x 16 pixels.
#pragma once

#include <GraphicsDefs.h>
#include <Rect.h>
#include <SupportDefs.h>

#include <memory>

class BView;

namespace platform {
struct BitmapAccess;
}

enum {
	B_BITMAP_CLEAR_TO_WHITE = 0x00000001,
	B_BITMAP_ACCEPTS_VIEWS = 0x00000002,
	B_BITMAP_IS_AREA = 0x00000004,
	B_BITMAP_IS_LOCKED = 0x00000008,
	B_BITMAP_IS_CONTIGUOUS = 0x00000010,
	B_BITMAP_IS_OFFSCREEN = 0x00000020,
	B_BITMAP_WILL_OVERLAY = 0x00000040,
	B_BITMAP_RESERVE_OVERLAY_CHANNEL = 0x00000080,
	B_BITMAP_NO_SERVER_LINK = 0x00000100,
};

enum {
	B_ANY_BYTES_PER_ROW = -1,
};

class BBitmap {
public:
	BBitmap(BRect bounds, color_space colorSpace, bool acceptsViews = false,
		bool needsContiguous = false);
	BBitmap(BRect bounds, uint32 flags, color_space colorSpace,
		int32 bytesPerRow = B_ANY_BYTES_PER_ROW);
	BBitmap(const BBitmap& other);
	BBitmap(const BBitmap* other, bool acceptsViews = false, bool needsContiguous = false);
	BBitmap& operator=(const BBitmap& other);
	virtual ~BBitmap();

	// B_OK, B_BAD_VALUE for bad bounds or an unknown colour space,
	// B_NO_MEMORY when the pixels could not be allocated.
	status_t InitCheck() const { return fInitStatus; }
	bool IsValid() const { return fInitStatus == B_OK; }

	// The pixels, this bitmap's own to read and write. A copy shares its
	// original's pixels until either is asked for them here (a thousand
	// rows showing one icon hold it once).
	void* Bits() const;
	int32 BitsLength() const { return fBitsLength; }
	int32 BytesPerRow() const { return fBytesPerRow; }
	color_space ColorSpace() const { return fColorSpace; }
	BRect Bounds() const { return fBounds; }
	uint32 Flags() const { return fFlags; }

	// Copies length bytes of data, laid out in colorSpace, in at offset
	// bytes. Only the bitmap's own colour space, or B_RGBA32/B_RGB32 data
	// into any of the three supported spaces (converted).
	void SetBits(const void* data, int32 length, int32 offset, color_space colorSpace);
	status_t ImportBits(const void* data, int32 length, int32 bpr, int32 offset,
		color_space colorSpace);
	status_t ImportBits(const BBitmap* bitmap);

	// Views drawing into bitmaps are not offered: these report that.
	void AddChild(BView* view);
	bool RemoveChild(BView* view);
	bool Lock() { return true; }
	void Unlock() {}

private:
	friend struct platform::BitmapAccess;

	void Allocate(BRect bounds, uint32 flags, color_space colorSpace, int32 bytesPerRow);
	// The pixels, no longer shared with a copy.
	uint8* OwnBits() const;

	struct FreeDeleter {
		void operator()(uint8* bits) const;
	};

	BRect fBounds;
	color_space fColorSpace = B_NO_COLOR_SPACE;
	uint32 fFlags = 0;
	int32 fBytesPerRow = 0;
	int32 fBitsLength = 0;
	// Shared by copies until one of them writes; mutable, as Bits() is
	// const and may have to take a copy of its own first.
	mutable std::shared_ptr<uint8[]> fBits;
	status_t fInitStatus = B_NO_INIT;
};
