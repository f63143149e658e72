/*
 * Draws and sorts integer fields that may be signed or unsigned. Text and sort key both ask the
 * field which it is and read the matching value, so large unsigned numbers are not clamped.
 */
#include <IntegerColumn.h>

#include <IntegerField.h>
#include <SortKey.h>

#include <cstdio>


BIntegerColumn::BIntegerColumn(const char* title, float width, float minWidth,
	float maxWidth, alignment align)
	:
	BTitledColumn(title, width, minWidth, maxWidth, align)
{
}


BString
BIntegerColumn::FormatInteger(const BIntegerField& field)
{
	// 20 digits of UINT64_MAX, or a sign and 19 digits of INT64_MIN.
	char text[24];
	// The same 64 set bits print as 18446744073709551615 when unsigned and as -1 when signed.
	if (field.IsUnsigned())
		snprintf(text, sizeof(text), "%llu", (unsigned long long)field.UnsignedValue());
	else
		snprintf(text, sizeof(text), "%lld", (long long)field.Value());
	return BString(text);
}


void
BIntegerColumn::DrawField(BField* field, BRect rect, BView* parent)
{
	BString shown = FormatInteger(*static_cast<BIntegerField*>(field));
	Truncate(&shown, B_TRUNCATE_MIDDLE, parent, rect);
	DrawString(shown.String(), parent, rect);
}


int
BIntegerColumn::CompareFields(BField* a, BField* b)
{
	// The field compares itself, because a signed and an unsigned value can meet in one column.
	return static_cast<BIntegerField*>(a)->Compare(*static_cast<BIntegerField*>(b));
}


bool
BIntegerColumn::AcceptsField(const BField* field) const
{
	return dynamic_cast<const BIntegerField*>(field) != nullptr;
}


bool
BIntegerColumn::GetSortKey(const BField* field, BSortKey* key) const
{
	const auto* integer = static_cast<const BIntegerField*>(field);
	if (integer->IsUnsigned())
		key->SetUnsigned(integer->UnsignedValue());
	else
		key->SetInteger(integer->Value());
	return true;
}
