#include <Menu.h>

#include <InterfaceDefs.h>
#include <MenuItem.h>
#include <MenuPrivate.h>
#include <MenuWindow.h>
#include <SeparatorItem.h>
#include <Window.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace platform;

namespace {

// A pointer that moves this far over the menu counts as a drag through it.
constexpr float kDragDistance = 4.0f;

bool
Choosable(const BMenuItem* item)
{
	return item != nullptr && item->IsEnabled()
		&& dynamic_cast<const BSeparatorItem*>(item) == nullptr;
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
	if (item == nullptr || item->fMenu != nullptr || index < 0 || index > CountItems())
		return false;
	fItems.insert(fItems.begin() + index, item);
	item->fMenu = this;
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
	if (index < 0 || count < 0 || index > CountItems() || count > CountItems() - index)
		return false;
	std::vector<BMenuItem*> removed(fItems.begin() + index, fItems.begin() + index + count);
	fItems.erase(fItems.begin() + index, fItems.begin() + index + count);
	for (BMenuItem* item : removed) {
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
	for (BMenuItem* item : fItems) {
		if (strcmp(item->Label(), label) == 0)
			return item;
		if (item->Submenu() != nullptr) {
			if (BMenuItem* found = item->Submenu()->FindItem(label))
				return found;
		}
	}
	return nullptr;
}


BMenuItem*
BMenu::FindItem(uint32 command) const
{
	for (BMenuItem* item : fItems) {
		if (item->Message() != nullptr && item->Command() == command)
			return item;
		if (item->Submenu() != nullptr) {
			if (BMenuItem* found = item->Submenu()->FindItem(command))
				return found;
		}
	}
	return nullptr;
}


BMenuItem*
BMenu::FindMarked() const
{
	return ItemAt(FindMarkedIndex());
}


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
	status_t result = B_OK;
	for (BMenuItem* item : fItems) {
		status_t status = item->SetTarget(target);
		if (status != B_OK && result == B_OK)
			result = status;
	}
	return result;
}


status_t
BMenu::SetTargetForItems(BMessenger messenger)
{
	status_t result = B_OK;
	for (BMenuItem* item : fItems) {
		status_t status = item->SetTarget(messenger);
		if (status != B_OK && result == B_OK)
			result = status;
	}
	return result;
}


void
BMenu::SetEnabled(bool enabled)
{
	if (fEnabled == enabled)
		return;
	fEnabled = enabled;
	if (fSuperitem != nullptr)
		fSuperitem->SetEnabled(enabled);
	if (Window() != nullptr)
		Invalidate();
}


bool
BMenu::IsEnabled() const
{
	if (!fEnabled)
		return false;
	BMenu* super = Supermenu();
	return super == nullptr || super->IsEnabled();
}


void
BMenu::SetRadioMode(bool radioMode)
{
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
	return fSuperitem != nullptr ? fSuperitem->Menu() : nullptr;
}


void
BMenu::InvalidateLayout()
{
	fLayoutValid = false;
	if (Window() != nullptr) {
		LayOutIfNeeded();
		Invalidate();
	}
}


void
BMenu::LayOutIfNeeded()
{
	if (fLayoutValid)
		return;
	fLayoutValid = true;
	BFont font;
	GetFont(&font);
	font_height fh;
	font.GetHeight(&fh);
	float emptyHeight = std::ceil(fh.ascent + fh.descent + fh.leading) + 2;

	std::vector<float> widths(fItems.size());
	std::vector<float> heights(fItems.size());
	float widest = 0;
	float tallest = 0;
	for (size_t i = 0; i < fItems.size(); i++) {
		BMenuItem* item = fItems[i];
		float width = 0, height = 0;
		item->GetContentSize(&width, &height);
		width = std::ceil(std::max(0.0f, width));
		height = std::ceil(std::max(0.0f, height));
		if (item->fShortcut != 0)
			width += kMenuShortcutGap + std::ceil(font.StringWidth("Alt+W"));
		else if (item->Submenu() != nullptr)
			width += kMenuShortcutGap + 8;
		widths[i] = width;
		heights[i] = height;
		widest = std::max(widest, width);
		tallest = std::max(tallest, height);
	}

	if (fLayout == B_ITEMS_IN_ROW) {
		float x = kMenuBorder;
		float rowHeight = (fItems.empty() ? emptyHeight : tallest) + kMenuItemExtraRows;
		for (size_t i = 0; i < fItems.size(); i++) {
			float width = widths[i] + 2 * kMenuRowPadding;
			fItems[i]->fFrame = BRect(x, kMenuBorder, x + width - 1,
				kMenuBorder + rowHeight - 1);
			x += width;
		}
		fWidth = std::max(x, kMenuBorder + 20) + kMenuBorder - 1;
		fHeight = rowHeight + 2 * kMenuBorder - 1;
		return;
	}

	// Columns (a matrix is laid out as one column too).
	float y = kMenuBorder;
	fWidth = kMenuBorder + kMenuMarkSpace + std::max(widest, 20.0f) + kMenuRightMargin
		+ kMenuBorder - 1;
	for (size_t i = 0; i < fItems.size(); i++) {
		float rows = heights[i] + kMenuItemExtraRows;
		fItems[i]->fFrame = BRect(kMenuBorder, y, fWidth - kMenuBorder, y + rows - 1);
		y += rows;
	}
	if (fItems.empty())
		y += emptyHeight + kMenuItemExtraRows;
	fHeight = y + kMenuBorder - 1;
}


void
BMenu::GetPreferredSize(float* width, float* height)
{
	LayOutIfNeeded();
	if (width != nullptr)
		*width = fWidth;
	if (height != nullptr)
		*height = fHeight;
}


void
BMenu::ResizeToPreferred()
{
	LayOutIfNeeded();
	ResizeTo(fWidth, fHeight);
}


BMenuItem*
BMenu::ItemAt(BPoint where) const
{
	for (BMenuItem* item : fItems) {
		if (item->fFrame.Contains(where))
			return item;
	}
	return nullptr;
}


BMenuItem*
BMenu::HighlightedItem() const
{
	return fHighlighted;
}


void
BMenu::Draw(BRect updateRect)
{
	LayOutIfNeeded();
	BRect bounds = Bounds();
	SetDrawingMode(B_OP_COPY);
	SetHighColor(ViewColor());
	FillRect(updateRect & bounds);
	for (BMenuItem* item : fItems) {
		if (!item->fFrame.Intersects(updateRect))
			continue;
		PushState();
		item->Draw();
		PopState();
	}
	SetHighColor(tint_color(ViewColor(), B_DARKEN_3_TINT));
	StrokeRect(bounds);
}


void
BMenu::HighlightItem(BMenuItem* item)
{
	if (item == fHighlighted)
		return;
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
	if (index < 0)
		index = delta > 0 ? -1 : count;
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
BMenu::AttachedToWindow()
{
	BView::AttachedToWindow();
	fTracking = false;
	fSawMove = false;
	fLayoutValid = false;
	LayOutIfNeeded();
	if (Bounds().Width() != fWidth || Bounds().Height() != fHeight)
		ResizeTo(fWidth, fHeight);
}


void
BMenu::Finish(BMenuItem* item)
{
	if (fMenuWindow != nullptr) {
		fMenuWindow->Finish(item);
		return;
	}
	if (item == nullptr)
		return;
	if (fRadioMode)
		item->SetMarked(true);
	// Nobody to tell is no failure of the menu.
	(void)item->Invoke();
}


void
BMenu::ItemMarked(BMenuItem* item)
{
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
