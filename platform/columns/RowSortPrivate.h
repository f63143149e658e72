// A full sort of one row store by the list's sort columns, done on the sort
// fields gathered once (SortTable) instead of on the rows themselves.
#pragma once

#include "RowTreePrivate.h"

#include <vector>

class BColumn;

namespace platform {

// Puts the rows of tree in the stable order of BColumnListView::CompareRows
// by columns: rows that compare equal keep their display order. An order
// found by keys is checked against the columns' CompareFields and, where a
// key disagrees, found again from the fields alone.
void SortTree(RowTree& tree, const std::vector<BColumn*>& columns);

}	// namespace platform
