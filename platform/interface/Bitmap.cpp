#include <Bitmap.h>
#include <BitmapPrivate.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Bytes per pixel of the spaces that carry pixels; 0 for the others.
int32
BytesPerPixel(color_space space)
{
	switch (space) {
		case B_RGB32:
		case B_RGBA32:
		case B_RGB32_BIG:
		case B_RGBA32_BIG:
			return 4;
		case B_RGB24:
			return 3;
		case B_RGB16:
		case B_RGB15:
		case B_RGBA15:
			return 2;
		case B_CMAP8:
		case B_GRAY8:
			return 1;
		default:
			return 0;
	}
}


// Bitmaps beyond this many pixels a side are refused, not attempted.
constexpr float kMaxSide = 32768.0f;

}	// namespace


void
BBitmap::FreeDeleter::operator()(uint8* bits) const
{
	free(bits);
}


BBitmap::BBitmap(BRect bounds, color_space colorSpace, bool acceptsViews,
	bool needsContiguous)
{
	Allocate(bounds, (acceptsViews ? B_BITMAP_ACCEPTS_VIEWS : 0)
		| (needsContiguous ? B_BITMAP_IS_CONTIGUOUS : 0), colorSpace, B_ANY_BYTES_PER_ROW);
}


BBitmap::BBitmap(BRect bounds, uint32 flags, color_space colorSpace, int32 bytesPerRow)
{
	Allocate(bounds, flags, colorSpace, bytesPerRow);
}


BBitmap::BBitmap(const BBitmap& other)
{
	*this = other;
}


BBitmap::BBitmap(const BBitmap* other, bool acceptsViews, bool needsContiguous)
{
	if (other == nullptr) {
		fInitStatus = B_BAD_VALUE;
		return;
	}
	*this = *other;
	fFlags = (fFlags & ~uint32(B_BITMAP_ACCEPTS_VIEWS | B_BITMAP_IS_CONTIGUOUS))
		| (acceptsViews ? B_BITMAP_ACCEPTS_VIEWS : 0)
		| (needsContiguous ? B_BITMAP_IS_CONTIGUOUS : 0);
}


BBitmap&
BBitmap::operator=(const BBitmap& other)
{
	if (this == &other)
		return *this;
	fBits.reset();
	fBitsLength = 0;
	if (!other.IsValid()) {
		fBounds = other.fBounds;
		fColorSpace = other.fColorSpace;
		fFlags = other.fFlags;
		fBytesPerRow = 0;
		fInitStatus = other.fInitStatus;
		return *this;
	}
	fBounds = other.fBounds;
	fColorSpace = other.fColorSpace;
	fFlags = other.fFlags;
	fBytesPerRow = other.fBytesPerRow;
	fBitsLength = other.fBitsLength;
	{
		std::lock_guard lock(platform::BitmapSharingLock());
		fBits = other.fBits;
	}
	fInitStatus = other.fInitStatus;
	return *this;
}


BBitmap::~BBitmap() = default;


void*
BBitmap::Bits() const
{
	return OwnBits();
}


std::mutex&
platform::BitmapSharingLock()
{
	static std::mutex lock;
	return lock;
}


uint8*
BBitmap::OwnBits() const
{
	// Two threads asking one bitmap: the second finds the pixels the first
	// took, rather than freeing them under it with a copy of its own.
	std::lock_guard lock(platform::BitmapSharingLock());
	if (fBits == nullptr || fBits.use_count() == 1)
		return fBits.get();
	// Shared with a copy: whoever holds a pointer to the pixels may write
	// through it, so this bitmap takes pixels of its own first.
	auto* own = static_cast<uint8*>(malloc(size_t(fBitsLength)));
	if (own == nullptr)
		return nullptr;
	memcpy(own, fBits.get(), size_t(fBitsLength));
	fBits = std::shared_ptr<uint8[]>(own, FreeDeleter());
	return own;
}


void
BBitmap::Allocate(BRect bounds, uint32 flags, color_space colorSpace, int32 bytesPerRow)
{
	fBounds = bounds;
	fColorSpace = colorSpace;
	fFlags = flags;
	fBytesPerRow = 0;
	fBitsLength = 0;
	fBits.reset();

	int32 pixelBytes = BytesPerPixel(colorSpace);
	if (pixelBytes == 0 || !bounds.IsValid() || !std::isfinite(bounds.Width())
		|| !std::isfinite(bounds.Height()) || bounds.Width() >= kMaxSide
		|| bounds.Height() >= kMaxSide) {
		fInitStatus = B_BAD_VALUE;
		return;
	}
	int64 width = bounds.IntegerWidth() + 1;
	int64 height = bounds.IntegerHeight() + 1;
	int64 minimumRow = (width * pixelBytes + 3) & ~int64(3);
	int64 row = bytesPerRow == B_ANY_BYTES_PER_ROW ? minimumRow : bytesPerRow;
	if (row < width * pixelBytes) {
		fInitStatus = B_BAD_VALUE;
		return;
	}
	int64 length = row * height;
	if (length > INT32_MAX) {
		fInitStatus = B_NO_MEMORY;
		return;
	}
	auto* bits = static_cast<uint8*>(calloc(size_t(length), 1));
	if (bits == nullptr) {
		fInitStatus = B_NO_MEMORY;
		return;
	}
	fBits = std::shared_ptr<uint8[]>(bits, FreeDeleter());
	if ((flags & B_BITMAP_CLEAR_TO_WHITE) != 0) {
		if (colorSpace == B_CMAP8)
			memset(bits, 31, size_t(length));	// white in the grey ramp
		else
			memset(bits, 0xff, size_t(length));
	}
	fBytesPerRow = int32(row);
	fBitsLength = int32(length);
	fInitStatus = B_OK;
}


