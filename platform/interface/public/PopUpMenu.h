// BPopUpMenu: a menu shown on its own in a pop-up window at a screen point.
// Go shows it and, when synchronous, blocks the caller until the user chose
// an item or closed the menu; the menu runs in its own window thread, so
// calling Go from a window's thread blocks that window without deadlock.
#pragma once

#include <Menu.h>

#include <memory>
#include <mutex>

class BPopUpMenu;

namespace platform {
struct PopUpSession;
BMessenger PopUpWindowOf(const BPopUpMenu* menu);
}

class BPopUpMenu : public BMenu {
public:
	BPopUpMenu(const char* name, bool radioMode = true, bool autoRename = true,
		menu_layout layout = B_ITEMS_IN_COLUMN);
	// Closes the menu's window first if the menu is still shown.
	~BPopUpMenu() override;

	// Shows the menu with its left top at screenWhere. Synchronous: returns
	// the chosen item or null. Asynchronous: returns null at once. The chosen
	// item's message goes to its target when deliversMessage or async.
	// openAnyway keeps the menu open when the button that opened it is
	// released outside an item.
	BMenuItem* Go(BPoint screenWhere, bool deliversMessage = false,
		bool openAnyway = false, bool async = false);
	BMenuItem* Go(BPoint screenWhere, bool deliversMessage, bool openAnyway,
		BRect clickToOpen, bool async = false);

	// An asynchronous pop-up then deletes itself when it closes.
	void SetAsyncAutoDestruct(bool autoDestruct) { fAutoDestruct = autoDestruct; }
	bool AsyncAutoDestruct() const { return fAutoDestruct; }

	// Whether the menu is shown now.
	bool IsOpen() const;

private:
	friend BMessenger platform::PopUpWindowOf(const BPopUpMenu* menu);

	std::shared_ptr<platform::PopUpSession> Session() const;

	bool fAutoRename;
	bool fAutoDestruct = false;
	// Go may run on another thread than the one asking IsOpen.
	mutable std::mutex fSessionLock;
	std::shared_ptr<platform::PopUpSession> fSession;
};
