// BApplication: Run keeps the caller for the display server, returns after
// the application quits, and leaves no looper behind; plus the invoker and
// the roster without a launcher.

#include "TestLoopers.h"

#include <testsupport/Eventually.h>

#include <AppDefs.h>
#include <AppPrivate.h>
#include <Application.h>
#include <Invoker.h>
#include <Roster.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

using apptest::FunctionLooper;
using apptest::Gate;

namespace {

constexpr const char* kSignature = "application/x-vnd.Hollisk-Test";


class TestApplication : public BApplication {
public:
	TestApplication() : BApplication(kSignature) {}

	std::function<void(TestApplication*)> readyToRun;
	std::function<bool()> quitRequested;
	std::function<void(BMessage*)> refsReceived;
	std::atomic<thread_id> readyThread{-1};

	void ReadyToRun() override
	{
		readyThread = find_thread(nullptr);
		if (readyToRun)
			readyToRun(this);
	}
	bool QuitRequested() override
	{
		return quitRequested ? quitRequested() : true;
	}
	void RefsReceived(BMessage* message) override
	{
		if (refsReceived)
			refsReceived(message);
	}
};


TEST(Application, RunReturnsAfterQuitFromAnotherThread)
{
	TestApplication app;
	Gate ready;
	app.readyToRun = [&](TestApplication*) { ready.Open(); };
	std::thread quitter([&] {
		ready.Wait();
		be_app->Quit();
	});
	thread_id thread = app.Run();
	quitter.join();
	EXPECT_GE(thread, 0);
	EXPECT_FALSE(be_app_messenger.IsValid());
}


TEST(Application, RunReturnsAfterQuitRequested)
{
	TestApplication app;
	app.readyToRun = [](TestApplication*) {
		EXPECT_EQ(be_app_messenger.SendMessage(B_QUIT_REQUESTED), B_OK);
	};
	app.Run();
	EXPECT_EQ(be_app, &app);
}


TEST(Application, ReadyToRunRunsOnTheApplicationThreadFirst)
{
	TestApplication app;
	std::atomic<bool> sawReadyFirst{false};
	app.refsReceived = [&](BMessage*) {
		sawReadyFirst = app.readyThread.load() >= 0;
		be_app->PostMessage(B_QUIT_REQUESTED);
	};
	// Posted before Run, still handled after ReadyToRun.
	ASSERT_EQ(app.PostMessage(B_REFS_RECEIVED), B_OK);
	thread_id thread = app.Run();
	EXPECT_TRUE(sawReadyFirst.load());
	EXPECT_EQ(app.readyThread.load(), thread);
	EXPECT_NE(app.readyThread.load(), find_thread(nullptr));
}


TEST(Application, SecondQuitRequestedIsHarmless)
{
	TestApplication app;
	std::atomic<int32> asked{0};
	app.quitRequested = [&] {
		asked++;
		return true;
	};
	app.readyToRun = [](TestApplication*) {
		be_app_messenger.SendMessage(B_QUIT_REQUESTED);
		be_app_messenger.SendMessage(B_QUIT_REQUESTED);
	};
	app.Run();
	EXPECT_EQ(asked.load(), 1);
	EXPECT_EQ(BMessenger(&app).SendMessage(B_QUIT_REQUESTED), B_BAD_PORT_ID);
	app.Quit();
}


TEST(Application, RefusedQuitKeepsTheApplicationRunning)
{
	TestApplication app;
	std::atomic<bool> agree{false};
	app.quitRequested = [&] { return agree.load(); };
	std::atomic<status_t> firstAnswer{B_ERROR};
	std::atomic<bool> firstResult{true};
	std::thread asker([&] {
		(void)testsupport::WaitUntil([&] { return app.readyThread.load() >= 0; });
		BMessage reply;
		firstAnswer = be_app_messenger.SendMessage(B_QUIT_REQUESTED, &reply);
		firstResult = reply.GetBool("result", true);
		agree = true;
		be_app_messenger.SendMessage(B_QUIT_REQUESTED);
	});
	app.Run();
	asker.join();
	EXPECT_EQ(firstAnswer.load(), B_OK);
	EXPECT_FALSE(firstResult.load());
}


TEST(Application, LoopersStillRunningAreEndedBeforeRunReturns)
{
	TestApplication app;
	std::atomic<bool> destroyed{false};
	app.readyToRun = [&](TestApplication* self) {
		auto* window = new FunctionLooper([](FunctionLooper*, BMessage*) {}, &destroyed,
			"window");
		window->Run();
		window->PostMessage('busy');
		self->PostMessage(B_QUIT_REQUESTED);
	};
	app.Run();
	EXPECT_TRUE(destroyed.load());
}


// Loopers keep talking to each other and to the application while it
// quits: Run returns with every looper gone and nothing touched after.
TEST(ApplicationStress, QuitWhileLoopersAreBusy)
{
	constexpr int kLoopers = 5;
	std::vector<std::atomic<bool>> destroyed(kLoopers);
	std::vector<BMessenger> chain(kLoopers);
	std::atomic<int64> traffic{0};
	std::atomic<bool> stop{false};
	std::thread outsider;
	{
		TestApplication app;
		BMessenger toApp = be_app_messenger;
		app.readyToRun = [&](TestApplication*) {
			// Each looper answers, then asks the next one synchronously.
			for (int i = kLoopers - 1; i >= 0; i--) {
				BMessenger next = i + 1 < kLoopers ? chain[size_t(i + 1)] : BMessenger();
				auto* looper = new FunctionLooper([&, next](FunctionLooper* self, BMessage* m) {
					traffic++;
					if (m->IsSourceWaiting())
						m->SendReply(B_REPLY);
					BMessage reply;
					next.SendMessage('ping', &reply);
					if (traffic.load() % 16 == 0)
						self->PostMessage('self');
					toApp.SendMessage('note');
				}, &destroyed[size_t(i)], "busy looper");
				chain[size_t(i)] = BMessenger(looper);
				looper->Run();
			}
			chain[0].SendMessage('go!!');
			// Started once the chain is complete; joined after Run.
			outsider = std::thread([&] {
				while (!stop.load()) {
					BMessage reply;
					chain[size_t(traffic.load() % kLoopers)].SendMessage('ping', &reply);
					if (traffic.load() > 2000)
						toApp.SendMessage(B_QUIT_REQUESTED);
				}
			});
		};
		app.Run();
		stop = true;
		outsider.join();
	}
	for (int i = 0; i < kLoopers; i++)
		EXPECT_TRUE(destroyed[size_t(i)].load()) << i;
	for (const BMessenger& messenger : chain)
		EXPECT_FALSE(messenger.IsValid());
}


// A looper that quit by itself may still be in its destructor when the
// application ends; Run must not return before that destructor is done.
TEST(Application, RunWaitsForLoopersStillInTheirDestructors)
{
	class SlowToDie : public BLooper {
	public:
		SlowToDie(std::atomic<bool>* entered, Gate* release, std::atomic<bool>* finished)
			: BLooper("slow to die"), fEntered(entered), fRelease(release), fFinished(finished)
		{
		}
		~SlowToDie() override
		{
			fEntered->store(true);
			fRelease->Wait();
			fFinished->store(true);
		}
		void MessageReceived(BMessage*) override { Quit(); }

	private:
		std::atomic<bool>* fEntered;
		Gate* fRelease;
		std::atomic<bool>* fFinished;
	};

	std::atomic<bool> entered{false}, finished{false};
	Gate release;
	std::thread releaser;
	{
		TestApplication app;
		BMessenger toApp = be_app_messenger;
		app.readyToRun = [&](TestApplication* self) {
			auto* looper = new SlowToDie(&entered, &release, &finished);
			looper->Run();
			looper->PostMessage('quit');
			ASSERT_EVENTUALLY(entered.load());
			// Let the destructor go only once the application's loop is over.
			releaser = std::thread([&, toApp] {
				(void)testsupport::WaitUntil([&] { return !toApp.IsValid(); });
				release.Open();
			});
			self->PostMessage(B_QUIT_REQUESTED);
		};
		app.Run();
		EXPECT_TRUE(finished.load());
		releaser.join();
	}
}


class TestMainLoop : public platform::MainThreadLoop {
public:
	void Run() override
	{
		ranOn = find_thread(nullptr);
		std::unique_lock<std::mutex> guard(fLock);
		fChanged.wait(guard, [this] { return fQuit; });
	}
	void Quit() override
	{
		otherLoopersGone = windowDestroyed != nullptr && windowDestroyed->load();
		std::lock_guard<std::mutex> guard(fLock);
		fQuit = true;
		fChanged.notify_all();
	}

