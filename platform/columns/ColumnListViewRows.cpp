// Rows and their order: the row store, sorted insertion and the sort columns.
#include <ColumnListView.h>

#include <Column.h>
#include <Field.h>
#include <Row.h>
#include <SelectionModel.h>

#include "ColumnHeaderViewPrivate.h"
#include "RowAreaViewPrivate.h"
#include "RowSortPrivate.h"
#include "RowTreePrivate.h"

#include <algorithm>
#include <cstdio>


// #pragma mark - Sorting


void
BColumnListView::SetSortingEnabled(bool enabled)
{
	if (enabled == fSortingEnabled)
		return;
	fSortingEnabled = enabled;
	if (enabled)
		SortRows();
	Refresh();
}


bool
BColumnListView::SortingEnabled() const
{
	return fSortingEnabled;
}


void
BColumnListView::SetSortColumn(BColumn* column, bool add, bool ascending)
{
	if (IndexOfColumn(column) < 0)
		return;
	if (!add)
		fSortColumns.clear();
	if (std::find(fSortColumns.begin(), fSortColumns.end(), column) == fSortColumns.end())
		fSortColumns.push_back(column);
	column->fSortAscending = ascending;
	if (fSortingEnabled)
		SortRows();
	Refresh();
}


void
BColumnListView::ClearSortColumns()
{
	fSortColumns.clear();
	Refresh();
}


int32
BColumnListView::CountSortColumns() const
{
	return int32(fSortColumns.size());
}


BColumn*
BColumnListView::SortColumnAt(int32 index) const
{
	if (index < 0 || index >= CountSortColumns())
		return nullptr;
	return fSortColumns[size_t(index)];
}


bool
BColumnListView::IsSorting() const
{
	return fSortingEnabled && !fSortColumns.empty();
}


// Rows without a field of the column's kind sort before rows with one.
int
BColumnListView::CompareRows(const BRow* a, const BRow* b) const
{
	for (BColumn* column : fSortColumns) {
		int32 index = column->LogicalFieldNum();
		BField* fa = const_cast<BField*>(a->GetField(index));
		BField* fb = const_cast<BField*>(b->GetField(index));
		bool hasA = fa != nullptr && column->AcceptsField(fa);
		bool hasB = fb != nullptr && column->AcceptsField(fb);
		int result;
		if (hasA && hasB)
			result = column->CompareFields(fa, fb);
		else
			result = int(hasA) - int(hasB);
		if (!column->SortAscending())
			result = -result;
		if (result != 0)
			return result;
	}
	return 0;
}


void
BColumnListView::SortRows()
{
	if (!IsSorting())
		return;
	platform::SortTree(*fRows, fSortColumns);
	for (BRow* row : fRows->Rows()) {
		if (row->fChildren)
			platform::SortTree(*row->fChildren, fSortColumns);
	}
}


// #pragma mark - Rows


platform::RowTree&
BColumnListView::TreeFor(const BRow* parent) const
{
	if (parent == nullptr)
		return *fRows;
	BRow* mutableParent = const_cast<BRow*>(parent);
	if (!mutableParent->fChildren)
		mutableParent->fChildren = std::make_unique<platform::RowTree>();
	return *mutableParent->fChildren;
}


void
BColumnListView::AddRow(BRow* row, BRow* parent)
{
	AddRow(row, -1, parent);
}


void
BColumnListView::AddRow(BRow* row, int32 index, BRow* parent)
{
	if (row == nullptr)
		return;
	if (row->fList != nullptr) {
		fprintf(stderr, "BColumnListView::AddRow: the row is already in a list\n");
		return;
	}
	if (parent != nullptr && parent->fList != this) {
		fprintf(stderr, "BColumnListView::AddRow: the parent row is not in this list\n");
		return;
	}
	platform::RowTree& tree = TreeFor(parent);
	row->fSelected = false;
	row->fList = this;
	row->fParent = parent;
	if (IsSorting())
		tree.InsertSorted(row, [this](const BRow* a, const BRow* b) {
			return CompareRows(a, b);
		});
	else
		tree.InsertAt(row, index < 0 ? tree.Count() : index);
	CheckFields(row);
	if (parent == nullptr) {
		BRect rect;
		if (!IsHidden() && GetRowRect(row, &rect)) {
			// Everything below the new row moves down.
			rect.bottom = std::max(rect.bottom, fRowArea->Bounds().bottom);
			fRowArea->Invalidate(rect);
		}
		UpdateScrollBars();
	}
}


