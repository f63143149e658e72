/*
 * Translates clicks and keys into operations on the selection model, and reports a change only
 * when the model says there was one. Clicks go through the ItemClicked() hook first, and a second
 * click on the same item invokes it. Cursor keys become commands for the model; the other keys
 * invoke, go to HorizontalKey() or fall through to BView.
 */
#include <ListView.h>

#include <InterfaceDefs.h>
#include <ListKeys.h>
#include <Message.h>
#include <SelectionModel.h>
#include <Window.h>


// #pragma mark - Mouse and keys


bool
BListView::ItemClicked(int32, BPoint)
{
	// Returning true consumes the click: MouseDown() then leaves the selection alone and forgets
	// the last clicked item.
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

	// Two quick clicks on different items don't invoke; the second one then selects like a single
	// click.
	if (clicks >= 2 && index == fLastClicked) {
		// The first click of a double click selected the item already.
		Invoke();
		return;
	}
	fLastClicked = index;

	if (fSelection->Apply(platform::ListClickAction(uint32(mods)), index))
		NotifySelectionChanged();
}


// The focused item, or else the first selected one; -1 when there is neither.
int32
BListView::CursorIndex() const
{
	int32 focus = fSelection->Focus();
	return focus >= 0 ? focus : CurrentSelection(0);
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

	platform::CursorCommand command = platform::ListKeyCommand(bytes[0], uint32(mods));
	if (command.move != platform::CursorMove::kNone) {
		int32 landed = -1;
		if (fSelection->Run(command, &landed))
			NotifySelectionChanged();
		// If landed is still -1, ScrollTo() does nothing.
		ScrollTo(landed);
		return;
	}

	switch (bytes[0]) {
		case B_LEFT_ARROW:
		case B_RIGHT_ARROW:
			if (!HorizontalKey(CursorIndex(), bytes[0] == B_RIGHT_ARROW))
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
