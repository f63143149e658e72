// Hollisk: browses the saved queries of the boot volume and shows their
// matches live. It takes no arguments and reads no settings file.

#include "QueryApp.h"

#include <DisplayServer.h>


#ifdef HOLLISK_SANITIZED
// The host's font and bus libraries keep caches they never free; in a
// sanitizer build LeakSanitizer would turn them into a failed exit status.
extern "C" const char*
__lsan_default_suppressions()
{
	return "leak:libfontconfig.so\nleak:libharfbuzz.so\nleak:libfreetype.so\nleak:libdbus-1.so\n";
}
#endif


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
