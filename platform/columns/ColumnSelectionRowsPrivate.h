// The top-level rows of a BColumnListView as the selection model sees them:
// rows by display index from the row store, which counts its selection per
// subtree, so that walking the selected rows skips all the others.
#pragma once

#include <SelectionRows.h>

class BColumnListView;
class BRow;

namespace platform {

class ColumnSelectionRows final : public SelectionRows {
public:
	explicit ColumnSelectionRows(BColumnListView& list) : fList(list) {}

	static BRow* RowOf(Row row) { return static_cast<BRow*>(const_cast<void*>(row)); }

	int32 CountRows() const override;
	Row RowAt(int32 index) const override;
	int32 IndexOfRow(Row row) const override;
	bool IsRowSelected(int32 index) const override;
	int32 NextSelectedRow(int32 index) const override;
	void SetRowSelected(int32 index, bool selected) override;
	int32 RowsPerPage(int32 index, int32 direction) const override;
	// The focus row draws a frame: both rows are drawn again.
	void FocusMoved(Row from, Row to) override;

private:
	BColumnListView& fList;
};

}	// namespace platform
