#include <ListView.h>

#include <InterfaceDefs.h>
#include <Message.h>
#include <Window.h>

#include <algorithm>


// #pragma mark - Mouse and keys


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
