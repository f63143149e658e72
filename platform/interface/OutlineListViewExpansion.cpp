/*
 * Expands and collapses items and keeps the shown list in step with the full one. An item shows
 * when its superitem shows and is expanded; one without a superitem always shows. Expand and
 * Collapse touch a single block of the shown list, while Rebuild makes it anew after edits that
 * change more than one block can express.
 */
#include <OutlineListView.h>

#include <utility>


// #pragma mark - Expanding and collapsing


void
BOutlineListView::Expand(BListItem* item)
{
	int32 index = FullListIndexOf(item);
	if (index < 0 || item->IsExpanded())
		return;
	// For a hidden item only the state is kept; ShowBlock reads it once a superitem expands.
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
			// Collapsed subitems keep their own expanded state, so expanding the item again brings
			// back the same nesting.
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


// #pragma mark - The shown list


bool
BOutlineListView::IsShownAt(int32 fullIndex) const
{
	uint32 level = fFullList[fullIndex]->OutlineLevel();
	for (int32 k = fullIndex - 1; k >= 0; k--) {
		BListItem* candidate = fFullList[k];
		// The nearest superitem's fShown already accounts for everything above it, so the search
		// can end here.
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
		// With levels 1, 2, 3, 1 and the first item collapsed, the 2 and the 3 are skipped and the
		// second 1 shows, since 1 is not above hideLevel 1.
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
			// fShown still tells the old state here; it is overwritten only at the end of the
			// pass.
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
