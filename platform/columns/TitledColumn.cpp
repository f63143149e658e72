#include <TitledColumn.h>

#include <ColumnListView.h>
#include <Font.h>
#include <View.h>

namespace {

// Space between a cell's edge and its text on the side the text is aligned
// to, and on the other side. Together they leave room for three digits and
// a unit ("999 MB") in a 50-pixel column; most of it goes to the aligned
// side, so that a right-aligned number and the left-aligned text of the next
// column stay apart.
const float kAlignedMargin = 3;
const float kFarMargin = 1;

}	// namespace


BTitledColumn::BTitledColumn(const char* title, float width, float minWidth,
	float maxWidth, alignment align)
	:
	BColumn(title, width, minWidth, maxWidth, align)
{
}


void
BTitledColumn::DrawTitle(BRect rect, BView* parent)
{
	BString title(Title());
	Truncate(&title, B_TRUNCATE_END, parent, rect);
	DrawString(title.String(), parent, rect);
}


void
BTitledColumn::GetColumnName(BString* into) const
{
	if (into != nullptr)
		*into = Title();
}


float
BTitledColumn::TextWidth(BRect rect)
{
	float room = rect.Width() + 1 - kAlignedMargin - kFarMargin;
	return room > 0 ? room : 0;
}


void
BTitledColumn::DrawString(const char* text, BView* parent, BRect rect)
{
	font_height height;
	parent->GetFontHeight(&height);
	float width = parent->StringWidth(text);
	float x;
	switch (Alignment()) {
		case B_ALIGN_RIGHT:
			x = rect.right + 1 - kAlignedMargin - width;
			break;
		case B_ALIGN_CENTER:
			x = rect.left + (rect.Width() + 1 - width) / 2;
			break;
		default:
			x = rect.left + kAlignedMargin;
			break;
	}
	// Centre the text's ascent and descent in the cell, on a whole pixel.
	float textHeight = height.ascent + height.descent;
	float baseline = rect.top + (rect.Height() + 1 - textHeight) / 2 + height.ascent;
	parent->DrawString(text, BPoint(x, float(int32(baseline + 0.5f))));
}


void
BTitledColumn::Truncate(BString* text, uint32 mode, BView* parent, BRect rect)
{
	BFont font;
	parent->GetFont(&font);
	float room = TextWidth(rect);
	if (font.StringWidth(text->String()) > room)
		font.TruncateString(text, mode, room);
}
