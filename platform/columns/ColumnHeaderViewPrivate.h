// The header of a column list view: draws the titles and sort marks, and
// turns the mouse into resizing (dragging an edge), moving (dragging a
// title), sorting (clicking a title, Shift adding a further sort column) and
// a pop-up menu that shows and hides columns (secondary button).
#pragma once

#include <View.h>

#include <memory>

class BColumn;
class BColumnListView;
class BPopUpMenu;

namespace platform {

class ColumnHeaderView : public BView {
public:
	ColumnHeaderView(BRect frame, BColumnListView* list);
	~ColumnHeaderView() override;

	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void MouseUp(BPoint where) override;
	void MessageReceived(BMessage* message) override;

	// The column whose right edge lies within reach of x, for resizing.
	BColumn* EdgeAt(float x) const;
	BColumn* ColumnAtX(float x) const;
	// The show-and-hide menu last opened, or null.
	BPopUpMenu* ColumnMenu() const { return fMenu.get(); }

private:
	enum class Tracking { kNone, kResizing, kPressed, kMoving };

	void ShowColumnMenu(BPoint where);
	void ClickTitle(BColumn* column, uint32 modifiers);
	void DrawSortMark(BColumn* column, BRect rect);

	BColumnListView* fList;
	Tracking fTracking;
	BColumn* fColumn;
	float fStartX;
	float fStartWidth;
	uint32 fModifiers;
	std::unique_ptr<BPopUpMenu> fMenu;
};

}	// namespace platform
