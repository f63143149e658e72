#include <OutlineListView.h>

#include <InterfaceDefs.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr rgb_color kLatchColor = {80, 80, 80, 255};

}	// namespace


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
		for (int32 i = fullListIndex; i < end; i++) {
			if (fFullList[i]->fShown)
				shownCount++;
		}
		selectionChanged = RemoveShown(IndexOf(item), shownCount);
	}
	for (int32 i = fullListIndex; i < end; i++) {
		fFullList[i]->fShown = false;
		if (fFullList[i]->IsSelected()) {
			fFullList[i]->Deselect();
			selectionChanged = true;
		}
	}
	fFullList.erase(fFullList.begin() + fullListIndex, fFullList.begin() + end);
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
	if (item == nullptr)
		return -1;
	auto found = std::find(fFullList.begin(), fFullList.end(), item);
	return found == fFullList.end() ? -1 : int32(found - fFullList.begin());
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
	if (i < 0)
		return -1;
	for (int32 index = 0; index < FullListCountItems(); index++) {
		if (fFullList[index]->IsSelected() && i-- == 0)
			return index;
	}
	return -1;
}


void
BOutlineListView::FullListDoForEach(bool (*func)(BListItem* item))
{
	if (func == nullptr)
		return;
	for (int32 i = 0; i < FullListCountItems(); i++) {
		if (func(fFullList[i]))
			break;
	}
}


void
BOutlineListView::FullListDoForEach(bool (*func)(BListItem* item, void* data), void* data)
{
	if (func == nullptr)
		return;
	for (int32 i = 0; i < FullListCountItems(); i++) {
		if (func(fFullList[i], data))
			break;
	}
}


BListItem*
BOutlineListView::Superitem(const BListItem* item) const
{
	int32 index = FullListIndexOf(item);
	if (index < 0)
		return nullptr;
	uint32 level = item->OutlineLevel();
	for (int32 k = index - 1; k >= 0; k--) {
		if (fFullList[k]->OutlineLevel() < level)
			return fFullList[k];
	}
	return nullptr;
}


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
	int32 from = 0;
	int32 to = FullListCountItems();
	if (superitem != nullptr) {
		int32 index = FullListIndexOf(superitem);
		if (index < 0)
			return 0;
		from = index + 1;
		to = SubtreeEnd(index);
	}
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
	int32 from = 0;
	int32 to = FullListCountItems();
	if (superitem != nullptr) {
		int32 super = FullListIndexOf(superitem);
		if (super < 0)
			return nullptr;
		from = super + 1;
		to = SubtreeEnd(super);
	}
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
	int32 from = 0;
	int32 to = FullListCountItems();
	if (superitem != nullptr) {
		int32 super = FullListIndexOf(superitem);
		if (super < 0)
			return nullptr;
		from = super + 1;
		to = SubtreeEnd(super);
	}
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
	int32 from = 0;
	int32 to = FullListCountItems();
	if (superitem != nullptr) {
		int32 super = FullListIndexOf(superitem);
		if (super < 0)
			return;
		from = super + 1;
		to = SubtreeEnd(super);
	}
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


void
BOutlineListView::Expand(BListItem* item)
{
	int32 index = FullListIndexOf(item);
	if (index < 0 || item->IsExpanded())
		return;
	item->SetExpanded(true);
	if (item->fShown)
		ShowBlock(index + 1, SubtreeEnd(index));
	InvalidateLatchOf(item);
}


void
BOutlineListView::Collapse(BListItem* item)
{
	int32 index = FullListIndexOf(item);
	if (index < 0 || !item->IsExpanded())
		return;
	item->SetExpanded(false);
	if (!item->fShown)
		return;
	int32 end = SubtreeEnd(index);
	int32 shownCount = 0;
	for (int32 i = index + 1; i < end; i++) {
		if (fFullList[i]->fShown) {
			fFullList[i]->fShown = false;
			shownCount++;
		}
	}
	// The shown subitems follow the item in the shown list, in one block.
	bool selectionChanged = RemoveShown(IndexOf(item) + 1, shownCount);
	InvalidateLatchOf(item);
	if (selectionChanged)
		NotifySelectionChanged();
}


bool
BOutlineListView::IsExpanded(int32 fullListIndex) const
{
	BListItem* item = FullListItemAt(fullListIndex);
	return item != nullptr && item->IsExpanded();
}


BRect
BOutlineListView::LatchRect(int32 index) const
{
	BListItem* item = ItemAt(index);
	if (item == nullptr || !item->HasSubitems())
		return BRect();
	BRect frame = ItemFrame(index);
	frame.left += item->OutlineLevel() * kLatchWidth;
	frame.right = frame.left + kLatchWidth - 1;
	return frame;
}


