// The pop-up window a BPopUpMenu is shown in (and, one per level, the
// windows of its open submenus), and the state that the menu, the caller of
// Go and the windows' threads share while it is open.
#pragma once

#include <Messenger.h>
#include <OS.h>
#include <Window.h>

#include <memory>
#include <mutex>

class BMenu;
class BMenuItem;
class BPopUpMenu;

namespace platform {

struct PopUpSession {
	std::mutex lock;
	BMessenger window;			// the top window, valid while the menu is shown
	BMenuItem* chosen = nullptr;
	sem_id done = -1;			// released when a synchronous Go may return
	bool open = false;
};

// The window a pop-up menu is shown in now; invalid when it is closed.
BMessenger PopUpWindowOf(const BPopUpMenu* menu);

// frame (screen coordinates) moved as little as it takes to lie on screen.
BRect KeepOnScreen(BRect frame);

class MenuWindow : public BWindow {
public:
	// The top window of a pop-up menu.
	MenuWindow(BRect screenFrame, BPopUpMenu* menu, std::shared_ptr<PopUpSession> session,
		bool deliversMessage, bool openAnyway, bool autoDestruct);
	~MenuWindow() override;

	void DispatchMessage(BMessage* message, BHandler* handler) override;
	void MessageReceived(BMessage* message) override;
	bool QuitRequested() override;

	// From the menu's handlers: closes the menu once the current message is
	// done, with item chosen (null: none). In a submenu's window a choice
	// closes every level, no choice only that one.
	void Finish(BMenuItem* item);
	bool OpenAnyway() const { return fOpenAnyway; }
	bool IsSubmenuWindow() const { return fIsSubmenu; }
	// Shows item's submenu in a window of its own beside the item.
	void OpenSubmenu(BMenuItem* item);
	// The window of the open submenu, if any.
	BMessenger SubmenuWindow() const { return fChild; }

	// With the window locked, from another thread that is deleting the menu
	// (or from a parent window closing): takes the menu out without a choice,
	// and closes the submenus' windows. The caller quits the window next.
	void Abandon();

private:
	MenuWindow(BRect screenFrame, BMenu* menu, std::shared_ptr<PopUpSession> session,
		bool deliversMessage, BMessenger parent);

	void Close(BMenuItem* item, bool delivered);
	void CloseSubmenu();

	BMenu* fMenu;
	BPopUpMenu* fPopUp;				// null in a submenu's window
	std::shared_ptr<PopUpSession> fSession;
	BMessenger fParent;
	BMessenger fChild;
	BMenuItem* fChildItem = nullptr;
	bool fIsSubmenu;
	bool fDeliversMessage;
	bool fOpenAnyway;
	bool fAutoDestruct;
	bool fClosing = false;
};

}	// namespace platform
