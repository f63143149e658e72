// Selection, focus, and what the keys and clicks of the row view do to them.
#include <ColumnListView.h>

#include <ListKeys.h>
#include <Row.h>
#include <SelectionModel.h>

#include "ColumnSelectionRowsPrivate.h"
#include "ColumnsPrivate.h"
#include "RowAreaViewPrivate.h"
#include "RowTreePrivate.h"

using platform::ColumnSelectionRows;
using platform::CurrentMessageInt32;


// #pragma mark - Selection and focus


void
BColumnListView::SetSelectionMode(list_view_type type)
{
	fSelectionMode = type;
	// The model reports whether the switch changed the selection, so listeners hear nothing when
	// it did not.
	if (fSelection->SetMultiple(type == B_MULTIPLE_SELECTION_LIST))
		NotifySelectionChanged();
}


list_view_type
BColumnListView::SelectionMode() const
{
	return fSelectionMode;
}


BRow*
BColumnListView::CurrentSelection(BRow* last) const
{
	// Callers walk the selection by passing null first and then the row they got last. A child row
	// or a row of another list ends the walk.
	if (last != nullptr && !IsTopLevelRow(last))
		return nullptr;
	return fRows->NextSelected(last);
}


bool
BColumnListView::IsTopLevelRow(const BRow* row) const
{
	return row != nullptr && row->fList == this && row->fParent == nullptr;
}


void
BColumnListView::SetSelected(BRow* row, bool selected)
{
	if (row->IsSelected() == selected)
		return;
	// The flag is changed through the tree, which counts selected rows per subtree. No
	// notification is sent here: the selection model may change many rows through this method, and
	// its callers notify once afterwards.
	TreeFor(row->fParent).SetSelected(row, selected);
	InvalidateRow(row);
}


void
BColumnListView::AddToSelection(BRow* row)
{
	if (!IsTopLevelRow(row) || row->IsSelected())
		return;
	if (fSelection->SetSelected(IndexOf(row), true))
		NotifySelectionChanged();
}


void
BColumnListView::Deselect(BRow* row)
{
	if (row == nullptr || row->fList != this || !row->IsSelected())
		return;
	// The model knows top-level rows only, by index. A child's index counts among its siblings and
	// would name the wrong row there, so its tree is changed directly.
	if (row->fParent != nullptr)
		SetSelected(row, false);
	else
		(void)fSelection->SetSelected(IndexOf(row), false);
	NotifySelectionChanged();
}


void
BColumnListView::DeselectAll()
{
	// The range 0 to -1 is empty, so every row lies outside it.
	if (fSelection->DeselectOutside(0, -1))
		NotifySelectionChanged();
}


BRow*
BColumnListView::FocusRow() const
{
	return ColumnSelectionRows::RowOf(fSelection->FocusRow());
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
	if (!IsTopLevelRow(row))
		return;
	// Moving the focus leaves the selection alone; select then adds the row to it.
	fSelection->SetCursor(IndexOf(row));
	if (select)
		AddToSelection(row);
}


void
BColumnListView::SetSelectionMessage(BMessage* message)
{
	// The list owns the message and deletes the one before it. Null turns the selection messages
	// off.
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
BColumnListView::KeyDown(const char* bytes, int32 numBytes)
{
	if (bytes == nullptr || numBytes < 1) {
		BView::KeyDown(bytes, numBytes);
		return;
	}
	uint32 modifiers = uint32(CurrentMessageInt32(this, "modifiers", 0));
	platform::CursorCommand command = platform::ListKeyCommand(bytes[0], modifiers);
	// Space alone toggles the focus row here, as Control+Space does in every list.
	if (bytes[0] == B_SPACE)
		command = {platform::CursorMove::kStay, platform::SelectAction::kToggle};
	if (command.move != platform::CursorMove::kNone) {
		int32 landed = -1;
		if (fSelection->Run(command, &landed))
			NotifySelectionChanged();
		// The row is looked up after the notification, because the hook may have changed the rows.
		if (BRow* row = RowAt(landed))
			ScrollTo(row);
		return;
	}
	switch (bytes[0]) {
		case B_ENTER:
			// Enter invokes once for the whole selection, and is used up even when nothing is
			// selected.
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
		// A click on no row also breaks a pair, so the next click cannot complete a double click.
		fLastClickedRow = nullptr;
		DeselectAll();
		return;
	}
	// The selection is settled before the invocation below, so ItemInvoked finds the clicked row's
	// new state.
	if (fSelection->Apply(platform::ListClickAction(modifiers), IndexOf(row)))
		NotifySelectionChanged();

	// Both clicks must hit the same row: a count of 2 does not invoke if the first click was on
	// another row.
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
