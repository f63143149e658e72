// Hollisk: browses the saved queries of the boot volume and shows their
// matches live. It takes no arguments and reads no settings file.

#include "QueryApp.h"


int
main()
{
	// The application object lives until the process ends: the platform's
	// threads may still refer to it while the process winds down.
	auto* application = new QueryApplication();
	application->Run();
	return -1;
}
