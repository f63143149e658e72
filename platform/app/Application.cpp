// BApplication: the application looper and the process's way out.

#include "AppPrivate.h"
#include "LooperPrivate.h"

#include <AppDefs.h>
#include <Application.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <strings.h>
#include <vector>

BApplication* be_app = nullptr;
BMessenger be_app_messenger;

namespace {

// The application's token, read by any thread that sends without a reply
// target; be_app_messenger itself is only for the application's user.
std::atomic<int64> gApplicationToken{0};


// Whether an application's loop runs, from Run until ApplicationLoopEnded is
// done, so that the process's exit can wait for its end.
struct ApplicationLoop {
	std::mutex lock;
	std::condition_variable changed;
	bool running = false;
};


ApplicationLoop&
TheApplicationLoop()
{
	// Never destroyed: the process's exit waits on it.
	static ApplicationLoop* loop = new ApplicationLoop;
	return *loop;
}


void
SetApplicationRunning(bool running)
{
	ApplicationLoop& loop = TheApplicationLoop();
	std::lock_guard<std::mutex> guard(loop.lock);
	loop.running = running;
	loop.changed.notify_all();
}

}	// namespace


namespace platform {

BMessenger
ApplicationMessenger()
{
	BMessenger messenger;
	int64 token = gApplicationToken.load();
	if (token != 0)
		BMessengerAccess().Set(messenger, token, 0);
	return messenger;
}


void
ApplicationLoopEnded()
{
	// Every other looper goes before the display server's loop does, so a
	// window that quits can still talk to it.
	for (;;) {
		std::vector<std::shared_ptr<LooperState>> running
			= Registry::Default().RunningLoopers();
		if (running.empty())
			break;
		for (const std::shared_ptr<LooperState>& state : running) {
			// Fails when the looper is quitting by itself meanwhile.
			if (state->Lock(B_INFINITE_TIMEOUT) == B_OK)
				state->looper->Quit();
		}
	}
	// Loopers that quit by themselves may still be in their destructors.
	if (!Registry::Default().JoinEnding(10000000))
		fprintf(stderr, "BApplication: a looper thread did not end within 10 s\n");
	SetApplicationRunning(false);
	if (MainThreadLoop* loop = GetMainThreadLoop())
		loop->Quit();
}


bool
WaitForApplicationEnd(bigtime_t timeout)
{
	ApplicationLoop& loop = TheApplicationLoop();
	std::unique_lock<std::mutex> guard(loop.lock);
	return loop.changed.wait_for(guard, std::chrono::microseconds(timeout),
		[&] { return !loop.running; });
}

}	// namespace platform


BApplication::BApplication(const char* signature)
	:
	BLooper(signature)
{
	Init(signature, nullptr);
}


BApplication::BApplication(const char* signature, status_t* error)
	:
	BLooper(signature)
{
	Init(signature, error);
}


void
BApplication::Init(const char* signature, status_t* error)
{
	fIsApplication = true;
	if (signature == nullptr || strncasecmp(signature, "application/", 12) != 0
		|| signature[12] == '\0')
		fInitStatus = B_BAD_VALUE;
	else if (be_app != nullptr)
		fInitStatus = B_ALREADY_RUNNING;
	else
		fInitStatus = B_OK;

	if (fInitStatus == B_OK) {
		fSignature = signature;
		be_app = this;
		gApplicationToken.store(BHandlerAccess::Token(this));
		be_app_messenger = platform::ApplicationMessenger();
	} else if (error == nullptr) {
		fprintf(stderr, "BApplication: cannot start \"%s\": %s\n",
			signature != nullptr ? signature : "(null)", strerror(fInitStatus));
	}
	if (error != nullptr)
		*error = fInitStatus;
}


BApplication::~BApplication()
{
	if (be_app == this) {
		gApplicationToken.store(0);
		be_app_messenger = BMessenger();
		be_app = nullptr;
	}
}


thread_id
BApplication::Run()
{
	if (fInitStatus != B_OK)
		return fInitStatus;
	if (fState->Thread() >= 0)
		return BLooper::Run();	// refused, saying why
	// ReadyToRun comes before whatever was posted earlier.
	(void)fState->PushFront(std::make_unique<BMessage>(B_READY_TO_RUN));
	SetApplicationRunning(true);
	thread_id thread = BLooper::Run();
	if (thread < 0) {
		SetApplicationRunning(false);
		return thread;
	}
	if (platform::MainThreadLoop* loop = platform::GetMainThreadLoop())
		loop->Run();
	status_t exitValue;
	(void)wait_for_thread(thread, &exitValue);
	return thread;
}


void
BApplication::Quit()
{
	// From any thread: the loop ends after its current message and Run
	// returns; the object stays for whoever made it to delete.
	fState->MarkQuitting();
	fState->RequestQuit();
}


bool
BApplication::QuitRequested()
{
	return true;
}


void
BApplication::ReadyToRun()
{
}


void
BApplication::ArgvReceived(int32 argc, char** argv)
{
	(void)argc;
	(void)argv;
}


void
BApplication::RefsReceived(BMessage* message)
{
	(void)message;
}


void
BApplication::AboutRequested()
{
}


void
BApplication::Pulse()
{
}


void
BApplication::MessageReceived(BMessage* message)
{
	BLooper::MessageReceived(message);
}


void
BApplication::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (handler != this) {
		BLooper::DispatchMessage(message, handler);
		return;
	}
	switch (message->what) {
		case B_READY_TO_RUN:
			if (!fReadyToRunCalled) {
				fReadyToRunCalled = true;
				ReadyToRun();
			}
			return;
		case B_REFS_RECEIVED:
			RefsReceived(message);
			return;
		case B_ARGV_RECEIVED:
		{
			std::vector<char*> argv;
			const char* arg;
			for (int32 i = 0; message->FindString("argv", i, &arg) == B_OK; i++)
				argv.push_back(const_cast<char*>(arg));
			argv.push_back(nullptr);
			ArgvReceived(int32(argv.size() - 1), argv.data());
			return;
		}
		case B_ABOUT_REQUESTED:
			AboutRequested();
			return;
		case B_PULSE:
			Pulse();
			return;
		default:
			BLooper::DispatchMessage(message, handler);
	}
}
