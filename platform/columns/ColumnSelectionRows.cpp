/*
 * Lets the selection model work on the top-level rows of a list by index, while the row tree keeps
 * the order and the selected state. Rows pass through as opaque pointers that RowOf turns back
 * into BRow. Changes go through the list's SetSelected, so the tree's counts and the display
 * follow, but notifying is left to whoever called the model.
 */
#include "ColumnSelectionRowsPrivate.h"

#include <ColumnListView.h>
#include <Row.h>

#include "RowAreaViewPrivate.h"
#include "RowTreePrivate.h"

#include <algorithm>

namespace platform {

int32
ColumnSelectionRows::CountRows() const
{
	return fList.fRows->Count();
}


SelectionRows::Row
ColumnSelectionRows::RowAt(int32 index) const
{
	return fList.fRows->At(index);
}


int32
ColumnSelectionRows::IndexOfRow(Row row) const
{
	// The list forgets every row it lets go of, so row is still alive.
	return fList.fRows->IndexOf(RowOf(row));
}


bool
ColumnSelectionRows::IsRowSelected(int32 index) const
{
	BRow* row = fList.fRows->At(index);
	return row != nullptr && row->IsSelected();
}


int32
ColumnSelectionRows::NextSelectedRow(int32 index) const
{
	RowTree& rows = *fList.fRows;
	// A negative index starts from the top; an index without a row ends the walk.
	BRow* after = index >= 0 ? rows.At(index) : nullptr;
	if (index >= 0 && after == nullptr)
		return -1;
	BRow* next = rows.NextSelected(after);
	return next != nullptr ? rows.IndexOf(next) : -1;
}


void
ColumnSelectionRows::SetRowSelected(int32 index, bool selected)
{
	if (BRow* row = fList.fRows->At(index))
		fList.SetSelected(row, selected);
}


int32
ColumnSelectionRows::RowsPerPage(int32 index, int32 direction) const
{
	RowTree& rows = *fList.fRows;
	BRow* row = rows.At(index);
	if (row == nullptr)
		return 1;
	// Height is the distance between the first and last pixel, so 0 to 99 gives 99 for 100 visible
	// pixels.
	double visible = fList.fRowArea->Bounds().Height() + 1;
	double top = rows.Top(row);
	int32 fit;
	if (direction > 0) {
		// Every row before the one that holds the limit ends within it.
		double limit = top + visible;
		// With rows 20 high and 100 visible, index 2 gives a limit of 140, held by row 7, so 5
		// rows fit.
		BRow* beyond = rows.AtY(limit);
		fit = (beyond != nullptr ? rows.IndexOf(beyond) : rows.Count()) - index;
	} else {
		double limit = top + row->Height() - visible;
		if (limit <= 0) {
			fit = index + 1;
		} else {
			// The row that holds the limit fits only if it starts there.
			double firstTop = 0;
			BRow* first = rows.AtY(limit, &firstTop);
			int32 firstIndex = first != nullptr ? rows.IndexOf(first) : index + 1;
			if (first != nullptr && firstTop < limit)
				firstIndex++;
			fit = index - firstIndex + 1;
		}
	}
	// A row taller than the view still counts as one, so a page is never zero rows.
	return std::max<int32>(fit, 1);
}


void
ColumnSelectionRows::FocusMoved(Row from, Row to)
{
	if (from != nullptr)
		fList.InvalidateRow(RowOf(from));
	if (to != nullptr)
		fList.InvalidateRow(RowOf(to));
}

}	// namespace platform
