#include "IconCountItem.h"

#include <Bitmap.h>
#include <Font.h>
#include <View.h>


IconCountItem::IconCountItem(const char* text, const char* path, BBitmap* icon, bool isNew)
	:
	BListItem(0, true),
	fIcon(icon),
	fText(text),
	fIsNew(isNew),
	fPath(path)
{
}


IconCountItem::~IconCountItem() = default;


void
IconCountItem::Update(BView* owner, const BFont* font)
{
	(void)owner;
	font_height height;
	font->GetHeight(&height);
	fFontHeight = height.ascent + height.descent + height.leading;

	if (fIcon != nullptr) {
		BRect bounds = fIcon->Bounds();
		fIconHeight = bounds.Height() + 1;
		fIconWidth = bounds.Width();
		if (fIconHeight > fFontHeight) {
			SetHeight(fIconHeight + 2 * kEdgeOffset);
			fTextOffset = (fIconHeight - fFontHeight) / 2 + 2 * kEdgeOffset;
			return;
		}
	}
	SetHeight(fFontHeight + 2 * kEdgeOffset);
	fTextOffset = kEdgeOffset;
}


void
IconCountItem::DrawItem(BView* owner, BRect frame, bool complete)
{
	if (IsSelected() || complete) {
		rgb_color high = owner->HighColor();
		rgb_color background = IsSelected() ? kHighlight : owner->ViewColor();
		owner->SetHighColor(background);
		owner->FillRect(frame, B_SOLID_HIGH);
		owner->SetHighColor(high);
	}

	if (fIcon != nullptr) {
		owner->SetDrawingMode(B_OP_ALPHA);
		owner->DrawBitmap(fIcon.get(),
			BPoint(frame.left + kEdgeOffset, frame.top + kEdgeOffset));
		owner->SetDrawingMode(B_OP_COPY);
	}

	// Over, so that the text keeps the grey of the selection behind it.
	if (IsSelected())
		owner->SetDrawingMode(B_OP_OVER);

	owner->MovePenTo(frame.left + kEdgeOffset + fIconWidth + kEdgeOffset,
		frame.bottom - fTextOffset);

	BString text(fText);
	if (fCount > 0)
		text << " (" << fCount << ")";

	if (fIsNew) {
		owner->PushState();
		owner->SetHighColor(kNewColor);
	}
	owner->DrawString(text.String());
	if (fIsNew)
		owner->PopState();
}
