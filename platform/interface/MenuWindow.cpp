#include <MenuWindow.h>

#include <AppDefs.h>
#include <Menu.h>
#include <MenuItem.h>
#include <Message.h>
#include <MessageGeometry.h>
#include <PopUpMenu.h>
#include <WindowPrivate.h>

#include <cstring>

namespace platform {

namespace {

constexpr uint32 kMsgClose = FourCC("_pmc");

}	// namespace


MenuWindow::MenuWindow(BRect screenFrame, BPopUpMenu* menu,
	std::shared_ptr<PopUpSession> session, bool deliversMessage, bool openAnyway,
	bool autoDestruct)
	:
	BWindow(screenFrame, menu->Name(), B_NO_BORDER_WINDOW,
		B_NOT_MOVABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE | B_NOT_RESIZABLE
			| B_NOT_MINIMIZABLE),
	fMenu(menu),
	fSession(std::move(session)),
	fDeliversMessage(deliversMessage),
	fOpenAnyway(openAnyway),
	fAutoDestruct(autoDestruct)
{
	SetWindowKind(this, WindowKind::kPopUp);
	menu->MoveTo(0, 0);
	AddChild(menu);
	menu->MakeFocus(true);
}


MenuWindow::~MenuWindow()
{
}


void
MenuWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
	switch (message->what) {
		case B_MOUSE_DOWN: {
			BPoint where;
			if (FindPoint(message, "where", &where) == B_OK && !fClosing
				&& fMenu->Window() == this
				&& !fMenu->ConvertToWindow(fMenu->Bounds()).Contains(where)) {
				Finish(nullptr);
				return;
			}
			break;
		}
		case B_MOUSE_UP: {
			// The release of the opening press away from the menu closes it
			// unless it is to stay open anyway.
			BPoint where;
			if (FindPoint(message, "where", &where) == B_OK && !fClosing && !fOpenAnyway
				&& fMenu->Window() == this && !fMenu->fTracking
				&& !fMenu->ConvertToWindow(fMenu->Bounds()).Contains(where)) {
				Finish(nullptr);
				return;
			}
			break;
		}
		case B_KEY_DOWN: {
			// Keys belong to the menu, whatever has the focus.
			const char* bytes = nullptr;
			if (message->FindString("bytes", &bytes) == B_OK && bytes != nullptr
				&& fMenu->Window() == this) {
				fMenu->KeyDown(bytes, int32(strlen(bytes)));
			}
			return;
		}
	}
	BWindow::DispatchMessage(message, handler);
}


void
MenuWindow::MessageReceived(BMessage* message)
{
	if (message->what == kMsgClose) {
		void* item = nullptr;
		message->FindPointer("item", &item);
		Close(static_cast<BMenuItem*>(item));
		return;
	}
	BWindow::MessageReceived(message);
}


bool
MenuWindow::QuitRequested()
{
	// The display server closed the pop-up (a click elsewhere): that is a
	// close without a choice, done our way so the caller of Go hears of it.
	Finish(nullptr);
	return false;
}


void
MenuWindow::Finish(BMenuItem* item)
{
	if (fClosing)
		return;
	fClosing = true;
	// Not now: the menu's own handler is still on the stack and the menu
	// may be deleted when it closes.
	BMessage close(kMsgClose);
	close.AddPointer("item", item);
	PostMessage(&close, this);
}


void
MenuWindow::Close(BMenuItem* item)
{
	if (fMenu == nullptr)
		return;
	BPopUpMenu* menu = fMenu;
	if (item != nullptr) {
		if (menu->IsRadioMode())
			item->SetMarked(true);
		if (fDeliversMessage) {
			// The target may be gone; the menu closes all the same.
			(void)item->Invoke();
		}
	}
	Abandon();
	{
		std::lock_guard<std::mutex> lock(fSession->lock);
		fSession->chosen = item;
	}
	if (fSession->done >= 0)
		release_sem(fSession->done);
	if (fAutoDestruct)
		delete menu;
	Quit();
}


void
MenuWindow::Abandon()
{
	if (fMenu == nullptr)
		return;
	BPopUpMenu* menu = fMenu;
	fMenu = nullptr;
	fClosing = true;
	if (menu->Window() == this)
		RemoveChild(menu);
	menu->fMenuWindow = nullptr;
	menu->HighlightItem(nullptr);
	std::lock_guard<std::mutex> lock(fSession->lock);
	fSession->window = BMessenger();
	fSession->open = false;
}

}	// namespace platform
