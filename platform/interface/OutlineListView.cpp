/*
 * Holds the whole outline as one flat list, in which an item's subitems are the run right after it
 * with higher outline levels, beside the shorter shown list the view works with. Insertions go
 * into the full list first and then into the shown one; removals go the other way round, since the
 * block's shown flags are still needed to count its rows. fShown and fHasSubitems on the items
 * mirror the two lists and must follow each edit. A changed selection is reported only after both
 * lists agree again. Removed items are let go, not deleted.
 */
#include <OutlineListView.h>

#include <ListViewPrivate.h>


BOutlineListView::BOutlineListView(BRect frame, const char* name, list_view_type type,
	uint32 resizingMode, uint32 flags)
	:
	BListView(frame, name, type, resizingMode, flags)
{
}


BOutlineListView::~BOutlineListView()
{
}


bool
BOutlineListView::AddItem(BListItem* item)
{
	return AddItem(item, FullListCountItems());
}


bool
BOutlineListView::AddItem(BListItem* item, int32 fullListIndex)
{
	if (item == nullptr || fullListIndex < 0 || fullListIndex > FullListCountItems()
		|| FullListHasItem(item)) {
		return false;
	}
	int32 p = fullListIndex;
	fFullList.insert(fFullList.begin() + p, item);
	item->fShown = false;
	// The flag depends on the next item alone, so an insertion can change it only for the new item
	// and the one before it.
	UpdateSubitemFlag(p - 1);
	UpdateSubitemFlag(p);

	if (item->fHasSubitems) {
		// The item took the following items as its subitems: what shows
		// under it may have changed, so build the shown list anew.
		Rebuild();
		return true;
	}
	if (IsShownAt(p))
		ShowBlock(p, p + 1);
	if (p > 0)
		InvalidateLatchOf(fFullList[p - 1]);
	return true;
}


bool
BOutlineListView::AddList(const std::vector<BListItem*>& items)
{
	return AddList(items, FullListCountItems());
}


bool
BOutlineListView::AddList(const std::vector<BListItem*>& items, int32 fullListIndex)
{
	if (fullListIndex < 0 || fullListIndex > FullListCountItems())
		return false;
	// Nulls and items already in the list are turned down before anything is inserted.
	for (BListItem* item : items) {
		if (item == nullptr || FullListHasItem(item))
			return false;
	}
	int32 index = fullListIndex;
	for (BListItem* item : items) {
		if (!AddItem(item, index++))
			return false;
	}
	return true;
}


bool
BOutlineListView::AddUnder(BListItem* item, BListItem* superitem)
{
	if (item == nullptr || FullListHasItem(item))
		return false;
	int32 super = FullListIndexOf(superitem);
	if (super < 0)
		return false;
	// The new item becomes the last subitem: with levels 0, 1, 2, 0 and the first item as
	// superitem, it goes in at index 3 with level 1.
	int32 p = SubtreeEnd(super);
	item->SetOutlineLevel(superitem->OutlineLevel() + 1);
	item->fShown = false;
	fFullList.insert(fFullList.begin() + p, item);
	UpdateSubitemFlag(p - 1);
	UpdateSubitemFlag(p);
	if (superitem->fShown && superitem->IsExpanded())
		ShowBlock(p, p + 1);
	InvalidateLatchOf(superitem);
	return true;
}


bool
BOutlineListView::RemoveItem(BListItem* item)
{
	return RemoveItem(FullListIndexOf(item)) != nullptr;
}


