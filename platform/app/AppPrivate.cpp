// The registration points of the main-thread loop and the launcher.

#include "AppPrivate.h"

#include <atomic>

namespace platform {

namespace {

std::atomic<MainThreadLoop*> gMainThreadLoop{nullptr};
std::atomic<Launcher*> gLauncher{nullptr};

}	// namespace


MainThreadLoop::~MainThreadLoop() = default;


void
SetMainThreadLoop(MainThreadLoop* loop)
{
	gMainThreadLoop.store(loop);
}


MainThreadLoop*
GetMainThreadLoop()
{
	return gMainThreadLoop.load();
}


Launcher::~Launcher() = default;


status_t
Launcher::Launch(const char* signature, int argc, const char* const* args, team_id* team)
{
	(void)signature;
	(void)argc;
	(void)args;
	(void)team;
	return B_UNSUPPORTED;
}


status_t
Launcher::Launch(const entry_ref* ref, int argc, const char* const* args, team_id* team)
{
	(void)ref;
	(void)argc;
	(void)args;
	(void)team;
	return B_UNSUPPORTED;
}


void
SetLauncher(Launcher* launcher)
{
	gLauncher.store(launcher);
}


Launcher*
GetLauncher()
{
	return gLauncher.load();
}

}	// namespace platform
