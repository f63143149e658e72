#include <ListView.h>

#include <Font.h>
#include <InterfaceDefs.h>
#include <ListViewPrivate.h>
#include <ListViewRowsPrivate.h>
#include <Message.h>
#include <SelectionModel.h>
#include <Window.h>

#include <algorithm>
#include <cstdlib>

using platform::ItemRows;


BListView::BListView(BRect frame, const char* name, list_view_type type,
	uint32 resizingMode, uint32 flags)
	:
	// Frame events always: the list keeps its scroll bars' range current
	// when it is resized, whatever flags the caller chose.
	BView(frame, name, resizingMode, flags | B_FRAME_EVENTS),
	fListType(type),
	fSelectionRows(std::make_unique<platform::ListViewRows>(*this)),
	fSelection(std::make_unique<platform::SelectionModel>(*fSelectionRows,
		type == B_MULTIPLE_SELECTION_LIST))
{
	SetViewColor(ui_color(B_LIST_BACKGROUND_COLOR));
	SetLowColor(ui_color(B_LIST_BACKGROUND_COLOR));
}


BListView::~BListView()
{
}


bool
BListView::AddItem(BListItem* item)
{
	return AddItem(item, CountItems());
}


bool
BListView::AddItem(BListItem* item, int32 index)
{
	if (item == nullptr || index < 0 || index > CountItems())
		return false;
	InsertShown(index, &item, 1);
	return true;
}


bool
BListView::AddList(const std::vector<BListItem*>& items)
{
	return AddList(items, CountItems());
}


bool
BListView::AddList(const std::vector<BListItem*>& items, int32 index)
{
	if (index < 0 || index > CountItems())
		return false;
	if (std::find(items.begin(), items.end(), nullptr) != items.end())
		return false;
	InsertShown(index, items.data(), int32(items.size()));
	return true;
}


void
BListView::InsertShown(int32 index, BListItem* const* items, int32 count)
{
	if (count <= 0)
		return;
	fList.insert(fList.begin() + index, items, items + count);
	for (int32 i = 0; i < count; i++)
		UpdateItem(items[i]);
	fLastClicked = -1;
	if (fTopsValid) {
		// Shift what follows instead of measuring everything again: adding
		// items one by one must stay linear.
		std::vector<float> tops(count);
		float top = fTops[index];
		for (int32 i = 0; i < count; i++) {
			tops[i] = top;
			top += ItemRows(items[i]);
		}
		float added = top - fTops[index];
		for (size_t i = index; i < fTops.size(); i++)
			fTops[i] += added;
		fTops.insert(fTops.begin() + index, tops.begin(), tops.end());
	}
	InvalidateFrom(index);
	UpdateScrollBars();
}


bool
BListView::RemoveItem(BListItem* item)
{
	int32 index = IndexOf(item);
	if (index < 0)
		return false;
	if (RemoveShown(index, 1))
		NotifySelectionChanged();
	return true;
}


BListItem*
BListView::RemoveItem(int32 index)
{
	BListItem* item = ItemAt(index);
	if (item == nullptr)
		return nullptr;
	if (RemoveShown(index, 1))
		NotifySelectionChanged();
	return item;
}


bool
BListView::RemoveItems(int32 index, int32 count)
{
	if (index < 0 || count < 0 || index > CountItems() || count > CountItems() - index)
		return false;
	if (RemoveShown(index, count))
		NotifySelectionChanged();
	return true;
}


bool
BListView::RemoveShown(int32 index, int32 count)
{
	if (count <= 0)
		return false;
	bool selectionChanged = false;
	for (int32 i = index; i < index + count; i++) {
		fSelection->Forget(fList[i]);
		if (fList[i]->IsSelected()) {
			fList[i]->Deselect();
			selectionChanged = true;
		}
	}
	InvalidateFrom(index);
	fList.erase(fList.begin() + index, fList.begin() + index + count);
	fLastClicked = -1;
	if (fTopsValid) {
		float removed = fTops[index + count] - fTops[index];
		fTops.erase(fTops.begin() + index, fTops.begin() + index + count);
		for (size_t i = index; i < fTops.size(); i++)
			fTops[i] -= removed;
	}
	UpdateScrollBars();
	return selectionChanged;
}