void
BBitmap::SetBits(const void* data, int32 length, int32 offset, color_space colorSpace)
{
	if (!IsValid() || data == nullptr || length <= 0 || offset < 0 || offset >= fBitsLength)
		return;
	if (colorSpace == fColorSpace) {
		if (uint8* bits = OwnBits())
			memcpy(bits + offset, data, size_t(std::min(length, fBitsLength - offset)));
		return;
	}
	// Whole rows of B_RGB32/B_RGBA32 pixels into another space.
	if (colorSpace != B_RGB32 && colorSpace != B_RGBA32)
		return;
	(void)ImportBits(data, length, (int32(fBounds.IntegerWidth()) + 1) * 4, offset,
		colorSpace);
}


status_t
BBitmap::ImportBits(const void* data, int32 length, int32 bpr, int32 offset,
	color_space colorSpace)
{
	if (!IsValid() || data == nullptr || length <= 0 || offset < 0 || offset >= fBitsLength)
		return B_BAD_VALUE;
	int32 sourcePixel = BytesPerPixel(colorSpace);
	if (sourcePixel == 0)
		return B_BAD_VALUE;
	if (bpr <= 0)
		bpr = (int32(fBounds.IntegerWidth()) + 1) * sourcePixel;
	uint8* bits = OwnBits();
	if (bits == nullptr)
		return B_NO_MEMORY;
	if (colorSpace == fColorSpace && bpr == fBytesPerRow) {
		memcpy(bits + offset, data, size_t(std::min(length, fBitsLength - offset)));
		return B_OK;
	}
	bool sourceIs32 = colorSpace == B_RGB32 || colorSpace == B_RGBA32;
	if (!sourceIs32 && colorSpace != fColorSpace)
		return B_BAD_VALUE;

	const uint8* source = static_cast<const uint8*>(data);
	int32 width = fBounds.IntegerWidth() + 1;
	int32 rows = fBounds.IntegerHeight() + 1;
	int32 targetPixel = BytesPerPixel(fColorSpace);
	int32 firstRow = offset / fBytesPerRow;
	for (int32 y = firstRow; y < rows; y++) {
		int64 sourceRow = int64(y - firstRow) * bpr;
		if (sourceRow >= length)
			break;
		uint8* target = bits + int64(y) * fBytesPerRow;
		for (int32 x = 0; x < width; x++) {
			int64 at = sourceRow + int64(x) * sourcePixel;
			if (at + sourcePixel > length)
				break;
			if (colorSpace == fColorSpace) {
				memcpy(target + x * targetPixel, source + at, size_t(sourcePixel));
				continue;
			}
			uint8 b = source[at], g = source[at + 1], r = source[at + 2];
			uint8 a = colorSpace == B_RGBA32 ? source[at + 3] : 255;
			switch (fColorSpace) {
				case B_RGBA32:
				case B_RGB32:
					target[x * 4] = b;
					target[x * 4 + 1] = g;
					target[x * 4 + 2] = r;
					target[x * 4 + 3] = a;
					break;
				case B_CMAP8:
					target[x] = a < 128 ? B_TRANSPARENT_MAGIC_CMAP8
						: index_for_color(make_color(r, g, b));
					break;
				default:
					return B_BAD_VALUE;
			}
		}
	}
	return B_OK;
}


status_t
BBitmap::ImportBits(const BBitmap* bitmap)
{
	if (bitmap == nullptr || !bitmap->IsValid() || !IsValid())
		return B_BAD_VALUE;
	if (bitmap->Bounds().IntegerWidth() != fBounds.IntegerWidth()
		|| bitmap->Bounds().IntegerHeight() != fBounds.IntegerHeight())
		return B_BAD_VALUE;
	return ImportBits(platform::BitmapAccess::Pixels(*bitmap), bitmap->BitsLength(),
		bitmap->BytesPerRow(), 0, bitmap->ColorSpace());
}


void
BBitmap::AddChild(BView*)
{
	fprintf(stderr, "BBitmap::AddChild: views cannot draw into bitmaps here\n");
}


bool
BBitmap::RemoveChild(BView*)
{
	return false;
}
