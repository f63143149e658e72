#include "HostLeaks.h"

namespace browser_e2e {

const char*
HostLibraryLeaks()
{
	return "leak:libfontconfig.so\nleak:libharfbuzz.so\nleak:libfreetype.so\n"
		"leak:libdbus-1.so\n";
}

}	// namespace browser_e2e


// Read by LeakSanitizer in a sanitized build of the test program.
extern "C" const char*
__lsan_default_suppressions()
{
	return browser_e2e::HostLibraryLeaks();
}
