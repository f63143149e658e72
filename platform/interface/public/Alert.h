// BAlert: a small window with an icon for its kind, a text and up to three
// buttons. Go() shows it and blocks the caller until a button is pressed,
// then returns the button's index; the alert quits and deletes itself.
// Go(invoker) returns at once and sends the invoker's message with "which"
// (the button's index) instead. The last button is the default (Enter).
#pragma once

#include <Window.h>

#include <memory>

class BInvoker;

enum alert_type {
	B_EMPTY_ALERT = 0,
	B_INFO_ALERT,
	B_IDEA_ALERT,
	B_WARNING_ALERT,
	B_STOP_ALERT,
};

enum button_width {
	B_WIDTH_AS_USUAL = 0,
	B_WIDTH_FROM_WIDEST,
	B_WIDTH_FROM_LABEL,
};

enum button_spacing {
	B_EVEN_SPACING = 0,
	B_OFFSET_SPACING,
};

namespace platform {
class AlertView;
struct AlertSession;
}

class BAlert : public BWindow {
public:
	BAlert(const char* title, const char* text, const char* button0,
		const char* button1 = nullptr, const char* button2 = nullptr,
		button_width width = B_WIDTH_AS_USUAL, button_spacing spacing = B_EVEN_SPACING,
		alert_type type = B_INFO_ALERT);
	BAlert(const char* title, const char* text, const char* button0,
		const char* button1, const char* button2, button_width width,
		alert_type type);
	~BAlert() override;

	// Blocks until a button is pressed; the alert is gone when it returns.
	// -1 if the alert could not be shown.
	int32 Go();
	// Takes the invoker (null: just close on a press).
	status_t Go(BInvoker* invoker);

	// A key that presses the button (B_ESCAPE, a letter ...).
	void SetShortcut(int32 index, char key);
	char Shortcut(int32 index) const;
	// The button's view (a small button of the kit's own), or null.
	BView* ButtonAt(int32 index) const;
	int32 CountButtons() const;
	const char* Text() const;
	alert_type Type() const { return fType; }

	void DispatchMessage(BMessage* message, BHandler* handler) override;
	bool QuitRequested() override;

private:
	friend class platform::AlertView;

	void Press(int32 index);

	platform::AlertView* fView;
	alert_type fType;
	std::shared_ptr<platform::AlertSession> fSession;
};
