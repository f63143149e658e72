/*
 * Follows the pointer and the keys while a menu is open, moves the highlight and ends with a
 * chosen item or none. Both kinds of input end in Finish(), which hands the result to the menu's
 * window or, without one, acts on the item itself. fTracking tells whether releasing the button
 * may choose: it starts out false, so the release of the press that opened the menu doesn't pick
 * an item by accident.
 */
#include <Menu.h>

#include <InterfaceDefs.h>
#include <MenuItem.h>
#include <MenuWindow.h>
#include <SeparatorItem.h>

#include <cctype>
#include <cmath>

namespace {

// A pointer that moves this far over the menu counts as a drag through it.
constexpr float kDragDistance = 4.0f;

// Disabled items and separators can't be highlighted or chosen. IsEnabled() takes the menus above
// into account too.
bool
Choosable(const BMenuItem* item)
{
	return item != nullptr && item->IsEnabled()
		&& dynamic_cast<const BSeparatorItem*>(item) == nullptr;
}

}	// namespace


// #pragma mark - Highlighting and tracking


BMenuItem*
BMenu::HighlightedItem() const
{
	return fHighlighted;
}


void
BMenu::HighlightItem(BMenuItem* item)
{
	if (item == fHighlighted)
		return;
	// The old item is turned off before the new one is turned on, so at most one is highlighted
	// through here.
	if (fHighlighted != nullptr)
		fHighlighted->Highlight(false);
	fHighlighted = item;
	if (item != nullptr)
		item->Highlight(true);
}


void
BMenu::MoveHighlight(int32 delta)
{
	int32 count = CountItems();
	if (count == 0)
		return;
	int32 index = IndexOf(fHighlighted);
	// Starts just outside the list so that the first step lands on an end: with 5 items, -1 goes
	// to 0 and 5 goes to 4.
	if (index < 0)
		index = delta > 0 ? -1 : count;
	// At most one full round, so a menu with nothing to choose leaves the highlight as it was
	// instead of looping forever.
	for (int32 step = 0; step < count; step++) {
		index += delta;
		if (index < 0)
			index = count - 1;
		else if (index >= count)
			index = 0;
		if (Choosable(fItems[index])) {
			HighlightItem(fItems[index]);
			return;
		}
	}
}


void
BMenu::MouseDown(BPoint where)
{
	// A press made in the open menu is a deliberate one, so its release counts.
	fTracking = true;
	if (!Bounds().Contains(where)) {
		Finish(nullptr);
		return;
	}
	BMenuItem* item = ItemAt(where);
	HighlightItem(Choosable(item) ? item : nullptr);
}


void
BMenu::MouseMoved(BPoint where, uint32 transit, const BMessage*)
{
	// The first move only sets the reference point. From (10, 10), a move to (14, 10) is not yet a
	// drag, but (15, 10) is.
	if (!fSawMove) {
		fSawMove = true;
		fFirstMove = where;
	} else if (std::fabs(where.x - fFirstMove.x) > kDragDistance
		|| std::fabs(where.y - fFirstMove.y) > kDragDistance) {
		fTracking = true;
	}
	if (transit == B_EXITED_VIEW || transit == B_OUTSIDE_VIEW) {
		HighlightItem(nullptr);
		return;
	}
	BMenuItem* item = ItemAt(where);
	HighlightItem(Choosable(item) ? item : nullptr);
}


void
BMenu::MouseUp(BPoint where)
{
	BMenuItem* item = Bounds().Contains(where) ? ItemAt(where) : nullptr;
	if (Choosable(item) && fTracking) {
		Finish(item);
		return;
	}
	// The release of the press that opened the menu, away from any item.
	if (!fTracking && item == nullptr && fMenuWindow != nullptr && !fMenuWindow->OpenAnyway())
		Finish(nullptr);
	// Whatever this release did, the opening press is over and the next release can choose.
	fTracking = true;
}


void
BMenu::KeyDown(const char* bytes, int32 numBytes)
{
	if (bytes == nullptr || numBytes < 1)
		return;
	bool row = fLayout == B_ITEMS_IN_ROW;
	switch (bytes[0]) {
		case B_UP_ARROW:
			MoveHighlight(-1);
			break;
		case B_DOWN_ARROW:
			MoveHighlight(1);
			break;
		// In a column, left closes a submenu but does nothing in a menu at the top.
		case B_LEFT_ARROW:
			if (row)
				MoveHighlight(-1);
			else if (fMenuWindow != nullptr && fMenuWindow->IsSubmenuWindow())
				Finish(nullptr);
			break;
		case B_RIGHT_ARROW:
			if (row)
				MoveHighlight(1);
			else if (fHighlighted != nullptr && fHighlighted->Submenu() != nullptr)
				Finish(fHighlighted);
			break;
		case B_HOME:
			// With no highlight, MoveHighlight() starts from the end of the list and skips what
			// can't be chosen, so this finds the first usable item.
			HighlightItem(nullptr);
			MoveHighlight(1);
			break;
		case B_END:
			HighlightItem(nullptr);
			MoveHighlight(-1);
			break;
		case B_ENTER:
		case B_SPACE:
			if (Choosable(fHighlighted))
				Finish(fHighlighted);
			break;
		case B_ESCAPE:
			Finish(nullptr);
			break;
		default: {
			// A trigger or the first letter of a label chooses that item.
			char key = char(tolower(static_cast<unsigned char>(bytes[0])));
			for (BMenuItem* item : fItems) {
				// A trigger replaces the first letter: "Open" with the trigger 'p' answers to P
				// and not to O. Where several items match, the first in the menu wins.
				char trigger = item->fTrigger != 0 ? item->fTrigger : item->Label()[0];
				if (Choosable(item) && tolower(static_cast<unsigned char>(trigger)) == key) {
					HighlightItem(item);
					Finish(item);
					return;
				}
			}
			BView::KeyDown(bytes, numBytes);
		}
	}
}


void
BMenu::Finish(BMenuItem* item)
{
	// The window takes over the choice completely; marking and invoking below are only for a menu
	// without one.
	if (fMenuWindow != nullptr) {
		fMenuWindow->Finish(item);
		return;
	}
	if (item == nullptr)
		return;
	// Marked before the message goes out, so that the mark is already in place when it is sent.
	if (fRadioMode)
		item->SetMarked(true);
	// Nobody to tell is no failure of the menu.
	(void)item->Invoke();
}
