#include <OutlineListView.h>

#include <ListViewPrivate.h>

#include <algorithm>
#include <limits>

namespace {

// Where the subtree of the item at index ends: the first item after it at
// its level or above.
int32
SubtreeEndIn(const std::vector<BListItem*>& list, int32 index)
{
	uint32 level = list[index]->OutlineLevel();
	int32 end = index + 1;
	while (end < int32(list.size()) && list[end]->OutlineLevel() > level)
		end++;
	return end;
}


// The run of the list under superitem, the whole list for none; false when
// superitem is not in the list.
bool
RangeUnder(const std::vector<BListItem*>& list, const BListItem* superitem, int32* from,
	int32* to)
{
	*from = 0;
	*to = int32(list.size());
	if (superitem == nullptr)
		return true;
	int32 super = platform::IndexIn(list, superitem);
	if (super < 0)
		return false;
	*from = super + 1;
	*to = SubtreeEndIn(list, super);
	return true;
}

}	// namespace


template<typename Visit>
static void
ForEachUnder(const std::vector<BListItem*>& list, int32 from, int32 to, bool oneLevelOnly,
	Visit visit)
{
	// A direct subitem is one no item between it and the superitem is above:
	// its level is the lowest seen so far (levels may skip).
	uint32 lowest = std::numeric_limits<uint32>::max();
	for (int32 k = from; k < to; k++) {
		uint32 level = list[k]->OutlineLevel();
		bool direct = level <= lowest;
		lowest = std::min(lowest, level);
		if ((direct || !oneLevelOnly) && visit(list[k]))
			return;
	}
}


int32
BOutlineListView::CountItemsUnder(BListItem* superitem, bool oneLevelOnly) const
{
	int32 from, to;
	if (!RangeUnder(fFullList, superitem, &from, &to))
		return 0;
	int32 count = 0;
	ForEachUnder(fFullList, from, to, oneLevelOnly, [&count](BListItem*) {
		count++;
		return false;
	});
	return count;
}


BListItem*
BOutlineListView::ItemUnderAt(BListItem* superitem, bool oneLevelOnly, int32 index) const
{
	if (index < 0)
		return nullptr;
	int32 from, to;
	if (!RangeUnder(fFullList, superitem, &from, &to))
		return nullptr;
	BListItem* found = nullptr;
	ForEachUnder(fFullList, from, to, oneLevelOnly, [&](BListItem* item) {
		if (index-- == 0) {
			found = item;
			return true;
		}
		return false;
	});
	return found;
}


BListItem*
BOutlineListView::EachItemUnder(BListItem* superitem, bool oneLevelOnly,
	BListItem* (*func)(BListItem* item, void* data), void* data)
{
	if (func == nullptr)
		return nullptr;
	int32 from, to;
	if (!RangeUnder(fFullList, superitem, &from, &to))
		return nullptr;
	// Collected first: func may change the list.
	std::vector<BListItem*> items;
	ForEachUnder(fFullList, from, to, oneLevelOnly, [&items](BListItem* item) {
		items.push_back(item);
		return false;
	});
	for (BListItem* item : items) {
		if (BListItem* result = func(item, data))
			return result;
	}
	return nullptr;
}


template<typename Less>
void
BOutlineListView::SortRun(int32 from, int32 to, bool oneLevelOnly, Less less)
{
	// The run's direct items, each with its subtree as one block.
	struct Block {
		int32 from;
		int32 to;
	};
	std::vector<Block> blocks;
	for (int32 i = from; i < to; i = SubtreeEnd(i))
		blocks.push_back({i, SubtreeEnd(i)});
	std::stable_sort(blocks.begin(), blocks.end(), [&](const Block& a, const Block& b) {
		return less(fFullList[a.from], fFullList[b.from]);
	});
	std::vector<BListItem*> sorted;
	sorted.reserve(to - from);
	for (const Block& block : blocks)
		sorted.insert(sorted.end(), fFullList.begin() + block.from, fFullList.begin() + block.to);
	std::copy(sorted.begin(), sorted.end(), fFullList.begin() + from);
	if (oneLevelOnly)
		return;
	for (int32 i = from; i < to; i = SubtreeEnd(i)) {
		if (SubtreeEnd(i) > i + 1)
			SortRun(i + 1, SubtreeEnd(i), false, less);
	}
}


void
BOutlineListView::FullListSortItems(int (*compare)(const BListItem* a, const BListItem* b))
{
	SortItemsUnder(nullptr, false, compare);
}


void
BOutlineListView::SortItemsUnder(BListItem* superitem, bool oneLevelOnly,
	int (*compare)(const BListItem* a, const BListItem* b))
{
	if (compare == nullptr)
		return;
	int32 from, to;
	if (!RangeUnder(fFullList, superitem, &from, &to))
		return;
	if (from >= to)
		return;
	SortRun(from, to, oneLevelOnly,
		[compare](const BListItem* a, const BListItem* b) { return compare(a, b) < 0; });
	for (int32 i = from - 1; i < to; i++)
		UpdateSubitemFlag(i);
	Rebuild();
}


void
BOutlineListView::SortItems(int (*compare)(const void*, const void*))
{
	if (compare == nullptr || FullListCountItems() < 2)
		return;
	SortRun(0, FullListCountItems(), false, [compare](const BListItem* a, const BListItem* b) {
		// The comparator takes pointers to the list's pointers, as qsort's does.
		return compare(&a, &b) < 0;
	});
	for (int32 i = 0; i < FullListCountItems(); i++)
		UpdateSubitemFlag(i);
	Rebuild();
}


int32
BOutlineListView::SubtreeEnd(int32 fullIndex) const
{
	return SubtreeEndIn(fFullList, fullIndex);
}
