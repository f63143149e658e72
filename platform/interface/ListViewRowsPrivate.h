// The shown list of a BListView as the selection model sees it: items by
// shown index, their selected flags, and the rows that fit in the view.
#pragma once

#include <SelectionRows.h>

class BListView;

namespace platform {

class ListViewRows final : public SelectionRows {
public:
	explicit ListViewRows(BListView& list) : fView(list) {}

	int32 CountRows() const override;
	Row RowAt(int32 index) const override;
	int32 IndexOfRow(Row row) const override;
	bool IsRowSelected(int32 index) const override;
	int32 NextSelectedRow(int32 index) const override;
	void SetRowSelected(int32 index, bool selected) override;
	int32 RowsPerPage(int32 index, int32 direction) const override;

private:
	BListView& fView;
};

}	// namespace platform
