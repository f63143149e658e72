// The column kinds of a result view: each is a column of the kit that also
// offers an action pop-up menu on a secondary click in one of its cells.
#pragma once

#include <BitmapColumn.h>
#include <DateColumn.h>
#include <IntegerColumn.h>
#include <SizeColumn.h>
#include <StringColumn.h>

#include <memory>

class BPopUpMenu;

// What the five kinds share: they want events, and own the menu they showed
// last. Drawing, comparing and the fields accepted stay Base's.
template<class Base>
class MenuColumn : public Base {
public:
	~MenuColumn() override;

	// On a press of the secondary button alone, shows the row's action menu
	// just above and left of the pointer, in place of the one shown before.
	void MouseDown(BColumnListView* parent, BRow* row, BField* field, BRect rect,
		BPoint point, uint32 buttons) override;

	// The menu last shown from this column, null until one is.
	BPopUpMenu* Menu() const;

protected:
	// Takes Base's constructor arguments unchanged.
	template<typename... Arguments>
	explicit MenuColumn(Arguments... arguments)
		:
		Base(arguments...)
	{
		// Without it the kit never calls MouseDown.
		this->SetWantsEvents(true);
	}

	// Replaces the menu; the one shown before is deleted.
	void SetMenu(std::unique_ptr<BPopUpMenu> menu);

private:
	std::unique_ptr<BPopUpMenu> fMenu;
};

extern template class MenuColumn<BStringColumn>;
extern template class MenuColumn<BIntegerColumn>;
extern template class MenuColumn<BSizeColumn>;
extern template class MenuColumn<BDateColumn>;
extern template class MenuColumn<BBitmapColumn>;


class MenuStringColumn : public MenuColumn<BStringColumn> {
public:
	MenuStringColumn(const char* title, float width, float minWidth, float maxWidth,
		uint32 truncate, alignment align = B_ALIGN_LEFT);
};


class MenuIntegerColumn : public MenuColumn<BIntegerColumn> {
public:
	MenuIntegerColumn(const char* title, float width, float minWidth, float maxWidth,
		alignment align = B_ALIGN_LEFT);
};


class MenuSizeColumn : public MenuColumn<BSizeColumn> {
public:
	MenuSizeColumn(const char* title, float width, float minWidth, float maxWidth,
		alignment align = B_ALIGN_LEFT);
};


class MenuDateColumn : public MenuColumn<BDateColumn> {
public:
	MenuDateColumn(const char* title, float width, float minWidth, float maxWidth,
		alignment align = B_ALIGN_LEFT);
};


class MenuBitmapColumn : public MenuColumn<BBitmapColumn> {
public:
	MenuBitmapColumn(const char* title, float width, float minWidth, float maxWidth,
		alignment align = B_ALIGN_LEFT);
};