void
BOutlineListView::DrawListItem(int32 index, BListItem* item, BRect frame)
{
	BRect latch = LatchRect(index);
	if (latch.IsValid()) {
		PushState();
		SetHighColor(kLatchColor);
		SetDrawingMode(B_OP_COPY);
		float cx = std::floor((latch.left + latch.right) / 2);
		float cy = std::floor((latch.top + latch.bottom) / 2);
		if (item->IsExpanded())
			FillTriangle(BPoint(cx - 4, cy - 2), BPoint(cx + 4, cy - 2), BPoint(cx, cy + 2));
		else
			FillTriangle(BPoint(cx - 2, cy - 4), BPoint(cx - 2, cy + 4), BPoint(cx + 2, cy));
		PopState();
	}
	frame.left += (item->OutlineLevel() + 1) * kLatchWidth;
	if (frame.IsValid())
		item->DrawItem(this, frame, false);
}


bool
BOutlineListView::ItemClicked(int32 index, BPoint where)
{
	BRect latch = LatchRect(index);
	if (!latch.IsValid() || !latch.Contains(where))
		return false;
	BListItem* item = ItemAt(index);
	if (item->IsExpanded())
		Collapse(item);
	else
		Expand(item);
	return true;
}


bool
BOutlineListView::HorizontalKey(int32 index, bool right)
{
	BListItem* item = ItemAt(index);
	if (item == nullptr)
		return false;
	if (right) {
		if (item->HasSubitems() && !item->IsExpanded())
			Expand(item);
		return true;
	}
	if (item->HasSubitems() && item->IsExpanded()) {
		Collapse(item);
		return true;
	}
	BListItem* super = Superitem(item);
	if (super != nullptr) {
		int32 superIndex = IndexOf(super);
		Select(superIndex, false);
		ScrollTo(superIndex);
	}
	return true;
}


int32
BOutlineListView::SubtreeEnd(int32 fullIndex) const
{
	uint32 level = fFullList[fullIndex]->OutlineLevel();
	int32 end = fullIndex + 1;
	while (end < FullListCountItems() && fFullList[end]->OutlineLevel() > level)
		end++;
	return end;
}


bool
BOutlineListView::IsShownAt(int32 fullIndex) const
{
	uint32 level = fFullList[fullIndex]->OutlineLevel();
	for (int32 k = fullIndex - 1; k >= 0; k--) {
		BListItem* candidate = fFullList[k];
		if (candidate->OutlineLevel() < level)
			return candidate->fShown && candidate->IsExpanded();
	}
	return true;
}


void
BOutlineListView::ShowBlock(int32 from, int32 to)
{
	std::vector<BListItem*> shown;
	bool hiding = false;
	uint32 hideLevel = 0;
	for (int32 i = from; i < to; i++) {
		BListItem* item = fFullList[i];
		if (hiding && item->OutlineLevel() > hideLevel)
			continue;
		hiding = !item->IsExpanded();
		hideLevel = item->OutlineLevel();
		shown.push_back(item);
	}
	if (shown.empty())
		return;
	// After the nearest item before the block that shows.
	int32 position = 0;
	for (int32 k = from - 1; k >= 0; k--) {
		if (fFullList[k]->fShown) {
			position = fFullList[k] == LastItem() ? CountItems() : IndexOf(fFullList[k]) + 1;
			break;
		}
	}
	for (BListItem* item : shown)
		item->fShown = true;
	InsertShown(position, shown.data(), int32(shown.size()));
}


void
BOutlineListView::Rebuild()
{
	std::vector<BListItem*> shown;
	bool hiding = false;
	uint32 hideLevel = 0;
	bool selectionChanged = false;
	for (BListItem* item : fFullList) {
		bool show = !(hiding && item->OutlineLevel() > hideLevel);
		if (show) {
			hiding = !item->IsExpanded();
			hideLevel = item->OutlineLevel();
			if (!item->fShown)
				UpdateItem(item);
			shown.push_back(item);
		} else if (item->IsSelected()) {
			item->Deselect();
			selectionChanged = true;
		}
		item->fShown = show;
	}
	SetShownItems(std::move(shown));
	if (selectionChanged)
		NotifySelectionChanged();
}


void
BOutlineListView::UpdateSubitemFlag(int32 fullIndex)
{
	if (fullIndex < 0 || fullIndex >= FullListCountItems())
		return;
	BListItem* item = fFullList[fullIndex];
	item->fHasSubitems = fullIndex + 1 < FullListCountItems()
		&& fFullList[fullIndex + 1]->OutlineLevel() > item->OutlineLevel();
}


void
BOutlineListView::InvalidateLatchOf(BListItem* item)
{
	if (item != nullptr && item->fShown)
		RedrawItem(IndexOf(item));
}
