#include <MenuWindow.h>

#include <AppDefs.h>
#include <Menu.h>
#include <MenuItem.h>
#include <Message.h>
#include <MessageGeometry.h>
#include <PopUpMenu.h>
#include <Screen.h>
#include <WindowPrivate.h>

#include <cstring>

namespace platform {

namespace {

// To a window itself: close with "item" (a pointer, maybe null); from a
// submenu's window to its parent also "delivered" when the item was invoked.
constexpr uint32 kMsgClose = FourCC("_pmc");

constexpr uint32 kWindowFlags = B_NOT_MOVABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE
	| B_NOT_RESIZABLE | B_NOT_MINIMIZABLE;

}	// namespace


BRect
KeepOnScreen(BRect frame)
{
	BRect screen = BScreen().Frame();
	if (frame.right > screen.right)
		frame.OffsetBy(screen.right - frame.right, 0);
	if (frame.bottom > screen.bottom)
		frame.OffsetBy(0, screen.bottom - frame.bottom);
	if (frame.left < screen.left)
		frame.OffsetBy(screen.left - frame.left, 0);
	if (frame.top < screen.top)
		frame.OffsetBy(0, screen.top - frame.top);
	return frame;
}


MenuWindow::MenuWindow(BRect screenFrame, BPopUpMenu* menu,
	std::shared_ptr<PopUpSession> session, bool deliversMessage, bool openAnyway,
	bool autoDestruct)
	:
	BWindow(screenFrame, menu->Name(), B_NO_BORDER_WINDOW, kWindowFlags),
	fMenu(menu),
	fPopUp(menu),
	fSession(std::move(session)),
	fIsSubmenu(false),
	fDeliversMessage(deliversMessage),
	fOpenAnyway(openAnyway),
	fAutoDestruct(autoDestruct)
{
	SetWindowKind(this, WindowKind::kPopUp);
	menu->MoveTo(0, 0);
	AddChild(menu);
	menu->MakeFocus(true);
}


MenuWindow::MenuWindow(BRect screenFrame, BMenu* menu, std::shared_ptr<PopUpSession> session,
	bool deliversMessage, BMessenger parent)
	:
	BWindow(screenFrame, menu->Name(), B_NO_BORDER_WINDOW, kWindowFlags),
	fMenu(menu),
	fPopUp(nullptr),
	fSession(std::move(session)),
	fParent(parent),
	fIsSubmenu(true),
	fDeliversMessage(deliversMessage),
	fOpenAnyway(true),
	fAutoDestruct(false)
{
	SetWindowKind(this, WindowKind::kPopUp);
	menu->MoveTo(0, 0);
	menu->fMenuWindow = this;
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
				&& fMenu != nullptr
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
				&& fMenu != nullptr && !fMenu->fTracking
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
				&& fMenu != nullptr && !fClosing) {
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
		Close(static_cast<BMenuItem*>(item), message->GetBool("delivered", false));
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
MenuWindow::OpenSubmenu(BMenuItem* item)
{
	if (fMenu == nullptr || fClosing || item == nullptr || item->Submenu() == nullptr)
		return;
	if (fChild.IsValid() && fChildItem == item)
		return;
	CloseSubmenu();
	BMenu* submenu = item->Submenu();
	if (submenu->Window() != nullptr)
		return;
	float width, height;
	submenu->GetPreferredSize(&width, &height);
	submenu->ResizeTo(width, height);
	BPoint where = fMenu->ConvertToScreen(BPoint(item->Frame().right + 1, item->Frame().top));
	BRect frame(where.x, where.y, where.x + width, where.y + height);
	if (frame != KeepOnScreen(frame)) {
		// No room on the right: the submenu opens to the left instead.
		BPoint left = fMenu->ConvertToScreen(BPoint(0, item->Frame().top));
		frame.OffsetTo(left.x - width - 1, frame.top);
		frame = KeepOnScreen(frame);
	}
	auto* child = new MenuWindow(frame, submenu, fSession, fDeliversMessage, BMessenger(this));
	fChild = BMessenger(child);
	fChildItem = item;
	child->Show();
}


void
MenuWindow::CloseSubmenu()
{
	BMessenger child = fChild;
	fChild = BMessenger();
	fChildItem = nullptr;
	if (!child.IsValid() || !child.LockTarget())
		return;
	BLooper* looper = nullptr;
	child.Target(&looper);
	auto* window = static_cast<MenuWindow*>(looper);
	// One that closes by itself has let go of its menu already.
	if (window->fMenu != nullptr) {
		window->Abandon();
		window->Quit();
	} else {
		window->Unlock();
	}
}


void
MenuWindow::Close(BMenuItem* item, bool delivered)
{
	if (fMenu == nullptr)
		return;
	if (item != nullptr && item->Submenu() != nullptr) {
		// Choosing a submenu's item opens it instead.
		fClosing = false;
		OpenSubmenu(item);
		return;
	}
	if (item != nullptr && !delivered) {
		if (item->Menu() != nullptr && item->Menu()->IsRadioMode())
			item->SetMarked(true);
		if (fDeliversMessage) {
			// The target may be gone; the menu closes all the same.
			(void)item->Invoke();
		}
		delivered = true;
	}
	if (fIsSubmenu) {
		if (item != nullptr && fParent.IsValid()) {
			// A choice ends the whole menu: the top window answers Go.
			BMessage close(kMsgClose);
			close.AddPointer("item", item);
			close.AddBool("delivered", delivered);
			fParent.SendMessage(&close);
		}
		Abandon();
		Quit();
		return;
	}

	BMenu* menu = fMenu;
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
	// Submenus live in the items of this menu: their windows go first.
	CloseSubmenu();
	BMenu* menu = fMenu;
	fMenu = nullptr;
	fClosing = true;
	if (menu->Window() == this)
		RemoveChild(menu);
	menu->fMenuWindow = nullptr;
	menu->HighlightItem(nullptr);
	if (fIsSubmenu)
		return;
	std::lock_guard<std::mutex> lock(fSession->lock);
	fSession->window = BMessenger();
	fSession->open = false;
}

}	// namespace platform
