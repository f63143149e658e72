#include <Alert.h>

#include <AlertButton.h>
#include <AlertView.h>
#include <AppDefs.h>
#include <Invoker.h>
#include <Message.h>
#include <OS.h>
#include <WindowPrivate.h>

#include <cstdio>
#include <cstring>
#include <mutex>

namespace platform {

// What Go waits for; it outlives the alert, which deletes itself.
struct AlertSession {
	std::mutex lock;
	sem_id done = -1;
	int32 result = -1;
	std::unique_ptr<BInvoker> invoker;
	char shortcuts[3] = {0, 0, 0};
	bool pressed = false;
};

}	// namespace platform

using platform::AlertButton;
using platform::AlertSession;
using platform::AlertView;

namespace {

constexpr float kAlertWidth = 310.0f;

}	// namespace


BAlert::BAlert(const char* title, const char* text, const char* button0,
	const char* button1, const char* button2, button_width width, button_spacing spacing,
	alert_type type)
	:
	BWindow(BRect(100, 100, 100 + kAlertWidth - 1, 200), title, B_MODAL_WINDOW,
		B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE | B_NOT_CLOSABLE),
	fType(type),
	fSession(std::make_shared<AlertSession>())
{
	platform::SetWindowKind(this, platform::WindowKind::kDialog);
	const char* labels[3] = {button0, button1, button2};
	if (button0 == nullptr) {
		// An alert must be answerable.
		labels[0] = "OK";
		labels[1] = labels[2] = nullptr;
	} else if (button1 == nullptr) {
		labels[2] = nullptr;
	}
	BRect bounds = Bounds();
	fView = new AlertView(bounds, text, type);
	float height = fView->Build(labels, width, spacing, bounds.Width() + 1);
	// The buttons were placed for this height; the view then fills the window.
	fView->ResizeTo(bounds.Width(), height);
	ResizeTo(bounds.Width(), height);
	AddChild(fView);
	CenterOnScreen();
}


BAlert::BAlert(const char* title, const char* text, const char* button0, const char* button1,
	const char* button2, button_width width, alert_type type)
	:
	BAlert(title, text, button0, button1, button2, width, B_EVEN_SPACING, type)
{
}


BAlert::~BAlert()
{
}


int32
BAlert::Go()
{
	if (BLooper::LooperForThread(find_thread(nullptr)) == this) {
		fprintf(stderr, "BAlert::Go: called on the alert's own thread\n");
		return -1;
	}
	std::shared_ptr<AlertSession> session = fSession;
	session->done = create_sem(0, "alert");
	if (session->done < 0) {
		Lock();
		Quit();
		return -1;
	}
	Show();
	// The alert is gone once the semaphore comes: only the session is left.
	while (acquire_sem(session->done) == B_INTERRUPTED) {
	}
	delete_sem(session->done);
	std::lock_guard<std::mutex> lock(session->lock);
	return session->result;
}


status_t
BAlert::Go(BInvoker* invoker)
{
	fSession->invoker.reset(invoker);
	Show();
	return B_OK;
}


void
BAlert::SetShortcut(int32 index, char key)
{
	if (index >= 0 && index < 3)
		fSession->shortcuts[index] = key;
}


char
BAlert::Shortcut(int32 index) const
{
	return index >= 0 && index < 3 ? fSession->shortcuts[index] : 0;
}


BView*
BAlert::ButtonAt(int32 index) const
{
	return fView->ButtonAt(index);
}


int32
BAlert::CountButtons() const
{
	return fView->CountButtons();
}


const char*
BAlert::Text() const
{
	return fView->Text();
}


void
BAlert::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (message->what == B_KEY_DOWN) {
		const char* bytes = nullptr;
		if (message->FindString("bytes", &bytes) == B_OK && bytes != nullptr
			&& bytes[0] != '\0' && bytes[1] == '\0') {
			for (int32 i = 0; i < CountButtons(); i++) {
				if (fSession->shortcuts[i] == bytes[0]) {
					Press(i);
					return;
				}
			}
			if (bytes[0] == B_ENTER) {
				Press(CountButtons() - 1);
				return;
			}
		}
	}
	BWindow::DispatchMessage(message, handler);
}


bool
BAlert::QuitRequested()
{
	// Closing the dialog answers like its Escape button; an alert with one
	// button has nothing else to say.
	for (int32 i = 0; i < CountButtons(); i++) {
		if (fSession->shortcuts[i] == B_ESCAPE) {
			Press(i);
			return false;
		}
	}
	if (CountButtons() == 1)
		Press(0);
	else
		Press(-1);
	return false;
}


void
BAlert::Press(int32 index)
{
	std::shared_ptr<AlertSession> session = fSession;
	{
		std::lock_guard<std::mutex> lock(session->lock);
		if (session->pressed)
			return;
		session->pressed = true;
		session->result = index;
	}
	if (session->invoker != nullptr && session->invoker->Message() != nullptr) {
		BMessage copy(*session->invoker->Message());
		copy.AddInt32("which", index);
		// A gone target does not keep the alert open.
		(void)session->invoker->Invoke(&copy);
	}
	// Quit first: the loop ends after this message and the alert deletes
	// itself, whatever the woken caller does next.
	Quit();
	if (session->done >= 0)
		release_sem(session->done);
}
