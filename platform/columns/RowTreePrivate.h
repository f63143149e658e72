// The ordered store behind a column list view: rows in display order, with
// position, vertical offset and selection counts kept per subtree, so that
// finding, inserting and removing a row, mapping a y coordinate to a row and
// walking the selection all take logarithmic time.
#pragma once

#include <SupportDefs.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class BRow;

namespace platform {

// One node of a randomised balanced tree (a treap), ordered by position only:
// the sort order lives in the caller's comparator, never in the node.
struct RowNode {
	BRow* row = nullptr;
	std::unique_ptr<RowNode> left;
	std::unique_ptr<RowNode> right;
	RowNode* parent = nullptr;
	uint32 priority = 0;
	int32 count = 1;
	int32 selected = 0;
	double height = 0;
};

class RowTree {
public:
	// Negative when a goes before b, zero when equal, positive when after.
	using Compare = std::function<int(const BRow* a, const BRow* b)>;

	RowTree();
	~RowTree();
	RowTree(const RowTree&) = delete;
	RowTree& operator=(const RowTree&) = delete;

	int32 Count() const;
	double TotalHeight() const;
	int32 CountSelected() const;

	BRow* At(int32 index) const;
	// -1 when the row is not in this tree.
	int32 IndexOf(const BRow* row) const;
	bool Contains(const BRow* row) const;

	// Inserts at index (clamped to [0, Count()]) and returns the index used.
	int32 InsertAt(BRow* row, int32 index);
	// Inserts after every row that does not sort after it, so rows that
	// compare equal keep the order they were added in.
	int32 InsertSorted(BRow* row, const Compare& compare);
	// Takes the row out; the tree never deletes rows.
	void Remove(BRow* row);
	// Every row, in display order.
	std::vector<BRow*> Rows() const;
	// Takes every row out and returns them in display order.
	std::vector<BRow*> TakeAll();
	// Puts the rows back in a stable order of compare.
	void Sort(const Compare& compare);
	// Moves the row at display index order[i] to index i, in one pass over
	// the tree. Changes nothing and returns B_BAD_VALUE unless order holds
	// every index of the tree once.
	[[nodiscard]] status_t Permute(const std::vector<int32>& order);

	// Sum of the heights of the rows before the row.
	double Top(const BRow* row) const;
	// The row whose band holds y, or null when y lies outside every row.
	BRow* AtY(double y, double* top = nullptr) const;

	void SetSelected(BRow* row, bool selected);
	// The first selected row after the given one in display order; the first
	// selected row of all when after is null.
	BRow* NextSelected(const BRow* after) const;
	// The last selected row before the given one; the last of all when null.
	BRow* PreviousSelected(const BRow* before) const;

	// Calls visit for every row from index first on, in order, until it returns false.
	void Walk(int32 first, const std::function<bool(BRow*)>& visit) const;

private:
	std::unique_ptr<RowNode> fRoot;
	uint64 fSeed;

	uint32 NextPriority();
	RowNode* NodeOf(const BRow* row) const;
	void Build(std::vector<std::unique_ptr<RowNode>>& nodes);
};

}	// namespace platform
