// What a list lends the selection model: its rows in display order, each
// selected or not, and how many of them fit in the list's view. The model
// keeps no rows of its own, so every list keeps its selection where it
// always did (in its items, in its row store).
#pragma once

#include <SupportDefs.h>

namespace platform {

class SelectionRows {
public:
	// A row as the model remembers it (as anchor or focus): the list's own
	// pointer to it, which stays with the row when rows before it come and
	// go or the list is sorted, where an index would not.
	using Row = const void*;

	virtual ~SelectionRows() = default;

	virtual int32 CountRows() const = 0;
	// Null outside [0, CountRows()).
	virtual Row RowAt(int32 index) const = 0;
	// -1 for a row the list does not hold.
	virtual int32 IndexOfRow(Row row) const = 0;

	virtual bool IsRowSelected(int32 index) const = 0;
	// The first selected row after index (from the top when index is -1),
	// or -1; lists with a store that counts its selection skip to it.
	virtual int32 NextSelectedRow(int32 index) const = 0;
	// Marks one row and redraws it; telling the list's target is left to
	// the caller, once the whole change is made.
	virtual void SetRowSelected(int32 index, bool selected) = 0;

	// How many rows, from index on in direction (1 down, -1 up), fit in
	// the visible height together; at least 1.
	virtual int32 RowsPerPage(int32 index, int32 direction) const = 0;

	// The focus went from one row to another (either may be null), for
	// lists that draw it.
	virtual void FocusMoved(Row from, Row to);
};

}	// namespace platform
