// QueryApplication: the application object; when it is ready it opens the
// browser window, whose closing ends the program.
#pragma once

#include <Application.h>

class QueryWindow;

constexpr const char* kApplicationSignature = "application/x-vnd.Morvane.Hollisk";

class QueryApplication : public BApplication {
public:
	QueryApplication();
	~QueryApplication() override;

	void MessageReceived(BMessage* message) override;
	bool QuitRequested() override;
	void ReadyToRun() override;

	// The browser window, once ReadyToRun made it; the window deletes itself.
	QueryWindow* BrowserWindow() const { return fWindow; }

private:
	QueryWindow* fWindow = nullptr;
};
