#include "SortTablePrivate.h"

#include <Column.h>
#include <Field.h>
#include <Row.h>

namespace platform {

SortTable::SortTable(const std::vector<BRow*>& rows, const std::vector<BColumn*>& columns)
	:
	fCells(rows.size() * columns.size()),
	fRowCount(int32(rows.size()))
{
	for (BColumn* column : columns)
		fColumns.push_back({column, column->LogicalFieldNum(), column->SortAscending(), true});
	// Row by row, so that each row's fields are read while they are at hand.
	for (size_t row = 0; row < rows.size(); row++)
		Gather(rows[row], fCells.data() + row * fColumns.size());
}


// A column keeps its keys only if it gives one for every field it accepts:
// comparing a key with a field would mix two orders.
void
SortTable::Gather(BRow* row, Cell* cells)
{
	for (SortColumn& column : fColumns) {
		Cell& cell = *cells++;
		BField* field = row->GetField(column.fieldIndex);
		if (field == nullptr || !column.column->AcceptsField(field))
			continue;
		cell.field = field;
		if (column.keyed)
			column.keyed = column.column->GetSortKey(field, &cell.key);
	}
}


int32
SortTable::CountRows() const
{
	return fRowCount;
}


int
SortTable::Compare(int32 a, int32 b) const
{
	return CompareRows(a, b, true);
}


int
SortTable::CompareFields(int32 a, int32 b) const
{
	return CompareRows(a, b, false);
}


int
SortTable::CompareRows(int32 a, int32 b, bool byKey) const
{
	const size_t width = fColumns.size();
	const Cell* cellsA = fCells.data() + size_t(a) * width;
	const Cell* cellsB = fCells.data() + size_t(b) * width;
	for (size_t column = 0; column < width; column++) {
		int result = CompareCells(fColumns[column], cellsA[column], cellsB[column], byKey);
		if (result != 0)
			return result;
	}
	return 0;
}


// Rows without a field of the column's kind sort before rows with one, and
// a descending column turns the whole outcome round, as CompareRows does.
int
SortTable::CompareCells(const SortColumn& column, const Cell& a, const Cell& b, bool byKey)
{
	int result;
	if (a.field == nullptr || b.field == nullptr)
		result = int(a.field != nullptr) - int(b.field != nullptr);
	else if (byKey && column.keyed)
		result = a.key.Compare(b.key);
	else
		result = column.column->CompareFields(a.field, b.field);
	return column.ascending ? result : -result;
}


bool
SortTable::UsesKeys() const
{
	for (const SortColumn& column : fColumns) {
		if (column.keyed)
			return true;
	}
	return false;
}


void
SortTable::DropKeys()
{
	for (SortColumn& column : fColumns)
		column.keyed = false;
}

}	// namespace platform
