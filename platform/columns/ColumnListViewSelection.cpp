// Selection, focus, and what the keys and clicks of the row view do to them.
#include <ColumnListView.h>

#include <Row.h>

#include "ColumnsPrivate.h"
#include "RowAreaViewPrivate.h"
#include "RowTreePrivate.h"

#include <algorithm>

using platform::CurrentMessageInt32;


// #pragma mark - Selection and focus


void
BColumnListView::SetSelectionMode(list_view_type type)
{
	fSelectionMode = type;
	if (type == B_SINGLE_SELECTION_LIST && fRows->CountSelected() > 1) {
		BRow* keep = fFocusRow != nullptr && fFocusRow->IsSelected()
			? fFocusRow : CurrentSelection();
		SelectOnly(keep);
		NotifySelectionChanged();
	}
}


list_view_type
BColumnListView::SelectionMode() const
{
	return fSelectionMode;
}


BRow*
BColumnListView::CurrentSelection(BRow* last) const
{
	if (last != nullptr && (last->fList != this || last->fParent != nullptr))
		return nullptr;
	return fRows->NextSelected(last);
}


void
BColumnListView::SetSelected(BRow* row, bool selected)
{
	if (row->IsSelected() == selected)
		return;
	TreeFor(row->fParent).SetSelected(row, selected);
	InvalidateRow(row);
}


// Leaves row as the only selected row (none when row is null).
void
BColumnListView::SelectOnly(BRow* row)
{
	for (BRow* selected = fRows->NextSelected(nullptr); selected != nullptr;) {
		BRow* next = fRows->NextSelected(selected);
		if (selected != row)
			SetSelected(selected, false);
		selected = next;
	}
	if (row != nullptr)
		SetSelected(row, true);
}


// Adds every row between from and to, both included, to the selection.
void
BColumnListView::SelectRange(BRow* from, BRow* to)
{
	int32 a = from != nullptr ? IndexOf(from) : -1;
	int32 b = IndexOf(to);
	if (b < 0)
		return;
	if (a < 0)
		a = b;
	int32 first = std::min(a, b);
	int32 last = std::max(a, b);
	fRows->Walk(first, [&](BRow* row) {
		SetSelected(row, true);
		return ++first <= last;
	});
}


void
BColumnListView::AddToSelection(BRow* row)
{
	if (row == nullptr || row->fList != this || row->fParent != nullptr)
		return;
	if (row->IsSelected())
		return;
	if (fSelectionMode == B_SINGLE_SELECTION_LIST)
		SelectOnly(row);
	else
		SetSelected(row, true);
	NotifySelectionChanged();
}


void
BColumnListView::Deselect(BRow* row)
{
	if (row == nullptr || row->fList != this || !row->IsSelected())
		return;
	SetSelected(row, false);
	NotifySelectionChanged();
}


void
BColumnListView::DeselectAll()
{
	if (fRows->CountSelected() == 0)
		return;
	SelectOnly(nullptr);
	NotifySelectionChanged();
}


BRow*
BColumnListView::FocusRow() const
{
	return fFocusRow;
}


void
BColumnListView::SetFocusRow(int32 index, bool select)
{
	if (BRow* row = RowAt(index))
		SetFocusRow(row, select);
}


void
BColumnListView::SetFocusRow(BRow* row, bool select)
{
	if (row == nullptr || row->fList != this || row->fParent != nullptr)
		return;
	BRow* old = fFocusRow;
	fFocusRow = row;
	fAnchorRow = row;
	if (old != nullptr)
		InvalidateRow(old);
	InvalidateRow(row);
	if (select)
		AddToSelection(row);
}


void
BColumnListView::SetSelectionMessage(BMessage* message)
{
	fSelectionMessage.reset(message);
}


BMessage*
BColumnListView::SelectionMessage() const
{
	return fSelectionMessage.get();
}


void
BColumnListView::SetInvocationMessage(BMessage* message)
{
	SetMessage(message);
}


BMessage*
BColumnListView::InvocationMessage() const
{
	return Message();
}


void
BColumnListView::NotifySelectionChanged()
{
	SelectionChanged();
}


void
BColumnListView::SelectionChanged()
{
	if (fSelectionMessage)
		Invoke(fSelectionMessage.get());
}


void
BColumnListView::ItemInvoked()
{
	if (Message() != nullptr)
		Invoke();
}


