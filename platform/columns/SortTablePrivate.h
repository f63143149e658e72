// The sort fields of one tree's rows, gathered once before a full sort: for
// each row and sort column, the field the column accepts and, where the
// column gives keys, the field's key, side by side in one array, so that
// the sort itself neither looks fields up nor asks which kind they are.
#pragma once

#include <SortKey.h>
#include <SupportDefs.h>

#include <vector>

class BColumn;
class BField;
class BRow;

namespace platform {

class SortTable {
public:
	// rows in display order, columns in the list's sort order.
	SortTable(const std::vector<BRow*>& rows, const std::vector<BColumn*>& columns);

	int32 CountRows() const;
	// As BColumnListView::CompareRows on rows a and b (display indexes),
	// by key in the columns that gave keys.
	int Compare(int32 a, int32 b) const;
	// As BColumnListView::CompareRows, by CompareFields in every column:
	// the truth the keys stand in for.
	int CompareFields(int32 a, int32 b) const;
	// Whether a column compares by key: the order is then only as right as
	// the keys, and wants checking.
	bool UsesKeys() const;
	// From now on every column compares its fields with CompareFields.
	void DropKeys();

private:
	struct Cell {
		BSortKey key;
		// Null when the row has no field the column accepts.
		BField* field = nullptr;
	};

	struct SortColumn {
		BColumn* column;
		int32 fieldIndex;
		bool ascending;
		bool keyed;
	};

	void Gather(BRow* row, Cell* cells);
	int CompareRows(int32 a, int32 b, bool byKey) const;
	static int CompareCells(const SortColumn& column, const Cell& a, const Cell& b,
		bool byKey);

	std::vector<SortColumn> fColumns;
	// Row after row, one cell per sort column.
	std::vector<Cell> fCells;
	int32 fRowCount;
};

}	// namespace platform
