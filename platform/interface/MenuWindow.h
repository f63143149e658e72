// The pop-up window a BPopUpMenu is shown in, and the state that the menu,
// the caller of Go and the window's thread share while it is open.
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
	BMessenger window;			// valid while the menu is shown
	BMenuItem* chosen = nullptr;
	sem_id done = -1;			// released when a synchronous Go may return
	bool open = false;
};

// The window a pop-up menu is shown in now; invalid when it is closed.
BMessenger PopUpWindowOf(const BPopUpMenu* menu);

class MenuWindow : public BWindow {
public:
	MenuWindow(BRect screenFrame, BPopUpMenu* menu, std::shared_ptr<PopUpSession> session,
		bool deliversMessage, bool openAnyway, bool autoDestruct);
	~MenuWindow() override;

	void DispatchMessage(BMessage* message, BHandler* handler) override;
	void MessageReceived(BMessage* message) override;
	bool QuitRequested() override;

	// From the menu's handlers: closes the menu once the current message is
	// done, with item chosen (null: none).
	void Finish(BMenuItem* item);
	bool OpenAnyway() const { return fOpenAnyway; }

	// With the window locked, from another thread that is deleting the menu:
	// takes the menu out without a choice. The caller quits the window next.
	void Abandon();

private:
	void Close(BMenuItem* item);

	BPopUpMenu* fMenu;
	std::shared_ptr<PopUpSession> fSession;
	bool fDeliversMessage;
	bool fOpenAnyway;
	bool fAutoDestruct;
	bool fClosing = false;
};

}	// namespace platform
