// The view inside a column list view that draws the rows and takes the
// mouse and the keys for them. Its coordinates are the list's content
// coordinates: row tops from the row store, column lefts from the columns,
// shifted by scrolling.
#pragma once

#include <View.h>

class BColumn;
class BColumnListView;
class BRow;

namespace platform {

class RowAreaView : public BView {
public:
	RowAreaView(BRect frame, BColumnListView* list);

	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void MouseUp(BPoint where) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void MessageReceived(BMessage* message) override;
	void MakeFocus(bool focus = true) override;
	void ScrollTo(BPoint where) override;
	using BView::ScrollTo;

	// Forgets a row the mouse is tracking; null forgets any.
	void RowRemoved(BRow* row);

private:
	void DrawRow(BRow* row, BRect rowRect, BRect updateRect);
	BRect CellRect(BColumn* column, BRect rowRect) const;

	BColumnListView* fList;
	BColumn* fPressedColumn;
	BRow* fPressedRow;
};

}	// namespace platform
