/*
 * Shows a menu in a window of its own and, for a synchronous Go, waits until that window closes.
 * Caller, menu and window share a PopUpSession; Go keeps its own reference, so the result can be
 * read even if the menu is deleted meanwhile. The window fills in the chosen item and then
 * releases the semaphore.
 */
#include <PopUpMenu.h>

#include <MenuWindow.h>

#include <cstdio>

using platform::MenuWindow;
using platform::PopUpSession;


BPopUpMenu::BPopUpMenu(const char* name, bool radioMode, bool autoRename, menu_layout layout)
	:
	BMenu(name, layout),
	fAutoRename(autoRename)
{
	SetRadioMode(radioMode);
	if (autoRename && radioMode)
		SetLabelFromMarked(true);
}


BPopUpMenu::~BPopUpMenu()
{
	std::shared_ptr<PopUpSession> session = Session();
	if (session == nullptr)
		return;
	BMessenger window;
	{
		// Only a copy is taken under this lock: Abandon takes it with the window locked, so
		// waiting for the window while holding it could deadlock.
		std::lock_guard<std::mutex> lock(session->lock);
		window = session->window;
	}
	// A menu that is still shown leaves its window first; the window then
	// goes too. Locking fails once the window is on its way out by itself,
	// and then it no longer holds the menu.
	if (!window.IsValid() || !window.LockTarget())
		return;
	BLooper* looper = nullptr;
	window.Target(&looper);
	MenuWindow* menuWindow = static_cast<MenuWindow*>(looper);
	bool stillOurs = fMenuWindow == menuWindow;
	if (stillOurs) {
		// The chosen item stays null, so a waiting Go returns without a choice.
		menuWindow->Abandon();
		if (session->done >= 0)
			release_sem(session->done);
		menuWindow->Quit();
	} else {
		menuWindow->Unlock();
	}
}


std::shared_ptr<PopUpSession>
BPopUpMenu::Session() const
{
	std::lock_guard<std::mutex> lock(fSessionLock);
	return fSession;
}


bool
BPopUpMenu::IsOpen() const
{
	std::shared_ptr<PopUpSession> session = Session();
	if (session == nullptr)
		return false;
	std::lock_guard<std::mutex> lock(session->lock);
	return session->open;
}


BMenuItem*
BPopUpMenu::Go(BPoint screenWhere, bool deliversMessage, bool openAnyway, bool async)
{
	return Go(screenWhere, deliversMessage, openAnyway, BRect(), async);
}


BMenuItem*
BPopUpMenu::Go(BPoint screenWhere, bool deliversMessage, bool openAnyway, BRect, bool async)
{
	if (IsOpen() || Window() != nullptr) {
		fprintf(stderr, "BPopUpMenu::Go: the menu is shown already\n");
		return nullptr;
	}
	float width, height;
	GetPreferredSize(&width, &height);
	BRect frame = platform::KeepOnScreen(
		BRect(screenWhere.x, screenWhere.y, screenWhere.x + width, screenWhere.y + height));

	auto session = std::make_shared<PopUpSession>();
	if (!async) {
		session->done = create_sem(0, "pop-up menu");
		if (session->done < 0)
			return nullptr;
	}
	session->open = true;
	{
		std::lock_guard<std::mutex> lock(fSessionLock);
		fSession = session;
	}
	ResizeTo(width, height);
	// An asynchronous Go cannot return the item, so the item's message is always delivered. Only
	// then may the window delete the menu.
	auto* window = new MenuWindow(frame, this, session, deliversMessage || async, openAnyway,
		async && fAutoDestruct);
	fMenuWindow = window;
	{
		// This has to come before Show: a window that closes at once clears the field, and a later
		// store would bring back a stale messenger.
		std::lock_guard<std::mutex> lock(session->lock);
		session->window = BMessenger(window);
	}
	window->Show();
	if (async)
		return nullptr;

	while (acquire_sem(session->done) == B_INTERRUPTED) {
	}
	delete_sem(session->done);
	std::lock_guard<std::mutex> lock(session->lock);
	session->done = -1;
	return session->chosen;
}


namespace platform {

BMessenger
PopUpWindowOf(const BPopUpMenu* menu)
{
	std::shared_ptr<PopUpSession> session = menu->Session();
	if (session == nullptr)
		return BMessenger();
	std::lock_guard<std::mutex> lock(session->lock);
	return session->window;
}

}	// namespace platform
