#include "RowSortPrivate.h"

#include "SortTablePrivate.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace platform {

namespace {

int
Sign(int value)
{
	return (value > 0) - (value < 0);
}


// Display indexes in sorted order, equal rows in display order. A stable
// merge sort also stays within bounds for a CompareFields that is not
// consistent, which an unstable quicksort does not promise.
std::vector<int32>
SortedOrder(const SortTable& table)
{
	std::vector<int32> order(size_t(table.CountRows()));
	std::iota(order.begin(), order.end(), 0);
	std::stable_sort(order.begin(), order.end(),
		[&](int32 a, int32 b) { return table.Compare(a, b) < 0; });
	return order;
}


// Whether the columns' CompareFields agree with the keys on every pair of
// neighbours: each pair the keys found equal is equal, each other pair in
// order. For a consistent CompareFields, that makes order the stable sort by
// the fields, since the runs of equal rows are then the same for both and
// each run keeps the display order.
bool
KeysAgree(const std::vector<int32>& order, const SortTable& table)
{
	for (size_t i = 1; i < order.size(); i++) {
		int32 before = order[i - 1];
		int32 after = order[i];
		if (Sign(table.CompareFields(before, after)) != Sign(table.Compare(before, after)))
			return false;
	}
	return true;
}

}	// namespace


void
SortTree(RowTree& tree, const std::vector<BColumn*>& columns)
{
	SortTable table(tree.Rows(), columns);
	std::vector<int32> order = SortedOrder(table);
	if (table.UsesKeys() && !KeysAgree(order, table)) {
		// A column's keys order its fields otherwise than its CompareFields,
		// as they do in a subclass that changed only CompareFields.
		table.DropKeys();
		order = SortedOrder(table);
	}
	if (tree.Permute(order) != B_OK)
		fprintf(stderr, "SortTree: the sorted order lost rows\n");
}

}	// namespace platform