BListItem*
BOutlineListView::RemoveItem(int32 fullListIndex)
{
	BListItem* item = FullListItemAt(fullListIndex);
	if (item == nullptr)
		return nullptr;
	int32 end = SubtreeEnd(fullListIndex);
	bool selectionChanged = false;
	if (item->fShown) {
		int32 shownCount = 0;
		// The shown part of a subtree is one unbroken run in the shown list, so its first index
		// and a count are enough to remove it.
		for (int32 i = fullListIndex; i < end; i++) {
			if (fFullList[i]->fShown)
				shownCount++;
		}
		selectionChanged = RemoveShown(IndexOf(item), shownCount);
	}
	// This reaches the subitems hidden under collapsed items too.
	for (int32 i = fullListIndex; i < end; i++) {
		fFullList[i]->fShown = false;
		if (fFullList[i]->IsSelected()) {
			fFullList[i]->Deselect();
			selectionChanged = true;
		}
	}
	fFullList.erase(fFullList.begin() + fullListIndex, fFullList.begin() + end);
	// The item before may have lost its only subitems, and its latch with them.
	UpdateSubitemFlag(fullListIndex - 1);
	if (fullListIndex > 0)
		InvalidateLatchOf(fFullList[fullListIndex - 1]);
	if (selectionChanged)
		NotifySelectionChanged();
	return item;
}


bool
BOutlineListView::RemoveItems(int32 fullListIndex, int32 count)
{
	if (fullListIndex < 0 || count < 0 || fullListIndex > FullListCountItems()
		|| count > FullListCountItems() - fullListIndex) {
		return false;
	}
	// Each removal takes its subitems along; the range shrinks with them.
	int32 end = fullListIndex + count;
	while (fullListIndex < end && fullListIndex < FullListCountItems()) {
		int32 removed = SubtreeEnd(fullListIndex) - fullListIndex;
		RemoveItem(fullListIndex);
		// With index 2 and count 3, an item with one subitem lowers end from 5 to 3, so one more
		// removal follows. A subtree that reaches past the range still goes as a whole.
		end -= removed;
	}
	return true;
}


void
BOutlineListView::MakeEmpty()
{
	bool selectionChanged = RemoveShown(0, CountItems());
	for (BListItem* item : fFullList) {
		item->fShown = false;
		if (item->IsSelected()) {
			item->Deselect();
			selectionChanged = true;
		}
	}
	fFullList.clear();
	if (selectionChanged)
		NotifySelectionChanged();
}


BListItem*
BOutlineListView::FullListItemAt(int32 fullListIndex) const
{
	if (fullListIndex < 0 || fullListIndex >= FullListCountItems())
		return nullptr;
	return fFullList[fullListIndex];
}


int32
BOutlineListView::FullListIndexOf(const BListItem* item) const
{
	return platform::IndexIn(fFullList, item);
}


int32
BOutlineListView::FullListIndexOf(BPoint point) const
{
	return FullListIndexOf(ItemAt(IndexOf(point)));
}


BListItem*
BOutlineListView::FullListFirstItem() const
{
	return FullListItemAt(0);
}


BListItem*
BOutlineListView::FullListLastItem() const
{
	return FullListItemAt(FullListCountItems() - 1);
}


bool
BOutlineListView::FullListHasItem(const BListItem* item) const
{
	return FullListIndexOf(item) >= 0;
}


int32
BOutlineListView::FullListCountItems() const
{
	return int32(fFullList.size());
}


bool
BOutlineListView::FullListIsEmpty() const
{
	return fFullList.empty();
}


int32
BOutlineListView::FullListCurrentSelection(int32 i) const
{
	return platform::NthSelected(fFullList, i);
}


void
BOutlineListView::FullListDoForEach(bool (*func)(BListItem* item))
{
	if (func == nullptr)
		return;
	platform::VisitUntil(fFullList, func);
}


void
BOutlineListView::FullListDoForEach(bool (*func)(BListItem* item, void* data), void* data)
{
	if (func == nullptr)
		return;
	platform::VisitUntil(fFullList, [func, data](BListItem* item) { return func(item, data); });
}


BListItem*
BOutlineListView::Superitem(const BListItem* item) const
{
	int32 index = FullListIndexOf(item);
	if (index < 0)
		return nullptr;
	uint32 level = item->OutlineLevel();
	// With levels 0, 1, 2, 1 the search from the last item passes over the 2 and the 1 and stops
	// at the 0.
	for (int32 k = index - 1; k >= 0; k--) {
		if (fFullList[k]->OutlineLevel() < level)
			return fFullList[k];
	}
	return nullptr;
}
