// BOutlineListView: a list view whose items form a tree. The full list holds
// every item in depth-first order, each with its outline level; the shown
// list (ItemAt, CountItems, IndexOf, the selection and the "index" fields)
// holds only the items whose superitems are all expanded. An item with
// subitems draws a latch at its left that the user clicks to expand or
// collapse it; each level indents the item by one latch width.
#pragma once

#include <ListView.h>

class BOutlineListView : public BListView {
public:
	BOutlineListView(BRect frame, const char* name,
		list_view_type type = B_SINGLE_SELECTION_LIST,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE);
	~BOutlineListView() override;

	// Appends to the full list at the item's own outline level.
	bool AddItem(BListItem* item) override;
	// fullListIndex is an index of the full list.
	bool AddItem(BListItem* item, int32 fullListIndex) override;
	bool AddList(const std::vector<BListItem*>& items) override;
	bool AddList(const std::vector<BListItem*>& items, int32 fullListIndex) override;
	// Adds item as the last subitem of superitem, one level below it.
	virtual bool AddUnder(BListItem* item, BListItem* superitem);

	// Removing an item removes its subitems with it (none is deleted).
	bool RemoveItem(BListItem* item) override;
	// fullListIndex is an index of the full list.
	BListItem* RemoveItem(int32 fullListIndex) override;
	bool RemoveItems(int32 fullListIndex, int32 count) override;
	void MakeEmpty() override;

	BListItem* FullListItemAt(int32 fullListIndex) const;
	int32 FullListIndexOf(const BListItem* item) const;
	int32 FullListIndexOf(BPoint point) const;
	BListItem* FullListFirstItem() const;
	BListItem* FullListLastItem() const;
	bool FullListHasItem(const BListItem* item) const;
	int32 FullListCountItems() const;
	bool FullListIsEmpty() const;
	// The full-list index of the i-th selected item, or -1.
	int32 FullListCurrentSelection(int32 i = 0) const;
	void FullListDoForEach(bool (*func)(BListItem* item));
	void FullListDoForEach(bool (*func)(BListItem* item, void* data), void* data);

	// The item directly above item in the tree, or null at the top level.
	BListItem* Superitem(const BListItem* item) const;
	// Items under superitem: its direct subitems (oneLevelOnly) or all of
	// them at any depth. A null superitem stands for the top of the tree.
	int32 CountItemsUnder(BListItem* superitem, bool oneLevelOnly) const;
	BListItem* ItemUnderAt(BListItem* superitem, bool oneLevelOnly, int32 index) const;
	BListItem* EachItemUnder(BListItem* superitem, bool oneLevelOnly,
		BListItem* (*func)(BListItem* item, void* data), void* data);

	// Sorts siblings among themselves; every item keeps its subitems. The
	// plain SortItems sorts the whole tree this way too.
	void FullListSortItems(int (*compare)(const BListItem* a, const BListItem* b));
	void SortItemsUnder(BListItem* superitem, bool oneLevelOnly,
		int (*compare)(const BListItem* a, const BListItem* b));
	void SortItems(int (*compare)(const void*, const void*)) override;

	void Expand(BListItem* item);
	void Collapse(BListItem* item);
	bool IsExpanded(int32 fullListIndex) const;

	// Indent of one outline level, which is also the latch's width.
	static constexpr float kLatchWidth = 14.0f;
	// Where the latch of a shown item is (view coordinates); invalid when the
	// item has no subitems.
	BRect LatchRect(int32 index) const;

protected:
	void DrawListItem(int32 index, BListItem* item, BRect frame) override;
	bool ItemClicked(int32 index, BPoint where) override;
	bool HorizontalKey(int32 index, bool right) override;

private:
	// One past the last item of the subtree at fullIndex.
	int32 SubtreeEnd(int32 fullIndex) const;
	bool IsShownAt(int32 fullIndex) const;
	// Inserts the full-list block [from, to) into the shown list where it
	// belongs, the items that are to show at least.
	void ShowBlock(int32 from, int32 to);
	void UpdateSubitemFlag(int32 fullIndex);
	// Builds the shown list from the full list, for changes of the tree's
	// shape that the incremental paths do not cover.
	void Rebuild();
	void InvalidateLatchOf(BListItem* item);
	// Sorts the siblings of the subtree run [from, to) whose top level is
	// level, and (unless oneLevelOnly) every run below them.
	template<typename Less>
	void SortRun(int32 from, int32 to, bool oneLevelOnly, Less less);

	std::vector<BListItem*> fFullList;
};
