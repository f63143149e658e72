#include <MenuColumns.h>

#include <PopUpMenu.h>


template<class Base>
MenuColumn<Base>::~MenuColumn() = default;


template<class Base>
void
MenuColumn<Base>::MouseDown(BColumnListView*, BRow*, BField*, BRect, BPoint, uint32)
{
}


template<class Base>
BPopUpMenu*
MenuColumn<Base>::Menu() const
{
	return fMenu.get();
}


template<class Base>
void
MenuColumn<Base>::SetMenu(std::unique_ptr<BPopUpMenu> menu)
{
	fMenu = std::move(menu);
}


template class MenuColumn<BStringColumn>;
template class MenuColumn<BIntegerColumn>;
template class MenuColumn<BSizeColumn>;
template class MenuColumn<BDateColumn>;
template class MenuColumn<BBitmapColumn>;


MenuStringColumn::MenuStringColumn(const char* title, float width, float minWidth,
	float maxWidth, uint32 truncate, alignment align)
	:
	MenuColumn(title, width, minWidth, maxWidth, truncate, align)
{
}


MenuIntegerColumn::MenuIntegerColumn(const char* title, float width, float minWidth,
	float maxWidth, alignment align)
	:
	MenuColumn(title, width, minWidth, maxWidth, align)
{
}


MenuSizeColumn::MenuSizeColumn(const char* title, float width, float minWidth,
	float maxWidth, alignment align)
	:
	MenuColumn(title, width, minWidth, maxWidth, align)
{
}


MenuDateColumn::MenuDateColumn(const char* title, float width, float minWidth,
	float maxWidth, alignment align)
	:
	MenuColumn(title, width, minWidth, maxWidth, align)
{
}


MenuBitmapColumn::MenuBitmapColumn(const char* title, float width, float minWidth,
	float maxWidth, alignment align)
	:
	MenuColumn(title, width, minWidth, maxWidth, align)
{
}
