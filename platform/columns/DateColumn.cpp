/*
 * Shows dates in the longest format that fits the cell and sorts them by their time value.
 * Drawing, comparing and key building cast the field unchecked, so AcceptsField must have approved
 * it first, as the row view and CompareRows make sure.
 */
#include <DateColumn.h>

#include <DateField.h>
#include <Font.h>
#include <SortKey.h>
#include <View.h>


namespace {

// Longest first; the last one is the fallback that is cut when nothing fits.
const char* const kFormats[] = {
	"%A, %B %d, %Y, %I:%M:%S %p",
	"%a, %b %d, %Y, %I:%M:%S %p",
	"%a, %b %d, %Y, %I:%M %p",
	"%b %d, %Y, %I:%M %p",
	"%m/%d/%y, %I:%M %p",
	"%m/%d/%y",
};

}	// namespace


BDateColumn::BDateColumn(const char* title, float width, float minWidth,
	float maxWidth, alignment align)
	:
	BTitledColumn(title, width, minWidth, maxWidth, align)
{
}


BString
BDateColumn::FormatDate(time_t time, const BFont& font, float width)
{
	struct tm local;
	if (localtime_r(&time, &local) == nullptr)
		return BString("-");
	char text[128] = "";
	for (const char* format : kFormats) {
		// On 0 the buffer's contents are undefined, so it is emptied before it is measured.
		if (strftime(text, sizeof(text), format, &local) == 0)
			text[0] = '\0';
		// If no format fits, the loop ends with the last one in the buffer, and DrawField
		// truncates it.
		if (font.StringWidth(text) <= width)
			break;
	}
	return BString(text);
}


void
BDateColumn::DrawField(BField* field, BRect rect, BView* parent)
{
	BFont font;
	parent->GetFont(&font);
	BString text = FormatDate(static_cast<BDateField*>(field)->UnixTime(), font,
		TextWidth(rect));
	Truncate(&text, B_TRUNCATE_END, parent, rect);
	DrawString(text.String(), parent, rect);
}


int
BDateColumn::CompareFields(BField* a, BField* b)
{
	time_t ta = static_cast<BDateField*>(a)->UnixTime();
	time_t tb = static_cast<BDateField*>(b)->UnixTime();
	// Comparing avoids a subtraction, whose result might not fit an int.
	return (ta > tb) - (ta < tb);
}


bool
BDateColumn::AcceptsField(const BField* field) const
{
	return dynamic_cast<const BDateField*>(field) != nullptr;
}


bool
BDateColumn::GetSortKey(const BField* field, BSortKey* key) const
{
	key->SetInteger(int64(static_cast<const BDateField*>(field)->UnixTime()));
	return true;
}
