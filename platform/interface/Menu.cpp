/*
 * Keeps a menu's items and the tree that submenus form, and passes state between the levels. The
 * menu owns its items; each item points back to its menu, and a submenu points to the item that
 * holds it, so lookups go down through the items while the enabled state is asked upwards. Adding
 * or removing items ends in InvalidateLayout(), since the item frames depend on the whole list.
 */
#include <Menu.h>

#include <InterfaceDefs.h>
#include <MenuItem.h>
#include <SeparatorItem.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The first item of the menu or of its submenus, depth first, that matches.
template<typename Matches>
BMenuItem*
FindInTree(const BMenu* menu, Matches matches)
{
	// An item is tested before its own submenu is entered, so a match at the upper level wins over
	// one inside it.
	for (int32 i = 0; i < menu->CountItems(); i++) {
		BMenuItem* item = menu->ItemAt(i);
		if (matches(item))
			return item;
		if (item->Submenu() != nullptr) {
			if (BMenuItem* found = FindInTree(item->Submenu(), matches))
				return found;
		}
	}
	return nullptr;
}


// Sets every item's target; the first failure is the result, the others
// still get theirs.
template<typename Target>
status_t
SetTargetOfAll(const std::vector<BMenuItem*>& items, const Target& target)
{
	status_t result = B_OK;
	for (BMenuItem* item : items) {
		status_t status = item->SetTarget(target);
		if (status != B_OK && result == B_OK)
			result = status;
	}
	return result;
}

}	// namespace


BMenu::BMenu(const char* name, menu_layout layout)
	:
	BView(BRect(0, 0, 9, 9), name, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE),
	fLayout(layout)
{
	SetViewColor(ui_color(B_MENU_BACKGROUND_COLOR));
	SetLowColor(ui_color(B_MENU_BACKGROUND_COLOR));
	SetHighColor(ui_color(B_MENU_ITEM_TEXT_COLOR));
}


BMenu::~BMenu()
{
	// The back pointer is cleared first, so that nothing run by the item's destructor reaches a
	// menu that is half gone.
	for (BMenuItem* item : fItems) {
		item->fMenu = nullptr;
		delete item;
	}
}


bool
BMenu::AddItem(BMenuItem* item)
{
	return AddItem(item, CountItems());
}


bool
BMenu::AddItem(BMenuItem* item, int32 index)
{
	// An item can be in one menu at a time. An index equal to the count appends.
	if (item == nullptr || item->fMenu != nullptr || index < 0 || index > CountItems())
		return false;
	fItems.insert(fItems.begin() + index, item);
	item->fMenu = this;
	// An item that was marked before it was added must still unmark the others in radio mode.
	if (item->IsMarked())
		ItemMarked(item);
	InvalidateLayout();
	return true;
}


bool
BMenu::AddItem(BMenu* submenu)
{
	return AddItem(submenu, CountItems());
}


bool
BMenu::AddItem(BMenu* submenu, int32 index)
{
	// Checked before the wrapping item is created, so that a bad index can't leave that item
	// without an owner.
	if (submenu == nullptr || submenu->fSuperitem != nullptr || index < 0
		|| index > CountItems()) {
		return false;
	}
	return AddItem(new BMenuItem(submenu), index);
}


bool
BMenu::AddSeparatorItem()
{
	return AddItem(new BSeparatorItem());
}


// Only detaches the item; it is the caller's to delete afterwards.
bool
BMenu::RemoveItem(BMenuItem* item)
{
	int32 index = IndexOf(item);
	return index >= 0 && RemoveItems(index, 1, false);
}


BMenuItem*
BMenu::RemoveItem(int32 index)
{
	BMenuItem* item = ItemAt(index);
	if (item == nullptr || !RemoveItems(index, 1, false))
		return nullptr;
	return item;
}


bool
BMenu::RemoveItems(int32 index, int32 count, bool deleteItems)
{
	// Written as a subtraction because index + count could overflow. With 5 items and index 3, a
	// count of up to 2 passes.
	if (index < 0 || count < 0 || index > CountItems() || count > CountItems() - index)
		return false;
	// The items leave the list before the first one is deleted, so the list doesn't hold a deleted
	// item at any point.
	std::vector<BMenuItem*> removed(fItems.begin() + index, fItems.begin() + index + count);
	fItems.erase(fItems.begin() + index, fItems.begin() + index + count);
	for (BMenuItem* item : removed) {
		// The highlight would otherwise point to an item that is no longer here and may be
		// deleted.
		if (item == fHighlighted)
			fHighlighted = nullptr;
		item->fMenu = nullptr;
		item->fSelected = false;
		if (deleteItems)
			delete item;
	}
	InvalidateLayout();
	return true;
}


