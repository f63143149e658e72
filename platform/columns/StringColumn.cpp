#include <StringColumn.h>

#include <SortKey.h>
#include <StringField.h>
#include <View.h>

#include <strings.h>


BStringColumn::BStringColumn(const char* title, float width, float minWidth,
	float maxWidth, uint32 truncate, alignment align)
	:
	BTitledColumn(title, width, minWidth, maxWidth, align),
	fTruncate(truncate)
{
}


void
BStringColumn::DrawField(BField* field, BRect rect, BView* parent)
{
	BString text(static_cast<BStringField*>(field)->String());
	Truncate(&text, fTruncate, parent, rect);
	DrawString(text.String(), parent, rect);
}


int
BStringColumn::CompareFields(BField* a, BField* b)
{
	return strcasecmp(static_cast<BStringField*>(a)->String(),
		static_cast<BStringField*>(b)->String());
}


bool
BStringColumn::AcceptsField(const BField* field) const
{
	return dynamic_cast<const BStringField*>(field) != nullptr;
}


bool
BStringColumn::GetSortKey(const BField* field, BSortKey* key) const
{
	key->SetTextIgnoringCase(static_cast<const BStringField*>(field)->String());
	return true;
}


float
BStringColumn::GetPreferredWidth(BField* field, BView* parent) const
{
	const auto* text = dynamic_cast<const BStringField*>(field);
	if (text == nullptr || parent == nullptr)
		return Width();
	return parent->StringWidth(text->String()) + 2 * 8;
}


uint32
BStringColumn::Truncation() const
{
	return fTruncate;
}


void
BStringColumn::SetTruncation(uint32 mode)
{
	fTruncate = mode;
}
