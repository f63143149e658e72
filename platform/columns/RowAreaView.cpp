#include "RowAreaViewPrivate.h"

#include <AppDefs.h>
#include <Column.h>
#include <ColumnListView.h>
#include <Field.h>
#include <Message.h>
#include <Row.h>
#include <Window.h>

#include "ColumnHeaderViewPrivate.h"
#include "ColumnsPrivate.h"
#include "RowTreePrivate.h"

#include <algorithm>

namespace platform {

RowAreaView::RowAreaView(BRect frame, BColumnListView* list)
	:
	BView(frame, "rows", B_FOLLOW_NONE, B_WILL_DRAW | B_NAVIGABLE),
	fList(list),
	fPressedColumn(nullptr),
	fPressedRow(nullptr)
{
	SetViewColor(B_TRANSPARENT_COLOR);
	BFont font;
	list->GetFont(B_FONT_ROW, &font);
	SetFont(&font);
}


BRect
RowAreaView::CellRect(BColumn* column, BRect rowRect) const
{
	float left = fList->ColumnLeft(column);
	return BRect(left, rowRect.top, left + column->Width() - 1, rowRect.bottom);
}


void
RowAreaView::Draw(BRect updateRect)
{
	SetHighColor(fList->Color(B_COLOR_BACKGROUND));
	FillRect(updateRect);

	// Only the rows that meet the update rect are visited: one descent to
	// the first, then successors.
	RowTree& rows = *fList->fRows;
	double top = 0;
	BRow* first = rows.AtY(std::max(double(updateRect.top), 0.0), &top);
	if (first == nullptr)
		return;
	float width = std::max(fList->ContentWidth(), Bounds().right + 1);
	rows.Walk(rows.IndexOf(first), [&](BRow* row) {
		if (top > updateRect.bottom)
			return false;
		BRect rowRect(0, float(top), width - 1, float(top + row->Height()) - 1);
		DrawRow(row, rowRect, updateRect);
		top += row->Height();
		return true;
	});
}


void
RowAreaView::DrawRow(BRow* row, BRect rowRect, BRect updateRect)
{
	bool selected = row->IsSelected();
	if (selected) {
		SetHighColor(fList->Color(IsFocus() ? B_COLOR_SELECTION
			: B_COLOR_NON_FOCUS_SELECTION));
		FillRect(rowRect & updateRect);
	}
	SetHighColor(fList->Color(B_COLOR_ROW_DIVIDER));
	StrokeLine(BPoint(rowRect.left, rowRect.bottom), BPoint(rowRect.right, rowRect.bottom));

	rgb_color text = fList->Color(selected ? B_COLOR_SELECTION_TEXT : B_COLOR_TEXT);
	rgb_color low = selected ? fList->Color(IsFocus() ? B_COLOR_SELECTION
		: B_COLOR_NON_FOCUS_SELECTION) : fList->Color(B_COLOR_BACKGROUND);
	for (const auto& owned : fList->fColumns) {
		BColumn* column = owned.get();
		if (!column->IsVisible())
			continue;
		BRect cell = CellRect(column, rowRect);
		if (!cell.Intersects(updateRect))
			continue;
		BField* field = row->GetField(column->LogicalFieldNum());
		// A field of another kind than the column shows stays undrawn.
		if (field == nullptr || !column->AcceptsField(field))
			continue;
		PushState();
		ClipToRect(cell & updateRect);
		SetHighColor(text);
		SetLowColor(low);
		column->DrawField(field, cell, this);
		PopState();
	}

	if (row == fList->FocusRow() && IsFocus()) {
		SetHighColor(fList->Color(selected ? B_COLOR_SELECTION_TEXT : B_COLOR_SELECTION));
		StrokeRect(rowRect);
	}
}


void
RowAreaView::MouseDown(BPoint where)
{
	MakeFocus(true);
	uint32 buttons = uint32(CurrentMessageInt32(this, "buttons", B_PRIMARY_MOUSE_BUTTON));
	uint32 modifiers = uint32(CurrentMessageInt32(this, "modifiers", 0));
	int32 clicks = CurrentMessageInt32(this, "clicks", 1);

	BRow* row = fList->RowAt(where);
	BColumn* column = fList->ColumnAt(where);
	fPressedRow = nullptr;
	fPressedColumn = nullptr;
	if (row != nullptr && column != nullptr && column->WantsEvents()) {
		BRect rowRect;
		fList->GetRowRect(row, &rowRect);
		fPressedRow = row;
		fPressedColumn = column;
		// The column learns of the press first; the buttons argument is
		// always the primary button, the real ones are in the message.
		column->MouseDown(fList, row, row->GetField(column->LogicalFieldNum()),
			CellRect(column, rowRect), where, B_PRIMARY_MOUSE_BUTTON);
	}
	// The hook may have changed the rows, so the click looks again.
	fList->ClickRow(where, buttons, modifiers, clicks);
}


void
RowAreaView::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (fPressedColumn != nullptr && fPressedRow != nullptr) {
		BRect rowRect;
		if (fList->GetRowRect(fPressedRow, &rowRect)) {
			uint32 buttons = uint32(CurrentMessageInt32(this, "buttons", 0));
			fPressedColumn->MouseMoved(fList, fPressedRow,
				fPressedRow->GetField(fPressedColumn->LogicalFieldNum()),
				CellRect(fPressedColumn, rowRect), where, buttons, int32(transit));
		}
	}
	BView::MouseMoved(where, transit, dragMessage);
}


void
RowAreaView::MouseUp(BPoint where)
{
	if (fPressedColumn != nullptr && fPressedRow != nullptr) {
		BColumn* column = fPressedColumn;
		BRow* row = fPressedRow;
		fPressedColumn = nullptr;
		fPressedRow = nullptr;
		column->MouseUp(fList, row, row->GetField(column->LogicalFieldNum()));
	}
	BView::MouseUp(where);
}


void
RowAreaView::RowRemoved(BRow* row)
{
	if (row == nullptr || row == fPressedRow) {
		fPressedRow = nullptr;
		fPressedColumn = nullptr;
	}
}


// Keys go to the list's KeyDown, so subclasses of the list see them.
void
RowAreaView::KeyDown(const char* bytes, int32 numBytes)
{
	fList->KeyDown(bytes, numBytes);
}


void
RowAreaView::MessageReceived(BMessage* message)
{
	if (message->what == B_MOUSE_WHEEL_CHANGED) {
		// Scrolls through the scroll bars that target this view.
		BView::MessageReceived(message);
		return;
	}
	// Everything else is the list's business (and its subclasses').
	fList->MessageReceived(message);
}


void
RowAreaView::MakeFocus(bool focus)
{
	if (focus == IsFocus())
		return;
	BView::MakeFocus(focus);
	// Selected rows change colour with the focus.
	Invalidate();
}


void
RowAreaView::ScrollTo(BPoint where)
{
	BView::ScrollTo(where);
	if (fList->fHeader != nullptr)
		fList->fHeader->ScrollTo(BPoint(where.x, 0));
}

}	// namespace platform