bool
BMenu::RemoveItem(BMenu* submenu)
{
	int32 index = IndexOf(submenu);
	if (index < 0)
		return false;
	BMenuItem* item = fItems[index];
	RemoveItems(index, 1, false);
	// The submenu goes back to the caller; its wrapping item is ours to drop.
	item->fSubmenu.release();
	submenu->fSuperitem = nullptr;
	delete item;
	return true;
}


int32
BMenu::CountItems() const
{
	return int32(fItems.size());
}


BMenuItem*
BMenu::ItemAt(int32 index) const
{
	if (index < 0 || index >= CountItems())
		return nullptr;
	return fItems[index];
}


BMenu*
BMenu::SubmenuAt(int32 index) const
{
	BMenuItem* item = ItemAt(index);
	return item != nullptr ? item->Submenu() : nullptr;
}


int32
BMenu::IndexOf(const BMenuItem* item) const
{
	auto found = std::find(fItems.begin(), fItems.end(), item);
	return item == nullptr || found == fItems.end() ? -1 : int32(found - fItems.begin());
}


int32
BMenu::IndexOf(const BMenu* submenu) const
{
	if (submenu == nullptr)
		return -1;
	for (int32 i = 0; i < CountItems(); i++) {
		if (fItems[i]->Submenu() == submenu)
			return i;
	}
	return -1;
}


BMenuItem*
BMenu::FindItem(const char* label) const
{
	if (label == nullptr)
		return nullptr;
	return FindInTree(this, [label](const BMenuItem* item) {
		return strcmp(item->Label(), label) == 0;
	});
}


BMenuItem*
BMenu::FindItem(uint32 command) const
{
	return FindInTree(this, [command](const BMenuItem* item) {
		// Items without a message don't match, not even when the command sought is 0.
		return item->Message() != nullptr && item->Command() == command;
	});
}


BMenuItem*
BMenu::FindMarked() const
{
	return ItemAt(FindMarkedIndex());
}


// Looks at this menu's own items only. Outside radio mode several may be marked, and the lowest
// index is returned.
int32
BMenu::FindMarkedIndex() const
{
	for (int32 i = 0; i < CountItems(); i++) {
		if (fItems[i]->IsMarked())
			return i;
	}
	return -1;
}


status_t
BMenu::SetTargetForItems(BHandler* target)
{
	return SetTargetOfAll(fItems, target);
}


status_t
BMenu::SetTargetForItems(BMessenger messenger)
{
	return SetTargetOfAll(fItems, messenger);
}


void
BMenu::SetEnabled(bool enabled)
{
	if (fEnabled == enabled)
		return;
	// The item above follows along. Its SetEnabled() changes its own flag and doesn't call back,
	// so this can't loop.
	fEnabled = enabled;
	if (fSuperitem != nullptr)
		fSuperitem->SetEnabled(enabled);
	if (Window() != nullptr)
		Invalidate();
}


bool
BMenu::IsEnabled() const
{
	// One disabled menu anywhere up the chain disables all those below it.
	if (!fEnabled)
		return false;
	BMenu* super = Supermenu();
	return super == nullptr || super->IsEnabled();
}


void
BMenu::SetRadioMode(bool radioMode)
{
	// Taking the label from the marked item needs a single mark, so it can't outlast radio mode.
	// SetLabelFromMarked() keeps the same rule from its side by turning radio mode on.
	fRadioMode = radioMode;
	if (!radioMode)
		fLabelFromMarked = false;
}


void
BMenu::SetLabelFromMarked(bool labelFromMarked)
{
	fLabelFromMarked = labelFromMarked;
	if (labelFromMarked)
		fRadioMode = true;
}


void
BMenu::SetFont(const BFont* font, uint32 mask)
{
	BView::SetFont(font, mask);
	InvalidateLayout();
}


BMenu*
BMenu::Supermenu() const
{
	// Null also when the item holding this menu isn't in a menu itself.
	return fSuperitem != nullptr ? fSuperitem->Menu() : nullptr;
}


void
BMenu::ItemMarked(BMenuItem* item)
{
	// The caller has the item marked already. The others are cleared by flag, and each needs its
	// own redraw.
	if (fRadioMode) {
		for (BMenuItem* other : fItems) {
			if (other != item && other->fMarked) {
				other->fMarked = false;
				if (Window() != nullptr)
					Invalidate(other->fFrame);
			}
		}
	}
	if (fLabelFromMarked && fSuperitem != nullptr)
		fSuperitem->SetLabel(item->Label());
}
