// What tests and benchmarks of any part of the system ask of the storage kit
// beyond its public classes: a fresh start on a boot volume of their own, and
// whether anything still watches nodes.
#pragma once

namespace platform {

// Re-reads HOLLISK_BOOT, HOLLISK_VOLUMES and XDG_DATA_HOME, rebuilds the
// volume table and clears the folder map (the folder resolver stays). For
// tests that switch to their own temporary boot volume; volume facts handed
// out before stay readable but describe the old table.
void ResetStorageForTesting();

// True while any node monitor watch of the process is held, so a test can
// tell that whatever it closed stopped watching.
bool HasNodeWatchesForTesting();

}	// namespace platform
