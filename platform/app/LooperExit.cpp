// The loopers' part of the process's exit. A program may end while loopers
// still run: main returns without BApplication::Run, or something calls
// exit() while the application runs (Qt does when its display connection
// breaks). Every looper then ends, and its thread is waited for, before any
// static object goes, so that no thread tears down what Qt or the program
// keeps in statics while they are being destroyed.

#include "LooperPrivate.h"

#include <AppDefs.h>
#include <Message.h>
#include <ThreadExit.h>

#include <algorithm>

namespace platform {

namespace {

// The application's own quit path may store what the user left (a window's
// state, written as it is destroyed): it gets longer than the rest.
constexpr bigtime_t kApplicationQuitWait = 5000000;
// For all the other loopers' locks together.
constexpr bigtime_t kLooperLockWait = 1000000;


// Asks the application to quit as the user's last close would, and waits
// for its loop to end with everything it ends: its windows among them.
void
QuitApplication(thread_id caller)
{
	std::shared_ptr<LooperState> application
		= Registry::Default().LooperFor(BMessengerAccess().LooperToken(ApplicationMessenger()));
	if (application == nullptr || application->IsQuitting())
		return;
	const thread_id thread = application->Thread();
	if (thread < 0 || thread == caller)
		return;
	JoinAtExit(thread);
	const bigtime_t deadline = system_time() + kApplicationQuitWait;
	BMessage request(B_QUIT_REQUESTED);
	BMessage reply;
	status_t status = ApplicationMessenger().SendMessage(&request, &reply,
		kApplicationQuitWait, kApplicationQuitWait);
	if (status != B_OK || !reply.GetBool("result", false))
		return;		// refused or not answered: it is ended like any looper
	(void)WaitForApplicationEnd(deadline - system_time());
}


// Ends a looper the way Quit from another thread does, without waiting:
// the kernel's exit step waits for its thread, a bounded while.
void
EndLooper(const std::shared_ptr<LooperState>& state, bigtime_t deadline)
{
	if (state->Lock(std::max(bigtime_t(0), deadline - system_time())) != B_OK)
		return;		// quitting by itself meanwhile, or busy for good
	state->MarkQuitting();
	state->RequestQuit();
	state->UnlockAll();
}

}	// namespace


void
EndLoopersAtExit()
{
	const thread_id caller = find_thread(nullptr);
	// A looper whose handler called exit cannot end, its thread being the
	// one exiting; quitting, it makes whoever would lock it give up at once
	// rather than wait for good.
	if (std::shared_ptr<LooperState> own = Registry::Default().LooperForThread(caller))
		own->MarkQuitting();
	QuitApplication(caller);
	const bigtime_t deadline = system_time() + kLooperLockWait;
	for (const std::shared_ptr<LooperState>& state : Registry::Default().RunningLoopers()) {
		if (state->Thread() != caller)
			EndLooper(state, deadline);
	}
	// Loopers that quit by themselves said so when they began to end; the
	// rest are waited for too.
	for (thread_id thread : Registry::Default().LooperThreads()) {
		if (thread != caller)
			JoinAtExit(thread);
	}
}

}	// namespace platform
