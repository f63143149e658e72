// BMenu: a view that lays out and draws a list of BMenuItems (in a column or
// a row) and lets the user choose one with the mouse or the keyboard. The
// menu owns its items. In radio mode choosing an item marks it and unmarks
// the others.
#pragma once

#include <Messenger.h>
#include <View.h>

#include <vector>

class BMenuItem;

enum menu_layout {
	B_ITEMS_IN_ROW = 0,
	B_ITEMS_IN_COLUMN = 1,
	B_ITEMS_IN_MATRIX = 2,
};

namespace platform {
class MenuWindow;
}

class BMenu : public BView {
public:
	BMenu(const char* name, menu_layout layout = B_ITEMS_IN_COLUMN);
	// Deletes the items.
	~BMenu() override;

	// The menu takes the item.
	bool AddItem(BMenuItem* item);
	bool AddItem(BMenuItem* item, int32 index);
	// Wraps the submenu in an item labelled with the submenu's name.
	bool AddItem(BMenu* submenu);
	bool AddItem(BMenu* submenu, int32 index);
	bool AddSeparatorItem();
	// Removing hands the item back to the caller.
	bool RemoveItem(BMenuItem* item);
	BMenuItem* RemoveItem(int32 index);
	bool RemoveItems(int32 index, int32 count, bool deleteItems = false);
	bool RemoveItem(BMenu* submenu);

	int32 CountItems() const;
	BMenuItem* ItemAt(int32 index) const;
	BMenu* SubmenuAt(int32 index) const;
	int32 IndexOf(const BMenuItem* item) const;
	int32 IndexOf(const BMenu* submenu) const;
	// Searches submenus too.
	BMenuItem* FindItem(const char* label) const;
	BMenuItem* FindItem(uint32 command) const;
	BMenuItem* FindMarked() const;
	int32 FindMarkedIndex() const;

	virtual status_t SetTargetForItems(BHandler* target);
	virtual status_t SetTargetForItems(BMessenger messenger);
	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const;
	virtual void SetRadioMode(bool radioMode);
	bool IsRadioMode() const { return fRadioMode; }
	virtual void SetLabelFromMarked(bool labelFromMarked);
	bool IsLabelFromMarked() const { return fLabelFromMarked; }
	void SetFont(const BFont* font, uint32 mask = B_FONT_ALL) override;

	BMenuItem* Superitem() const { return fSuperitem; }
	BMenu* Supermenu() const;
	menu_layout Layout() const { return fLayout; }

	// The size the items need, borders included.
	void GetPreferredSize(float* width, float* height);
	void ResizeToPreferred();

	// The item under a point of the menu's coordinates, or null.
	BMenuItem* ItemAt(BPoint where) const;
	// The highlighted item (what Enter would choose), or null.
	BMenuItem* HighlightedItem() const;

	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseUp(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void AttachedToWindow() override;

protected:
	// Lays the items out again if something changed their sizes.
	void InvalidateLayout();

private:
	friend class BMenuItem;
	friend class BPopUpMenu;
	friend class platform::MenuWindow;

	void LayOutIfNeeded();
	void HighlightItem(BMenuItem* item);
	void MoveHighlight(int32 delta);
	// The user chose item (null: closed the menu without a choice).
	void Finish(BMenuItem* item);
	void ItemMarked(BMenuItem* item);

	std::vector<BMenuItem*> fItems;		// owned
	BMenuItem* fSuperitem = nullptr;
	BMenuItem* fHighlighted = nullptr;
	platform::MenuWindow* fMenuWindow = nullptr;	// while shown as a pop-up
	menu_layout fLayout;
	float fWidth = 0;
	float fHeight = 0;
	bool fLayoutValid = false;
	bool fEnabled = true;
	bool fRadioMode = false;
	bool fLabelFromMarked = false;
	// Whether the press that opened the menu has been followed by a press
	// or a real move inside it, so that a release means a choice.
	bool fTracking = false;
	bool fSawMove = false;
	BPoint fFirstMove;
};
