#include <ListView.h>

#include <AppDefs.h>
#include <Font.h>
#include <InterfaceDefs.h>
#include <Looper.h>
#include <Message.h>
#include <ScrollBar.h>
#include <Window.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Rows an item takes: heights may be fractional (font metrics), rows are not.
float
Rows(const BListItem* item)
{
	return std::max(0.0f, std::ceil(item->Height()));
}

}	// namespace


BListView::BListView(BRect frame, const char* name, list_view_type type,
	uint32 resizingMode, uint32 flags)
	:
	// Frame events always: the list keeps its scroll bars' range current
	// when it is resized, whatever flags the caller chose.
	BView(frame, name, resizingMode, flags | B_FRAME_EVENTS),
	fListType(type)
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
	if (fAnchor >= index)
		fAnchor += count;
	fLastClicked = -1;
	if (fTopsValid) {
		// Shift what follows instead of measuring everything again: adding
		// items one by one must stay linear.
		std::vector<float> tops(count);
		float top = fTops[index];
		for (int32 i = 0; i < count; i++) {
			tops[i] = top;
			top += Rows(items[i]);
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
		if (fList[i]->IsSelected()) {
			fList[i]->Deselect();
			selectionChanged = true;
		}
	}
	InvalidateFrom(index);
	fList.erase(fList.begin() + index, fList.begin() + index + count);
	if (fAnchor >= index + count)
		fAnchor -= count;
	else if (fAnchor >= index)
		fAnchor = -1;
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
	fAnchor = -1;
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
	if (item == nullptr)
		return -1;
	auto found = std::find(fList.begin(), fList.end(), item);
	return found == fList.end() ? -1 : int32(found - fList.begin());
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
	fAnchor = -1;
	fLastClicked = -1;
	fTopsValid = false;
	Invalidate();
}


void
BListView::DoForEach(bool (*func)(BListItem* item))
{
	if (func == nullptr)
		return;
	for (int32 i = 0; i < CountItems(); i++) {
		if (func(fList[i]))
			break;
	}
}


void
BListView::DoForEach(bool (*func)(BListItem* item, void* data), void* data)
{
	if (func == nullptr)
		return;
	for (int32 i = 0; i < CountItems(); i++) {
		if (func(fList[i], data))
			break;
	}
}


void
BListView::SetListType(list_view_type type)
{
	if (fListType == type)
		return;
	fListType = type;
	if (type == B_SINGLE_SELECTION_LIST) {
		int32 first = CurrentSelection(0);
		if (first >= 0)
			DeselectExcept(first, first);
	}
}


void
BListView::Select(int32 index, bool extend)
{
	if (SelectIndex(index, extend))
		NotifySelectionChanged();
}


void
BListView::Select(int32 from, int32 to, bool extend)
{
	if (from > to)
		std::swap(from, to);
	from = std::max<int32>(from, 0);
	to = std::min<int32>(to, CountItems() - 1);
	if (from > to)
		return;
	if (fListType == B_SINGLE_SELECTION_LIST) {
		Select(from, false);
		return;
	}
	bool changed = false;
	if (!extend) {
		for (int32 i = 0; i < CountItems(); i++) {
			if ((i < from || i > to) && fList[i]->IsSelected()) {
				fList[i]->Deselect();
				RedrawItem(i);
				changed = true;
			}
		}
	}
	for (int32 i = from; i <= to; i++) {
		if (!fList[i]->IsSelected()) {
			fList[i]->Select();
			RedrawItem(i);
			changed = true;
		}
	}
	fAnchor = from;
	if (changed)
		NotifySelectionChanged();
}


bool
BListView::SelectIndex(int32 index, bool extend)
{
	BListItem* item = ItemAt(index);
	if (item == nullptr)
		return false;
	bool changed = false;
	if (!extend || fListType == B_SINGLE_SELECTION_LIST) {
		for (int32 i = 0; i < CountItems(); i++) {
			if (i != index && fList[i]->IsSelected()) {
				fList[i]->Deselect();
				RedrawItem(i);
				changed = true;
			}
		}
	}
	if (!item->IsSelected()) {
		item->Select();
		RedrawItem(index);
		changed = true;
	}
	fAnchor = index;
	return changed;
}


bool
BListView::IsItemSelected(int32 index) const
{
	BListItem* item = ItemAt(index);
	return item != nullptr && item->IsSelected();
}


int32
BListView::CurrentSelection(int32 i) const
{
	if (i < 0)
		return -1;
	for (int32 index = 0; index < CountItems(); index++) {
		if (fList[index]->IsSelected() && i-- == 0)
			return index;
	}
	return -1;
}


void
BListView::Deselect(int32 index)
{
	BListItem* item = ItemAt(index);
	if (item == nullptr || !item->IsSelected())
		return;
	item->Deselect();
	RedrawItem(index);
	NotifySelectionChanged();
}


