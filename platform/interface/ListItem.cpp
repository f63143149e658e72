#include <ListItem.h>

#include <Font.h>
#include <View.h>


BListItem::BListItem(uint32 outlineLevel, bool expanded)
	:
	fLevel(outlineLevel),
	fExpanded(expanded)
{
}


BListItem::~BListItem()
{
}


void
BListItem::Update(BView* owner, const BFont* font)
{
	font_height height;
	font->GetHeight(&height);
	SetHeight(height.ascent + height.descent + height.leading);
	if (owner != nullptr)
		SetWidth(owner->Bounds().Width());
}
