// The process's way out: the work the platform does when exit() is called,
// ordered so that no thread of the platform is still ending while the
// host destroys static objects.
//
// The host runs exit handlers and destroys static objects in one list,
// newest first. A static that a thread touches as it ends (Qt keeps its
// per-thread font data in one, made the first time a thread measures text)
// must therefore be made before the handler that waits for the threads is
// registered, or it is gone by the time they end.
#pragma once

namespace platform {

// Adds work to the process's exit handler; steps run newest first, once.
// The kernel adds the last one itself on the first spawn_thread, before
// anyone has threads to end: it waits a bounded while for the threads said
// to be ending (JoinAtExit) and joins every finished thread. The first call
// registers the handler.
void AddExitStep(void (*step)());

// Registers the exit handler again, so that it runs before every static
// object made until now is destroyed. Called on the main thread right after
// making statics that threads use at their end.
void ReinstallExitHandler();

}	// namespace platform