void
BListView::SetShownItems(std::vector<BListItem*> items)
{
	fList = std::move(items);
	fSelection->ForgetMissing();
	fLastClicked = -1;
	fTopsValid = false;
	if (Window() != nullptr)
		Invalidate();
	UpdateScrollBars();
}


void
BListView::MakeEmpty()
{
	if (RemoveShown(0, CountItems()))
		NotifySelectionChanged();
}


BListItem*
BListView::ItemAt(int32 index) const
{
	if (index < 0 || index >= CountItems())
		return nullptr;
	return fList[index];
}


BListItem*
BListView::FirstItem() const
{
	return ItemAt(0);
}


BListItem*
BListView::LastItem() const
{
	return ItemAt(CountItems() - 1);
}


int32
BListView::CountItems() const
{
	return int32(fList.size());
}


bool
BListView::IsEmpty() const
{
	return fList.empty();
}


bool
BListView::HasItem(const BListItem* item) const
{
	return IndexOf(item) >= 0;
}


int32
BListView::IndexOf(const BListItem* item) const
{
	return platform::IndexIn(fList, item);
}


int32
BListView::IndexOf(BPoint point) const
{
	if (fList.empty() || point.y < 0)
		return -1;
	Top(0);
	// fTops holds the top of every item and the end of the list, ascending.
	auto next = std::upper_bound(fTops.begin(), fTops.end(), point.y);
	int32 index = int32(next - fTops.begin()) - 1;
	if (index < 0 || index >= CountItems())
		return -1;
	return index;
}


const BListItem* const*
BListView::Items() const
{
	return fList.data();
}


bool
BListView::SwapItems(int32 a, int32 b)
{
	if (ItemAt(a) == nullptr || ItemAt(b) == nullptr)
		return false;
	std::swap(fList[a], fList[b]);
	fTopsValid = false;
	InvalidateFrom(std::min(a, b));
	return true;
}


bool
BListView::MoveItem(int32 from, int32 to)
{
	if (ItemAt(from) == nullptr || ItemAt(to) == nullptr)
		return false;
	BListItem* item = fList[from];
	fList.erase(fList.begin() + from);
	fList.insert(fList.begin() + to, item);
	fTopsValid = false;
	InvalidateFrom(std::min(from, to));
	return true;
}


bool
BListView::ReplaceItem(int32 index, BListItem* item)
{
	if (item == nullptr || ItemAt(index) == nullptr)
		return false;
	bool wasSelected = fList[index]->IsSelected();
	fSelection->Forget(fList[index]);
	fList[index]->Deselect();
	fList[index] = item;
	UpdateItem(item);
	fTopsValid = false;
	InvalidateFrom(index);
	UpdateScrollBars();
	if (wasSelected || item->IsSelected()) {
		item->Deselect();
		NotifySelectionChanged();
	}
	return true;
}


void
BListView::SortItems(int (*compare)(const void*, const void*))
{
	if (compare == nullptr || fList.size() < 2)
		return;
	// qsort's contract: the comparator sees pointers to the array's elements.
	qsort(fList.data(), fList.size(), sizeof(BListItem*), compare);
	// Anchor and focus stay with their items wherever those went.
	fLastClicked = -1;
	fTopsValid = false;
	Invalidate();
}


void
BListView::DoForEach(bool (*func)(BListItem* item))
{
	if (func == nullptr)
		return;
	platform::VisitUntil(fList, func);
}


void
BListView::DoForEach(bool (*func)(BListItem* item, void* data), void* data)
{
	if (func == nullptr)
		return;
	platform::VisitUntil(fList, [func, data](BListItem* item) { return func(item, data); });
}


// #pragma mark - Hooks


void
BListView::AttachedToWindow()
{
	BView::AttachedToWindow();
	if (!Messenger().IsValid())
		SetTarget(Window());
	for (BListItem* item : fList)
		UpdateItem(item);
	fTopsValid = false;
	UpdateScrollBars();
}


void
BListView::SetFont(const BFont* font, uint32 mask)
{
	BView::SetFont(font, mask);
	if (Window() == nullptr)
		return;
	for (BListItem* item : fList)
		UpdateItem(item);
	fTopsValid = false;
	Invalidate();
	UpdateScrollBars();
}


void
BListView::UpdateItem(BListItem* item)
{
	if (Window() == nullptr)
		return;
	BFont font;
	GetFont(&font);
	item->Update(this, &font);
}
