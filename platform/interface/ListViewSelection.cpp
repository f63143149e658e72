#include <ListView.h>

#include <ListViewPrivate.h>
#include <Message.h>
#include <OS.h>

#include <algorithm>


// #pragma mark - Selection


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
	return platform::NthSelected(fList, i);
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