void
BListView::DeselectAll()
{
	DeselectExcept(0, -1);
}


void
BListView::DeselectExcept(int32 exceptFrom, int32 exceptTo)
{
	bool changed = false;
	for (int32 i = 0; i < CountItems(); i++) {
		if ((i < exceptFrom || i > exceptTo) && fList[i]->IsSelected()) {
			fList[i]->Deselect();
			RedrawItem(i);
			changed = true;
		}
	}
	if (changed)
		NotifySelectionChanged();
}


void
BListView::SetSelectionMessage(BMessage* message)
{
	fSelectionMessage.reset(message);
}


void
BListView::SetInvocationMessage(BMessage* message)
{
	SetMessage(message);
}


uint32
BListView::SelectionCommand() const
{
	return fSelectionMessage != nullptr ? fSelectionMessage->what : 0;
}


status_t
BListView::Invoke(BMessage* message)
{
	if (message == nullptr)
		message = Message();
	if (message == nullptr)
		return B_BAD_VALUE;
	return SendWithSelection(message);
}


status_t
BListView::SendWithSelection(BMessage* message)
{
	BMessage copy(*message);
	copy.AddInt64("when", system_time());
	copy.AddPointer("source", this);
	for (int32 i = 0; i < CountItems(); i++) {
		if (fList[i]->IsSelected())
			copy.AddInt32("index", i);
	}
	return BInvoker::Invoke(&copy);
}


void
BListView::SelectionChanged()
{
}


void
BListView::NotifySelectionChanged()
{
	SelectionChanged();
	if (fSelectionMessage != nullptr) {
		// Nobody to tell is no failure of the selection itself.
		(void)SendWithSelection(fSelectionMessage.get());
	}
}


BRect
BListView::ItemFrame(int32 index) const
{
	BRect bounds = Bounds();
	BListItem* item = ItemAt(index);
	if (item == nullptr)
		return BRect();
	float top = Top(index);
	return BRect(bounds.left, top, bounds.right, top + Rows(item) - 1);
}


void
BListView::InvalidateItem(int32 index)
{
	if (ItemAt(index) == nullptr)
		return;
	// The item may have changed its height, moving everything below it.
	BRect before = ItemFrame(index);
	fTopsValid = false;
	BRect frame = ItemFrame(index);
	if (frame.Height() != before.Height()) {
		InvalidateFrom(index);
		UpdateScrollBars();
	} else if (frame.IsValid()) {
		Invalidate(frame);
	}
}


void
BListView::RedrawItem(int32 index)
{
	if (Window() == nullptr || ItemAt(index) == nullptr)
		return;
	BRect frame = ItemFrame(index);
	if (frame.IsValid())
		Invalidate(frame);
}


void
BListView::InvalidateFrom(int32 index)
{
	if (Window() == nullptr)
		return;
	BRect bounds = Bounds();
	float top = index < CountItems() ? Top(index) : TotalHeight();
	if (top > bounds.bottom)
		return;
	bounds.top = std::max(bounds.top, top);
	Invalidate(bounds);
}


void
BListView::ScrollToSelection()
{
	ScrollTo(CurrentSelection(0));
}


void
BListView::ScrollTo(int32 index)
{
	if (ItemAt(index) == nullptr)
		return;
	BRect frame = ItemFrame(index);
	BRect bounds = Bounds();
	if (frame.top < bounds.top)
		ScrollTo(BPoint(bounds.left, frame.top));
	else if (frame.bottom > bounds.bottom)
		ScrollTo(BPoint(bounds.left, std::max(0.0f, frame.bottom - bounds.Height())));
}


float
BListView::Top(int32 index) const
{
	if (!fTopsValid) {
		fTops.resize(fList.size() + 1);
		float top = 0;
		for (size_t i = 0; i < fList.size(); i++) {
			fTops[i] = top;
			top += Rows(fList[i]);
		}
		fTops[fList.size()] = top;
		fTopsValid = true;
	}
	return fTops[std::clamp<size_t>(size_t(std::max<int32>(index, 0)), 0, fList.size())];
}


float
BListView::TotalHeight() const
{
	return Top(CountItems());
}


void
BListView::Draw(BRect updateRect)
{
	if (fList.empty())
		return;
	int32 first = IndexOf(BPoint(0, std::max(0.0f, updateRect.top)));
	if (first < 0)
		return;
	for (int32 i = first; i < CountItems(); i++) {
		BRect frame = ItemFrame(i);
		if (frame.top > updateRect.bottom)
			break;
		if (frame.IsValid())
			DrawListItem(i, fList[i], frame);
	}
}


void
BListView::DrawListItem(int32, BListItem* item, BRect frame)
{
	item->DrawItem(this, frame, false);
}


