#include <SizeColumn.h>

#include <Font.h>
#include <SizeField.h>
#include <SortKey.h>
#include <View.h>

#include <cstdio>


BSizeColumn::BSizeColumn(const char* title, float width, float minWidth,
	float maxWidth, alignment align)
	:
	BTitledColumn(title, width, minWidth, maxWidth, align)
{
}


BString
BSizeColumn::FormatSize(off_t size, const BFont& font, float width)
{
	char text[64];
	if (size < 1024) {
		// The byte count always shows whole; only the unit's name shrinks.
		snprintf(text, sizeof(text), "%lld %s", (long long)size,
			size == 1 ? "byte" : "bytes");
		if (font.StringWidth(text) <= width)
			return BString(text);
		snprintf(text, sizeof(text), "%lld B", (long long)size);
		return BString(text);
	}
	static const char* const kUnits[] = {"KB", "MB", "GB", "TB"};
	const int kLastUnit = int(sizeof(kUnits) / sizeof(kUnits[0])) - 1;
	double value = double(size) / 1024;
	int unit = 0;
	// Moving up before 999.5 rather than at 1024 keeps every unit but the
	// last to three integer digits, even rounded to none: "1000 KB" would
	// not fit a narrow column where "1.0 MB" does.
	while (value >= 999.5 && unit < kLastUnit) {
		value /= 1024;
		unit++;
	}
	// The most decimals that fit, down to none.
	for (int decimals = 2; decimals > 0; decimals--) {
		snprintf(text, sizeof(text), "%.*f %s", decimals, value, kUnits[unit]);
		if (font.StringWidth(text) <= width)
			return BString(text);
	}
	snprintf(text, sizeof(text), "%.0f %s", value, kUnits[unit]);
	return BString(text);
}


void
BSizeColumn::DrawField(BField* field, BRect rect, BView* parent)
{
	BFont font;
	parent->GetFont(&font);
	BString text = FormatSize(static_cast<BSizeField*>(field)->Size(), font,
		TextWidth(rect));
	Truncate(&text, B_TRUNCATE_END, parent, rect);
	DrawString(text.String(), parent, rect);
}


int
BSizeColumn::CompareFields(BField* a, BField* b)
{
	off_t sa = static_cast<BSizeField*>(a)->Size();
	off_t sb = static_cast<BSizeField*>(b)->Size();
	return (sa > sb) - (sa < sb);
}


bool
BSizeColumn::AcceptsField(const BField* field) const
{
	return dynamic_cast<const BSizeField*>(field) != nullptr;
}


bool
BSizeColumn::GetSortKey(const BField* field, BSortKey* key) const
{
	key->SetInteger(int64(static_cast<const BSizeField*>(field)->Size()));
	return true;
}
