#include <MenuColumns.h>

#include <ActionMenu.h>

#include <ColumnListView.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <PopUpMenu.h>
#include <Window.h>


namespace {

// The menu opens with its top-left corner this far above and left of the
// click, so that the pointer rests on its first item.
constexpr float kMenuOffset = 5.0f;

}	// namespace


template<class Base>
MenuColumn<Base>::~MenuColumn() = default;


template<class Base>
void
MenuColumn<Base>::MouseDown(BColumnListView* parent, BRow* row, BField*, BRect, BPoint point,
	uint32)
{
	// The kit passes the primary button whatever was pressed; the press
	// itself says which buttons went down.
	BWindow* window = parent != nullptr ? parent->Window() : nullptr;
	BMessage* press = window != nullptr ? window->CurrentMessage() : nullptr;
	int32 buttons = 0;
	if (press == nullptr || press->FindInt32("buttons", &buttons) != B_OK
			|| buttons != B_SECONDARY_MOUSE_BUTTON)
		return;
	BView* rows = parent->ScrollView();
	if (rows == nullptr)
		return;
	BPoint where = rows->ConvertToScreen(point);
	where.x -= kMenuOffset;
	where.y -= kMenuOffset;

	// The menu shown last goes before the next is read, also when the row
	// has no actions now.
	SetMenu(nullptr);
	SetMenu(std::unique_ptr<BPopUpMenu>(generate_menu(row, parent)));
	// Shown without waiting: the window goes on with the click, and the
	// chosen item's message arrives later in this window's loop.
	if (fMenu != nullptr)
		fMenu->Go(where, true, true, true);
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