bool
BListView::ItemClicked(int32, BPoint)
{
	return false;
}


bool
BListView::HorizontalKey(int32, bool)
{
	return false;
}


void
BListView::MouseDown(BPoint where)
{
	if (!IsFocus())
		MakeFocus(true);

	int32 clicks = 1;
	int32 mods = 0;
	if (Window() != nullptr && Window()->CurrentMessage() != nullptr) {
		BMessage* message = Window()->CurrentMessage();
		clicks = message->GetInt32("clicks", 1);
		mods = message->GetInt32("modifiers", 0);
	}

	int32 index = IndexOf(where);
	if (index < 0) {
		fLastClicked = -1;
		return;
	}
	if (ItemClicked(index, where)) {
		fLastClicked = -1;
		return;
	}
	BListItem* item = fList[index];
	if (!item->IsEnabled())
		return;

	if (clicks >= 2 && index == fLastClicked) {
		// The first click of a double click selected the item already.
		Invoke();
		return;
	}
	fLastClicked = index;

	bool multiple = fListType == B_MULTIPLE_SELECTION_LIST;
	if (multiple && (mods & B_SHIFT_KEY) != 0 && fAnchor >= 0) {
		int32 anchor = fAnchor;
		Select(anchor, index, (mods & B_COMMAND_KEY) != 0);
		fAnchor = anchor;
	} else if (multiple && (mods & B_COMMAND_KEY) != 0) {
		if (item->IsSelected())
			Deselect(index);
		else
			Select(index, true);
	} else {
		Select(index, false);
	}
}


void
BListView::MoveSelectionBy(int32 delta, bool extend)
{
	if (fList.empty())
		return;
	int32 current = CurrentSelection(0);
	if (delta > 0 && current >= 0) {
		// Moving down continues from the last selected item.
		int32 last = current;
		for (int32 i = current; i < CountItems(); i++) {
			if (fList[i]->IsSelected())
				last = i;
		}
		current = last;
	}
	int32 target;
	if (current < 0)
		target = delta > 0 ? 0 : CountItems() - 1;
	else
		target = std::clamp<int32>(current + delta, 0, CountItems() - 1);
	bool multiple = fListType == B_MULTIPLE_SELECTION_LIST;
	if (extend && multiple && fAnchor >= 0) {
		int32 anchor = fAnchor;
		Select(anchor, target, false);
		fAnchor = anchor;
	} else {
		Select(target, false);
	}
	ScrollTo(target);
}


void
BListView::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes < 1 || bytes == nullptr) {
		BView::KeyDown(bytes, numBytes);
		return;
	}
	int32 mods = 0;
	if (Window() != nullptr && Window()->CurrentMessage() != nullptr)
		mods = Window()->CurrentMessage()->GetInt32("modifiers", 0);
	bool shift = (mods & B_SHIFT_KEY) != 0;
	int32 page = std::max<int32>(1, int32(Bounds().Height() / 20));

	switch (bytes[0]) {
		case B_UP_ARROW:
			MoveSelectionBy(-1, shift);
			break;
		case B_DOWN_ARROW:
			MoveSelectionBy(1, shift);
			break;
		case B_PAGE_UP:
			MoveSelectionBy(-page, shift);
			break;
		case B_PAGE_DOWN:
			MoveSelectionBy(page, shift);
			break;
		case B_HOME:
			if (!fList.empty()) {
				Select(0, false);
				ScrollTo(0);
			}
			break;
		case B_END:
			if (!fList.empty()) {
				Select(CountItems() - 1, false);
				ScrollTo(CountItems() - 1);
			}
			break;
		case B_LEFT_ARROW:
		case B_RIGHT_ARROW:
			if (!HorizontalKey(CurrentSelection(0), bytes[0] == B_RIGHT_ARROW))
				BView::KeyDown(bytes, numBytes);
			break;
		case B_ENTER:
		case B_SPACE:
			if (CurrentSelection(0) >= 0)
				Invoke();
			break;
		default:
			BView::KeyDown(bytes, numBytes);
	}
}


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
BListView::FrameResized(float width, float height)
{
	BView::FrameResized(width, height);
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


void
BListView::UpdateScrollBars()
{
	BScrollBar* bar = ScrollBar(B_VERTICAL);
	if (bar == nullptr)
		return;
	float visible = Bounds().Height() + 1;
	float total = TotalHeight();
	float range = std::max(0.0f, total - visible);
	bar->SetRange(0, range);
	bar->SetProportion(total > 0 ? std::min(1.0f, visible / total) : 1.0f);
	float small = fList.empty() ? 20.0f : std::max(1.0f, Rows(fList.front()));
	bar->SetSteps(small, std::max(small, visible - small));
	if (Bounds().top > range)
		ScrollTo(BPoint(Bounds().left, range));
}
