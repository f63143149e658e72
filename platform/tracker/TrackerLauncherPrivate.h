// TrackerLauncher: what BRoster::Launch does on this platform, standing in
// for the file manager and the application registry.
//
// By signature: the file manager's, "application/x-vnd.Be-TRAK", opens each
// entry of the message's "refs" with the desktop opener (xdg-open, or the
// program $HOLLISK_OPENER names), one process per entry, its host path the
// only argument. A saved query is opened as the folder of its current
// matches, filled anew each time (see SavedQueryOpenerPrivate.h); a folder
// that cannot be made gives its error and starts nothing. The running application's own signature is the roster's
// business (it hands the message over); any other gives
// B_LAUNCH_FAILED_APP_NOT_FOUND, as no registry of applications exists here.
//
// By entry:
//  - /boot/beos/system/Tracker is the file manager (whether it exists or not);
//  - a ".desktop" file (or a link to one) runs its Exec line with the refs'
//    host paths for its field codes (see DesktopEntryPrivate.h); its Path
//    key is the working folder; Type=Link opens its URL with the opener;
//    Terminal, TryExec and Hidden are not looked at (no terminal is started);
//  - an executable regular file (or a link to one) runs with the refs' host
//    paths as its arguments;
//  - anything else (a document, a folder) is opened by the opener with the
//    entry's own host path as its one argument; the refs are not passed, as
//    the opener takes one thing to open.
// The argc/args forms do the same with the arguments in place of the refs'
// paths, passed as they are (a saved query among them is not looked into).
//
// Always posix_spawn with an argument vector, never a shell; the children
// are reaped by the ChildReaper and nobody waits for them. team receives the
// pid of the first process started. Every ref must resolve to an existing
// entry before anything starts: otherwise B_ENTRY_NOT_FOUND. A missing entry
// gives B_ENTRY_NOT_FOUND, a link whose target is gone
// B_LAUNCH_FAILED_NO_RESOLVE_LINK; a desktop entry that cannot run, or an
// entry the host cannot start (not a program, or its interpreter missing)
// B_LAUNCH_FAILED_EXECUTABLE; a missing opener or Exec program
// B_LAUNCH_FAILED_APP_NOT_FOUND (a missing opener also says so once on
// stderr, as callers ignore launch failures); other spawn failures the
// host's reason. When one of several
// processes fails to start, those started before it keep running.
//
// Registration: linking hollisk_tracker registers it with platform::SetLauncher
// at start-up (the kit's link options keep the registering object file in).
#pragma once

#include <AppPrivate.h>

#include <string>
#include <vector>

namespace platform {

class TrackerLauncher : public Launcher {
public:
	status_t Launch(const char* signature, const BMessage* message,
		team_id* team) override;
	status_t Launch(const entry_ref* ref, const BMessage* message,
		team_id* team) override;
	status_t Launch(const char* signature, int argc, const char* const* args,
		team_id* team) override;
	status_t Launch(const entry_ref* ref, int argc, const char* const* args,
		team_id* team) override;

	static constexpr const char* kFileManagerSignature = "application/x-vnd.Be-TRAK";
	static constexpr const char* kFileManagerPath = "/boot/beos/system/Tracker";

private:
	[[nodiscard]] status_t LaunchBySignature(const char* signature,
		const std::vector<std::string>& arguments, team_id* team);
	[[nodiscard]] status_t LaunchEntry(const entry_ref* ref,
		const std::vector<std::string>& arguments, team_id* team);
};

// Makes the process-wide TrackerLauncher the roster's launcher again (after
// a test replaced it, say). Idempotent.
void InstallTrackerLauncher();

}	// namespace platform
