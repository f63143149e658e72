// BRoster: launching through the registered launcher.

#include "AppPrivate.h"

#include <Application.h>
#include <Message.h>
#include <Roster.h>

#include <strings.h>
#include <unistd.h>

namespace {

const BRoster kRoster;


bool
IsOwnSignature(const char* signature)
{
	return signature != nullptr && be_app != nullptr && be_app_messenger.IsValid()
		&& strcasecmp(signature, be_app->Signature()) == 0;
}

}	// namespace

const BRoster* be_roster = &kRoster;


BRoster::BRoster() = default;


BRoster::~BRoster() = default;


status_t
BRoster::Launch(const char* mimeSig, BMessage* initialMessage, team_id* appTeam) const
{
	if (mimeSig == nullptr)
		return B_BAD_VALUE;
	if (IsOwnSignature(mimeSig)) {
		// One application per process: the running one gets the message.
		if (initialMessage != nullptr)
			(void)BMessenger(be_app).SendMessage(initialMessage);
		if (appTeam != nullptr)
			*appTeam = team_id(getpid());
		return B_ALREADY_RUNNING;
	}
	platform::Launcher* launcher = platform::GetLauncher();
	if (launcher == nullptr)
		return B_UNSUPPORTED;
	return launcher->Launch(mimeSig, initialMessage, appTeam);
}


status_t
BRoster::Launch(const char* mimeSig, int argc, const char* const* args,
	team_id* appTeam) const
{
	if (mimeSig == nullptr || argc < 0 || (argc > 0 && args == nullptr))
		return B_BAD_VALUE;
	platform::Launcher* launcher = platform::GetLauncher();
	if (launcher == nullptr)
		return B_UNSUPPORTED;
	return launcher->Launch(mimeSig, argc, args, appTeam);
}


status_t
BRoster::Launch(const entry_ref* ref, const BMessage* initialMessage,
	team_id* appTeam) const
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	platform::Launcher* launcher = platform::GetLauncher();
	if (launcher == nullptr)
		return B_UNSUPPORTED;
	return launcher->Launch(ref, initialMessage, appTeam);
}


status_t
BRoster::Launch(const entry_ref* ref, int argc, const char* const* args,
	team_id* appTeam) const
{
	if (ref == nullptr || argc < 0 || (argc > 0 && args == nullptr))
		return B_BAD_VALUE;
	platform::Launcher* launcher = platform::GetLauncher();
	if (launcher == nullptr)
		return B_UNSUPPORTED;
	return launcher->Launch(ref, argc, args, appTeam);
}


bool
BRoster::IsRunning(const char* mimeSig) const
{
	return IsOwnSignature(mimeSig);
}


team_id
BRoster::TeamFor(const char* mimeSig) const
{
	return IsOwnSignature(mimeSig) ? team_id(getpid()) : B_BAD_TEAM_ID;
}
