// BRoster: starts applications and hands them messages. Launching itself is
// done by the launcher the file-manager kit registers; without one, Launch
// returns B_UNSUPPORTED (except for the running application's own
// signature, which gets the message and B_ALREADY_RUNNING).
#pragma once

#include <EntryRef.h>
#include <OS.h>
#include <SupportDefs.h>

class BMessage;

class BRoster {
public:
	BRoster();
	~BRoster();

	status_t Launch(const char* mimeSig, BMessage* initialMessage = nullptr,
		team_id* appTeam = nullptr) const;
	status_t Launch(const char* mimeSig, int argc, const char* const* args,
		team_id* appTeam = nullptr) const;
	status_t Launch(const entry_ref* ref, const BMessage* initialMessage = nullptr,
		team_id* appTeam = nullptr) const;
	status_t Launch(const entry_ref* ref, int argc, const char* const* args,
		team_id* appTeam = nullptr) const;

	// True for the running application's own signature.
	bool IsRunning(const char* mimeSig) const;
	team_id TeamFor(const char* mimeSig) const;
};

extern const BRoster* be_roster;