// #pragma mark - Input


void
BColumnListView::MoveFocus(int32 delta, uint32 modifiers)
{
	int32 count = CountRows();
	if (count == 0)
		return;
	int32 focus = IndexOf(fFocusRow);
	int32 target;
	if (focus < 0)
		target = delta > 0 ? 0 : count - 1;
	else
		target = std::clamp(focus + delta, int32(0), count - 1);
	BRow* row = RowAt(target);
	BRow* old = fFocusRow;
	fFocusRow = row;
	if (old != nullptr)
		InvalidateRow(old);
	InvalidateRow(row);
	if ((modifiers & B_SHIFT_KEY) != 0 && fSelectionMode == B_MULTIPLE_SELECTION_LIST) {
		SelectRange(old != nullptr ? old : row, row);
		NotifySelectionChanged();
	} else if ((modifiers & (B_CONTROL_KEY | B_COMMAND_KEY)) == 0) {
		SelectOnly(row);
		fAnchorRow = row;
		NotifySelectionChanged();
	}
	ScrollTo(row);
}


void
BColumnListView::KeyDown(const char* bytes, int32 numBytes)
{
	if (bytes == nullptr || numBytes < 1) {
		BView::KeyDown(bytes, numBytes);
		return;
	}
	uint32 modifiers = uint32(CurrentMessageInt32(this, "modifiers", 0));
	float page = fRowArea->Bounds().Height() + 1;
	float rowHeight = fFocusRow != nullptr ? fFocusRow->Height()
		: (CountRows() > 0 ? RowAt(0)->Height() : 16.0f);
	int32 pageRows = std::max(int32(1), int32(page / rowHeight) - 1);
	switch (bytes[0]) {
		case B_UP_ARROW:
			MoveFocus(-1, modifiers);
			break;
		case B_DOWN_ARROW:
			MoveFocus(1, modifiers);
			break;
		case B_PAGE_UP:
			MoveFocus(-pageRows, modifiers);
			break;
		case B_PAGE_DOWN:
			MoveFocus(pageRows, modifiers);
			break;
		case B_HOME:
			MoveFocus(-CountRows(), modifiers);
			break;
		case B_END:
			MoveFocus(CountRows(), modifiers);
			break;
		case B_SPACE:
			if (fFocusRow != nullptr) {
				if (fFocusRow->IsSelected())
					Deselect(fFocusRow);
				else
					AddToSelection(fFocusRow);
			}
			break;
		case B_ENTER:
			if (CurrentSelection() != nullptr)
				ItemInvoked();
			break;
		default:
			BView::KeyDown(bytes, numBytes);
			break;
	}
}


void
BColumnListView::ClickRow(BPoint point, uint32, uint32 modifiers, int32 clicks)
{
	BRow* row = RowAt(point);
	if (row == nullptr) {
		fLastClickedRow = nullptr;
		DeselectAll();
		return;
	}
	bool multiple = fSelectionMode == B_MULTIPLE_SELECTION_LIST;
	if ((modifiers & B_SHIFT_KEY) != 0 && multiple) {
		SelectRange(fAnchorRow, row);
		NotifySelectionChanged();
	} else if ((modifiers & (B_COMMAND_KEY | B_CONTROL_KEY)) != 0 && multiple) {
		SetSelected(row, !row->IsSelected());
		fAnchorRow = row;
		NotifySelectionChanged();
	} else {
		bool changed = !row->IsSelected() || fRows->CountSelected() != 1;
		SelectOnly(row);
		fAnchorRow = row;
		if (changed)
			NotifySelectionChanged();
	}
	BRow* old = fFocusRow;
	fFocusRow = row;
	if (old != nullptr && old != row)
		InvalidateRow(old);
	InvalidateRow(row);

	bool invoke = clicks >= 2 && row == fLastClickedRow;
	// A third click starts a new pair instead of invoking again.
	fLastClickedRow = invoke ? nullptr : row;
	if (invoke)
		ItemInvoked();
}


void
BColumnListView::MessageReceived(BMessage* message)
{
	BView::MessageReceived(message);
}


void
BColumnListView::MakeFocus(bool focus)
{
	// Keys go to the row view, which hands them to KeyDown of the list.
	if (fRowArea != nullptr)
		fRowArea->MakeFocus(focus);
	else
		BView::MakeFocus(focus);
}