	std::atomic<thread_id> ranOn{-1};
	std::atomic<bool>* windowDestroyed = nullptr;
	std::atomic<bool> otherLoopersGone{false};

private:
	std::mutex fLock;
	std::condition_variable fChanged;
	bool fQuit = false;
};


TEST(Application, MainThreadLoopRunsOnTheCallerUntilTheApplicationEnds)
{
	TestMainLoop loop;
	std::atomic<bool> destroyed{false};
	loop.windowDestroyed = &destroyed;
	platform::SetMainThreadLoop(&loop);
	{
		TestApplication app;
		app.readyToRun = [&](TestApplication* self) {
			auto* window = new FunctionLooper(nullptr, &destroyed, "window");
			window->Run();
			self->PostMessage(B_QUIT_REQUESTED);
		};
		app.Run();
	}
	platform::SetMainThreadLoop(nullptr);
	EXPECT_EQ(loop.ranOn.load(), find_thread(nullptr));
	EXPECT_TRUE(loop.otherLoopersGone.load());
}


TEST(Application, MessengerBySignatureReachesOnlyTheRunningApplication)
{
	{
		TestApplication app;
		status_t result = B_ERROR;
		BMessenger bySignature(kSignature, -1, &result);
		EXPECT_EQ(result, B_OK);
		EXPECT_TRUE(bySignature.IsValid());
		EXPECT_EQ(bySignature, be_app_messenger);
		BMessenger other("application/x-vnd.Someone-Else", -1, &result);
		EXPECT_EQ(result, B_BAD_TEAM_ID);
		EXPECT_FALSE(other.IsValid());
		EXPECT_TRUE(be_roster->IsRunning(kSignature));
		EXPECT_FALSE(be_roster->IsRunning("application/x-vnd.Someone-Else"));
	}
	EXPECT_EQ(be_app, nullptr);
	EXPECT_FALSE(be_app_messenger.IsValid());
	EXPECT_FALSE(BMessenger(kSignature).IsValid());
}


TEST(Application, ArgvReceivedGetsTheArguments)
{
	class ArgvApplication : public BApplication {
	public:
		ArgvApplication() : BApplication(kSignature) {}
		void ArgvReceived(int32 argc, char** argv) override
		{
			for (int32 i = 0; i < argc; i++)
				args.push_back(argv[i]);
			PostMessage(B_QUIT_REQUESTED);
		}
		std::vector<std::string> args;
	};
	ArgvApplication app;
	BMessage argv(B_ARGV_RECEIVED);
	argv.AddString("argv", "hollisk");
	argv.AddString("argv", "--some flag");
	ASSERT_EQ(app.PostMessage(&argv), B_OK);
	app.Run();
	EXPECT_EQ(app.args, (std::vector<std::string>{"hollisk", "--some flag"}));
}


TEST(Application, BadSignatureIsRefused)
{
	status_t error = B_OK;
	BApplication app("not a signature", &error);
	EXPECT_EQ(error, B_BAD_VALUE);
	EXPECT_EQ(app.InitCheck(), B_BAD_VALUE);
	EXPECT_EQ(be_app, nullptr);
	EXPECT_LT(app.Run(), 0);
}


TEST(Invoker, InvokeSendsACopyOfItsMessage)
{
	std::mutex lock;
	std::vector<BMessage> received;
	auto* looper = new FunctionLooper([&](FunctionLooper*, BMessage* message) {
		std::lock_guard<std::mutex> guard(lock);
		received.push_back(*message);
	});
	BMessenger messenger(looper);
	looper->Run();

	auto* message = new BMessage('invk');
	message->AddInt32("n", 1);
	BInvoker invoker(message, looper);
	EXPECT_EQ(invoker.Command(), uint32('invk'));
	EXPECT_EQ(invoker.Messenger(), messenger);
	ASSERT_EQ(invoker.Invoke(), B_OK);
	// The invoker keeps its message; what went out is a copy.
	invoker.Message()->ReplaceInt32("n", 2);
	ASSERT_EQ(invoker.Invoke(), B_OK);
	BMessage other('othr');
	ASSERT_EQ(invoker.Invoke(&other), B_OK);

	ASSERT_TRUE(testsupport::Eventually([&] {
		std::lock_guard<std::mutex> guard(lock);
		return received.size() == 3;
	}, "the three invocations"));
	EXPECT_EQ(received[0].GetInt32("n", 0), 1);
	EXPECT_EQ(received[1].GetInt32("n", 0), 2);
	EXPECT_EQ(received[2].what, uint32('othr'));

	invoker.SetMessage(new BMessage('new!'));
	EXPECT_EQ(invoker.Command(), uint32('new!'));
	invoker.SetMessage(nullptr);
	EXPECT_EQ(invoker.Invoke(), B_BAD_VALUE);
	ASSERT_TRUE(apptest::QuitThrough(messenger));
	EXPECT_EQ(BInvoker(new BMessage('gone'), messenger).Invoke(), B_BAD_PORT_ID);
}


TEST(Roster, LaunchWithoutALauncherIsUnsupported)
{
	platform::SetLauncher(nullptr);
	entry_ref ref(1, 2, "file");
	BMessage message(B_REFS_RECEIVED);
	EXPECT_EQ(be_roster->Launch("application/x-vnd.Be-TRAK", &message), B_UNSUPPORTED);
	EXPECT_EQ(be_roster->Launch(&ref), B_UNSUPPORTED);
	const char* args[] = {"one"};
	EXPECT_EQ(be_roster->Launch("application/x-vnd.Be-TRAK", 1, args), B_UNSUPPORTED);
}


class RecordingLauncher : public platform::Launcher {
public:
	status_t Launch(const char* signature, const BMessage* message, team_id* team) override
	{
		lastSignature = signature;
		lastWhat = message != nullptr ? message->what : 0;
		if (team != nullptr)
			*team = 77;
		return B_OK;
	}
	status_t Launch(const entry_ref* ref, const BMessage* message, team_id*) override
	{
		lastRef = *ref;
		lastWhat = message != nullptr ? message->what : 0;
		return B_LAUNCH_FAILED;
	}

	std::string lastSignature;
	entry_ref lastRef;
	uint32 lastWhat = 0;
};


TEST(Roster, LaunchGoesThroughTheRegisteredLauncher)
{
	RecordingLauncher launcher;
	platform::SetLauncher(&launcher);
	BMessage message(B_REFS_RECEIVED);
	team_id team = -1;
	EXPECT_EQ(be_roster->Launch("application/x-vnd.Be-TRAK", &message, &team), B_OK);
	EXPECT_EQ(launcher.lastSignature, "application/x-vnd.Be-TRAK");
	EXPECT_EQ(launcher.lastWhat, uint32(B_REFS_RECEIVED));
	EXPECT_EQ(team, 77);
	entry_ref ref(3, 4, "action");
	EXPECT_EQ(be_roster->Launch(&ref, &message), B_LAUNCH_FAILED);
	EXPECT_EQ(launcher.lastRef, ref);
	const char* args[] = {"x"};
	EXPECT_EQ(be_roster->Launch(&ref, 1, args), B_UNSUPPORTED);
	platform::SetLauncher(nullptr);
}

}	// namespace
