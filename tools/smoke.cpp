// smoke: checks that the platform's kits work together on this machine: an
// application with its looper, a second looper answering synchronously,
// messages flattened and restored, a background thread and a semaphore.
// Prints one line per check and exits non-zero on the first failure.

#include <AppDefs.h>
#include <Application.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <OS.h>
#include <String.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr uint32 kEcho = FourCC("echo");

// Doubling the value, rather than returning it unchanged, lets the caller tell a computed answer
// from its own request or from the default of 0.
class EchoLooper : public BLooper {
public:
	EchoLooper() : BLooper("smoke echo") {}

	void MessageReceived(BMessage* message) override
	{
		if (message->what != kEcho) {
			BLooper::MessageReceived(message);
			return;
		}
		BMessage reply(B_REPLY);
		reply.AddInt32("value", message->GetInt32("value", 0) * 2);
		message->SendReply(&reply);
	}
};


class SmokeApplication : public BApplication {
public:
	SmokeApplication() : BApplication("application/x-vnd.Morvane.Hollisk-smoke") {}

	int Failures() const { return fFailures; }

	// Runs every check in turn on the application's looper thread; the closing Quit() makes Run()
	// return in main, which only then reads the failure count.
	void ReadyToRun() override
	{
		Check("application looper runs ReadyToRun on its own thread",
			find_thread(nullptr) == Thread());
		CheckMessages();
		CheckLoopers();
		CheckThreads();
		Quit();
	}

private:
	// A failure is only counted, so the remaining checks still run.
	void Check(const char* what, bool passed)
	{
		printf("%s: %s\n", passed ? "ok  " : "FAIL", what);
		if (!passed)
			fFailures++;
	}

	void CheckMessages()
	{
		BMessage message('qw02');
		message.AddInt32("qclvCount", 7);
		message.AddString("name", "Saved \"Mail\" query");
		BMessage nested('qc03');
		nested.AddBool("initial", true);
		message.AddMessage("nested", &nested);

		ssize_t size = message.FlattenedSize();
		// A size of zero or less gives an empty buffer, and the test on the next line then skips
		// Flatten.
		std::vector<char> buffer(size_t(size > 0 ? size : 0));
		bool flattened = size > 0 && message.Flatten(buffer.data(), size) == B_OK;
		BMessage restored;
		bool unflattened = flattened && restored.Unflatten(buffer.data(), size) == B_OK;
		BMessage restoredNested;
		Check("messages flatten and unflatten",
			unflattened && restored.what == 'qw02' && restored.GetInt32("qclvCount", 0) == 7
				&& BString(restored.GetString("name", "")) == "Saved \"Mail\" query"
				&& restored.FindMessage("nested", &restoredNested) == B_OK
				&& restoredNested.GetBool("initial", false));
		// If flattening failed there is nothing to truncate, so this passes; the check above has
		// already counted that failure.
		Check("truncated flattened messages are refused",
			!flattened || restored.Unflatten(buffer.data(), size - 1) != B_OK);
	}

	void CheckLoopers()
	{
		EchoLooper* looper = new EchoLooper;	// deletes itself on Quit
		looper->Run();
		BMessenger messenger(looper);
		BMessage request(kEcho);
		request.AddInt32("value", 21);
		BMessage reply;
		// Blocks this thread for at most one second for delivery and one for the reply, both in
		// microseconds. The echo looper answers from its own thread, turning 21 into 42.
		status_t status = messenger.SendMessage(&request, &reply, 1000000, 1000000);
		Check("synchronous send to another looper is answered",
			status == B_OK && reply.GetInt32("value", 0) == 42);

		// Quit needs the looper locked and deletes it, so from here on only the messenger may be
		// used, not the pointer.
		if (looper->Lock())
			looper->Quit();
		Check("a messenger to a looper that quit is invalid", !messenger.IsValid());
		Check("sending to a looper that quit fails at once",
			messenger.SendMessage(kEcho) == B_BAD_PORT_ID);
	}

	void CheckThreads()
	{
		// Lives on this stack frame, so the worker must have ended before the method returns.
		struct Shared {
			sem_id done;
			int32 value = 0;
		} shared;
		// Starting at zero makes the acquire below wait until the worker has stored its value and
		// released.
		shared.done = create_sem(0, "smoke done");
		thread_id thread = spawn_thread(
			[](void* data) -> int32 {
				Shared* shared = static_cast<Shared*>(data);
				shared->value = 99;
				release_sem(shared->done);
				return 5;
			},
			"smoke worker", B_LOW_PRIORITY, &shared);
		resume_thread(thread);
		bool acquired = acquire_sem_etc(shared.done, 1, B_RELATIVE_TIMEOUT, 2000000) == B_OK;
		status_t exitValue = 0;
		// Collects the worker's return value of 5 and, even after a timed-out acquire, keeps the
		// semaphore and shared data alive until the worker is done.
		wait_for_thread(thread, &exitValue);
		Check("background thread runs and reports", acquired && shared.value == 99
			&& exitValue == 5);
		delete_sem(shared.done);
	}

	int fFailures = 0;
};

}	// namespace


int
main()
{
	// Quit does not delete a BApplication as it does other loopers, so it is owned here and can
	// still be asked for its failures after Run.
	auto application = std::make_unique<SmokeApplication>();
	application->Run();
	int failures = application->Failures();
	printf("%s\n", failures == 0 ? "The platform's kits work on this machine."
		: "Some checks failed.");
	return failures == 0 ? 0 : 1;
}
