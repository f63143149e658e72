// Hollisk: browses the saved queries of the boot volume and shows their
// matches live. It takes no arguments and reads no settings file.

#include "QueryApp.h"

#include <DisplayServer.h>


int
main()
{
	// Qt must own the main thread before any window exists; with no display
	// this says so and ends the program instead of aborting.
	platform::UseDisplayServer();

	// The application object lives until the process ends: the platform's
	// threads may still refer to it while the process winds down.
	auto* application = new QueryApplication();
	application->Run();
	return -1;
}
