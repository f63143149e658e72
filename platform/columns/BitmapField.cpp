#include <BitmapField.h>

#include <Bitmap.h>


BBitmapField::BBitmapField(BBitmap* bitmap)
	:
	fBitmap(bitmap)
{
}


BBitmapField::~BBitmapField() = default;


void
BBitmapField::SetBitmap(BBitmap* bitmap)
{
	if (bitmap != fBitmap.get())
		fBitmap.reset(bitmap);
}


const BBitmap*
BBitmapField::Bitmap() const
{
	return fBitmap.get();
}
