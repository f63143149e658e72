#include "QueryApp.h"

#include "QueryWindow.h"


QueryApplication::QueryApplication()
	:
	BApplication(kApplicationSignature)
{
}


QueryApplication::~QueryApplication() = default;


void
QueryApplication::MessageReceived(BMessage* message)
{
	BApplication::MessageReceived(message);
}


bool
QueryApplication::QuitRequested()
{
	return BApplication::QuitRequested();
}


void
QueryApplication::ReadyToRun()
{
	// The window runs itself from its first Show and deletes itself when it
	// quits; the application only keeps a pointer to it.
	fWindow = new QueryWindow(BRect(30, 30, 500, 200));
}