void
BColumnListView::ReleaseRow(BRow* row)
{
	row->fList = nullptr;
	if (row->fChildren) {
		row->fChildren->Walk(0, [this](BRow* child) {
			ReleaseRow(child);
			return true;
		});
	}
}


void
BColumnListView::RemoveRow(BRow* row)
{
	if (row == nullptr || row->fList != this)
		return;
	platform::RowTree& tree = TreeFor(row->fParent);
	bool wasSelected = row->IsSelected();
	bool topLevel = row->fParent == nullptr;
	// Where the row was matters only to what shows: a hidden list has
	// nothing to draw again.
	BRect rect;
	bool shown = topLevel && !IsHidden() && GetRowRect(row, &rect);
	if (wasSelected)
		tree.SetSelected(row, false);
	fSelection->Forget(row);
	if (fLastClickedRow == row)
		fLastClickedRow = nullptr;
	fRowArea->RowRemoved(row);
	tree.Remove(row);
	ReleaseRow(row);
	row->fParent = nullptr;
	if (shown) {
		rect.bottom = std::max(rect.bottom, fRowArea->Bounds().bottom);
		fRowArea->Invalidate(rect);
	}
	if (topLevel)
		UpdateScrollBars();
	if (wasSelected)
		NotifySelectionChanged();
}


void
BColumnListView::Clear()
{
	(void)TakeAllRows();
}


std::vector<std::unique_ptr<BRow>>
BColumnListView::TakeAllRows()
{
	bool hadSelection = fRows->CountSelected() > 0;
	fSelection->Reset();
	fLastClickedRow = nullptr;
	fRowArea->RowRemoved(nullptr);
	std::vector<std::unique_ptr<BRow>> rows;
	for (BRow* row : fRows->TakeAll()) {
		ReleaseRow(row);
		rows.emplace_back(row);
	}
	UpdateScrollBars();
	Refresh();
	if (hadSelection)
		NotifySelectionChanged();
	return rows;
}


int32
BColumnListView::CountRows(BRow* parent) const
{
	if (parent != nullptr && parent->fList != this)
		return 0;
	if (parent != nullptr && !parent->fChildren)
		return 0;
	return TreeFor(parent).Count();
}


BRow*
BColumnListView::RowAt(int32 index, BRow* parent) const
{
	if (parent != nullptr && (parent->fList != this || !parent->fChildren))
		return nullptr;
	return TreeFor(parent).At(index);
}


BRow*
BColumnListView::RowAt(BPoint point) const
{
	return fRows->AtY(point.y);
}


int32
BColumnListView::IndexOf(BRow* row) const
{
	if (row == nullptr || row->fList != this)
		return -1;
	return TreeFor(row->fParent).IndexOf(row);
}


void
BColumnListView::UpdateRow(BRow* row)
{
	if (row == nullptr || row->fList != this)
		return;
	if (IsSorting()) {
		BRect before;
		bool shown = !IsHidden() && GetRowRect(row, &before);
		platform::RowTree& tree = TreeFor(row->fParent);
		tree.Remove(row);
		tree.InsertSorted(row, [this](const BRow* a, const BRow* b) {
			return CompareRows(a, b);
		});
		BRect after;
		if (shown && GetRowRect(row, &after))
			fRowArea->Invalidate(before | after);
		return;
	}
	InvalidateRow(row);
}


bool
BColumnListView::GetRowRect(const BRow* row, BRect* outRect) const
{
	if (row == nullptr || row->fList != this || row->fParent != nullptr)
		return false;
	double top = fRows->Top(row);
	float width = std::max(ContentWidth(), fRowArea->Bounds().right + 1);
	*outRect = BRect(0, float(top), width - 1, float(top + row->Height()) - 1);
	return true;
}


void
BColumnListView::InvalidateRow(BRow* row)
{
	BRect rect;
	if (GetRowRect(row, &rect))
		fRowArea->Invalidate(rect);
}


void
BColumnListView::ScrollTo(const BRow* row)
{
	BRect rect;
	if (!GetRowRect(row, &rect))
		return;
	BRect bounds = fRowArea->Bounds();
	float top = bounds.top;
	if (rect.top < bounds.top)
		top = rect.top;
	else if (rect.bottom > bounds.bottom)
		top = rect.bottom - bounds.Height();
	if (top != bounds.top)
		fRowArea->ScrollTo(BPoint(bounds.left, std::max(top, 0.0f)));
}


void
BColumnListView::Refresh()
{
	Invalidate();
	if (fHeader != nullptr)
		fHeader->Invalidate();
	if (fRowArea != nullptr)
		fRowArea->Invalidate();
}
