// Hooks through which higher kits plug into the application kit: the display
// server's main-thread loop and the launcher behind BRoster::Launch.
#pragma once

#include <EntryRef.h>
#include <OS.h>
#include <SupportDefs.h>

class BMessage;

namespace platform {

// The display server's loop, run on the main thread by BApplication::Run.
class MainThreadLoop {
public:
	virtual ~MainThreadLoop();
	// Returns after Quit.
	virtual void Run() = 0;
	// Callable from any thread, also before Run.
	virtual void Quit() = 0;
};

// Not owned; null: none (Run just waits for the application looper).
void SetMainThreadLoop(MainThreadLoop* loop);
MainThreadLoop* GetMainThreadLoop();

// The launcher behind BRoster::Launch, set by the file-manager kit.
class Launcher {
public:
	virtual ~Launcher();
	virtual status_t Launch(const char* signature, const BMessage* message,
		team_id* team) = 0;
	virtual status_t Launch(const entry_ref* ref, const BMessage* message,
		team_id* team) = 0;
	// Default: B_UNSUPPORTED.
	virtual status_t Launch(const char* signature, int argc, const char* const* args,
		team_id* team);
	virtual status_t Launch(const entry_ref* ref, int argc, const char* const* args,
		team_id* team);
};

// Not owned; null: none.
void SetLauncher(Launcher* launcher);
Launcher* GetLauncher();

}	// namespace platform
