#include <BitmapColumn.h>

#include <Bitmap.h>
#include <BitmapField.h>
#include <SortKey.h>
#include <View.h>

namespace {

const float kBitmapMargin = 2;

}	// namespace


BBitmapColumn::BBitmapColumn(const char* title, float width, float minWidth,
	float maxWidth, alignment align)
	:
	BTitledColumn(title, width, minWidth, maxWidth, align)
{
}


void
BBitmapColumn::DrawField(BField* field, BRect rect, BView* parent)
{
	const BBitmap* bitmap = static_cast<BBitmapField*>(field)->Bitmap();
	if (bitmap == nullptr)
		return;
	BRect bounds = bitmap->Bounds();
	float width = bounds.Width() + 1;
	float height = bounds.Height() + 1;
	float x;
	switch (Alignment()) {
		case B_ALIGN_RIGHT:
			x = rect.right + 1 - kBitmapMargin - width;
			break;
		case B_ALIGN_CENTER:
			x = rect.left + (rect.Width() + 1 - width) / 2;
			break;
		default:
			x = rect.left + kBitmapMargin;
			break;
	}
	float y = rect.top + (rect.Height() + 1 - height) / 2;
	parent->PushState();
	parent->SetDrawingMode(B_OP_ALPHA);
	parent->SetBlendingMode(B_PIXEL_ALPHA, B_ALPHA_OVERLAY);
	parent->DrawBitmap(bitmap, BPoint(float(int32(x)), float(int32(y))));
	parent->PopState();
}


int
BBitmapColumn::CompareFields(BField*, BField*)
{
	return 0;
}


bool
BBitmapColumn::AcceptsField(const BField* field) const
{
	return dynamic_cast<const BBitmapField*>(field) != nullptr;
}


bool
BBitmapColumn::GetSortKey(const BField*, BSortKey* key) const
{
	// Every picture compares equal.
	key->SetInteger(0);
	return true;
}
