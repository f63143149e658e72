/*
 * Changes the selection through the model and tells the outside about it. The methods that change
 * it let the model work first and call NotifySelectionChanged() once, and only if something
 * changed. That runs the hook and then sends the selection message; invoking sends through the
 * same path, so both messages carry the same added fields.
 */
#include <ListView.h>

#include <ListViewPrivate.h>
#include <Message.h>
#include <OS.h>
#include <SelectionModel.h>

#include <algorithm>


// #pragma mark - Selection


void
BListView::SetListType(list_view_type type)
{
	if (fListType == type)
		return;
	fListType = type;
	if (fSelection->SetMultiple(type == B_MULTIPLE_SELECTION_LIST))
		NotifySelectionChanged();
}


void
BListView::Select(int32 index, bool extend)
{
	if (ItemAt(index) == nullptr)
		return;
	bool changed = extend ? fSelection->SetSelected(index, true) : fSelection->Select(index);
	// The cursor moves even when the item was selected already, and before the hook runs, so the
	// hook sees both up to date.
	fSelection->SetCursor(index);
	if (changed)
		NotifySelectionChanged();
}


void
BListView::Select(int32 from, int32 to, bool extend)
{
	if (from > to)
		std::swap(from, to);
	// In a list of 4, a call with 5 and -2 is swapped and cut to 0 to 3. A range wholly outside,
	// such as 7 to 9, becomes 7 to 3 and is dropped.
	from = std::max<int32>(from, 0);
	to = std::min<int32>(to, CountItems() - 1);
	if (from > to)
		return;
	bool changed = fSelection->SelectRange(from, to, extend);
	fSelection->SetAnchor(from);
	fSelection->SetFocus(fListType == B_MULTIPLE_SELECTION_LIST ? to : from);
	if (changed)
		NotifySelectionChanged();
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
	if (fSelection->SetSelected(index, false))
		NotifySelectionChanged();
}


void
BListView::DeselectAll()
{
	// The range to spare is empty, so no item is kept.
	DeselectExcept(0, -1);
}


void
BListView::DeselectExcept(int32 exceptFrom, int32 exceptTo)
{
	if (fSelection->DeselectOutside(exceptFrom, exceptTo))
		NotifySelectionChanged();
}


void
BListView::SetSelectionMessage(BMessage* message)
{
	// The list owns the message from here on, and the previous one is deleted.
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
	// The fields go into a copy; added to the stored message, they would pile up with each send.
	BMessage copy(*message);
	copy.AddInt64("when", system_time());
	copy.AddPointer("source", this);
	for (int32 i = 0; i < CountItems(); i++) {
		if (fList[i]->IsSelected())
			copy.AddInt32("index", i);
	}
	// The base class is named on purpose: BListView::Invoke() would lead straight back here.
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
