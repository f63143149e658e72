// Loopers when the process exits without BApplication::Run having returned:
// a looper still running is ended and its thread waited for, and a running
// application is first asked to quit, so that its own quit path runs.
// Each case exits a process of its own (a death test) and reads what the
// loopers said as they went.

#include "TestLoopers.h"

#include <AppDefs.h>
#include <AppPrivate.h>
#include <Application.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

using apptest::FunctionLooper;
using apptest::Gate;

namespace {

// Slow to go, so that only a wait lets it say it went.
class SlowLooper : public BLooper {
public:
	SlowLooper() : BLooper("slow looper") {}
	~SlowLooper() override
	{
		snooze(200000);
		fputs("looper destroyed\n", stderr);
	}
};


class SayingApplication : public BApplication {
public:
	SayingApplication() : BApplication("application/x-vnd.Hollisk-ExitTest") {}

	Gate ready;
	std::function<void()> readyToRun;

	void ReadyToRun() override
	{
		(new SlowLooper)->Run();
		ready.Open();
		if (readyToRun)
			readyToRun();
	}
	bool QuitRequested() override
	{
		fputs("application asked to quit\n", stderr);
		return true;
	}
};


// Keeps the main thread in BApplication::Run for good, as a display
// server's loop does while the process exits under it.
class EndlessMainLoop : public platform::MainThreadLoop {
public:
	void Run() override
	{
		std::unique_lock<std::mutex> guard(fLock);
		fChanged.wait(guard, [] { return false; });
	}
	void Quit() override {}

private:
	std::mutex fLock;
	std::condition_variable fChanged;
};

}	// namespace


TEST(ProcessExit, ALooperStillRunningIsEndedAndWaitedFor)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(
		{
			if ((new SlowLooper)->Run() < 0)
				exit(2);
			exit(0);
		},
		::testing::ExitedWithCode(0), "looper destroyed");
}


TEST(ProcessExit, ARunningApplicationQuitsThroughItsOwnPathFirst)
{
	// Something exits while the application runs (Qt does when its display
	// connection breaks): the application is asked to quit, and ends its
	// other loopers as always, before the process goes.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(
		{
			EndlessMainLoop loop;
			platform::SetMainThreadLoop(&loop);
			auto* application = new SayingApplication;
			std::thread exiter([application] {
				if (!application->ready.Wait())
					exit(2);
				exit(0);
			});
			application->Run();
		},
		::testing::ExitedWithCode(0), "application asked to quit\n(.|\n)*looper destroyed");
}


TEST(ProcessExit, ALooperThatExitsInItsHandlerHoldsNobodyUp)
{
	// The exiting looper cannot end, its thread being the one exiting; the
	// application's end must not wait to lock it, nor the process for it.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(
		{
			EndlessMainLoop loop;
			platform::SetMainThreadLoop(&loop);
			auto* application = new SayingApplication;
			application->readyToRun = [] {
				auto* exiting = new FunctionLooper([](FunctionLooper*, BMessage*) { exit(0); },
					nullptr, "exiting looper");
				if (exiting->Run() < 0 || exiting->PostMessage('exit') != B_OK)
					exit(2);
			};
			application->Run();
		},
		::testing::ExitedWithCode(0), "^application asked to quit\nlooper destroyed\n$");
}
