#include <IntegerColumn.h>

#include <IntegerField.h>

#include <cstdio>


BIntegerColumn::BIntegerColumn(const char* title, float width, float minWidth,
	float maxWidth, alignment align)
	:
	BTitledColumn(title, width, minWidth, maxWidth, align)
{
}


void
BIntegerColumn::DrawField(BField* field, BRect rect, BView* parent)
{
	char text[16];
	snprintf(text, sizeof(text), "%d", int(static_cast<BIntegerField*>(field)->Value()));
	BString shown(text);
	Truncate(&shown, B_TRUNCATE_MIDDLE, parent, rect);
	DrawString(shown.String(), parent, rect);
}


int
BIntegerColumn::CompareFields(BField* a, BField* b)
{
	int32 va = static_cast<BIntegerField*>(a)->Value();
	int32 vb = static_cast<BIntegerField*>(b)->Value();
	return (va > vb) - (va < vb);
}


bool
BIntegerColumn::AcceptsField(const BField* field) const
{
	return dynamic_cast<const BIntegerField*>(field) != nullptr;
}
