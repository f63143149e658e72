// The leaks LeakSanitizer is told to overlook in the end-to-end tests and
// in the programs they start: caches that the host's font libraries, and
// the D-Bus library Qt's X platform connects with, keep and never free.
// They are not ours to fix; every other leak still fails a run.
#pragma once

namespace browser_e2e {

// In LeakSanitizer's suppression format, one library a line.
const char* HostLibraryLeaks();

}	// namespace browser_e2e
