/*
 * Shows one line of text as a list item. Update measures the text with a font and stores the size
 * and baseline offset, which DrawItem then uses, so Update has to run before the first drawing.
 */
#include <StringItem.h>

#include <Font.h>
#include <InterfaceDefs.h>
#include <View.h>

#include <cmath>

namespace {

constexpr float kTextInset = 4.0f;
constexpr float kVerticalPadding = 2.0f;

}	// namespace


BStringItem::BStringItem(const char* text, uint32 outlineLevel, bool expanded)
	:
	BListItem(outlineLevel, expanded),
	fText(text)
{
}


BStringItem::~BStringItem()
{
}


// Only stores the text; the width stays as last measured until Update runs again.
void
BStringItem::SetText(const char* text)
{
	fText.SetTo(text);
}


void
BStringItem::Update(BView* owner, const BFont* font)
{
	font_height height;
	font->GetHeight(&height);
	float text = std::ceil(height.ascent + height.descent + height.leading);
	SetHeight(text + 2 * kVerticalPadding);
	SetWidth(font->StringWidth(fText.String()) + 2 * kTextInset);
	// The distance from the frame's bottom up to the baseline. With descent 2.4 and leading 0.5 it
	// is 2 + 3 - 1 = 4.
	fBaselineOffset = kVerticalPadding + std::ceil(height.descent + height.leading) - 1;
	(void)owner;
}


void
BStringItem::DrawItem(BView* owner, BRect frame, bool complete)
{
	rgb_color high = owner->HighColor();
	// An unselected item fills its background only when complete is set, so erasing an old
	// highlight needs a complete draw.
	if (IsSelected() || complete) {
		owner->SetHighColor(IsSelected() ? ui_color(B_LIST_SELECTED_BACKGROUND_COLOR)
			: owner->ViewColor());
		owner->FillRect(frame);
	}
	owner->SetHighColor(IsEnabled() ? ui_color(B_LIST_ITEM_TEXT_COLOR)
		: tint_color(ui_color(B_LIST_ITEM_TEXT_COLOR), B_LIGHTEN_1_TINT));
	drawing_mode mode = owner->DrawingMode();
	// Draws the glyphs over the background just laid down; mode and high colour are put back
	// afterwards for the owner's next drawing.
	owner->SetDrawingMode(B_OP_OVER);
	owner->DrawString(fText.String(),
		BPoint(frame.left + kTextInset, frame.bottom - fBaselineOffset));
	owner->SetDrawingMode(mode);
	owner->SetHighColor(high);
}
