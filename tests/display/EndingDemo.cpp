// A program the process-end tests run, a fresh process each time, to see
// it end cleanly whatever ends it. It says what happened on its standard
// output, a line at a time. Its first argument picks the case:
//
//   ending-looper    a looper measures text on its thread, quits itself and
//                    is slow to finish, while main returns at once
//   running-looper   the same looper, still running when main returns
//   window           the display server shows a window that draws text;
//                    closing it, by whatever means, ends the program
#include <Application.h>
#include <DisplayServer.h>
#include <Font.h>
#include <GuiApplication.h>
#include <Looper.h>
#include <Message.h>
#include <OS.h>
#include <View.h>
#include <Window.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef HOLLISK_SANITIZED
// The host's font and bus libraries keep caches they never free.
extern "C" const char*
__lsan_default_suppressions()
{
	return "leak:libfontconfig.so\nleak:libharfbuzz.so\nleak:libfreetype.so\nleak:libdbus-1.so\n";
}
#endif

namespace {

constexpr uint32 kMeasure = 'mesr';
constexpr bigtime_t kSlowEnd = 200000;


void
Say(const char* line)
{
	printf("%s\n", line);
	fflush(stdout);
}


// Measures text on its own thread, and again, slowly, as it is destroyed:
// the thread's font caches then go while the process exits.
class MeasuringLooper : public BLooper {
public:
	MeasuringLooper(bool quitItself, std::atomic<bool>* measured)
		:
		BLooper("measuring looper"),
		fQuitItself(quitItself),
		fMeasured(measured)
	{
	}

	~MeasuringLooper() override
	{
		snooze(kSlowEnd);
		(void)be_bold_font->StringWidth("Measured again as the looper goes");
		Say("looper ended");
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what != kMeasure) {
			BLooper::MessageReceived(message);
			return;
		}
		(void)be_plain_font->StringWidth("Measured on the looper's thread");
		if (fQuitItself)
			Quit();
		fMeasured->store(true);
	}

private:
	bool fQuitItself;
	std::atomic<bool>* fMeasured;
};


int
RunLooper(bool quitItself)
{
	setenv("QT_QPA_PLATFORM", "offscreen", 1);
	if (platform::EnsureGuiApplication() != B_OK)
		return 2;
	std::atomic<bool> measured{false};
	auto* looper = new MeasuringLooper(quitItself, &measured);
	if (looper->Run() < 0 || looper->PostMessage(kMeasure) != B_OK)
		return 2;
	while (!measured.load())
		snooze(1000);
	Say("main returns");
	return 0;
}


class TextView : public BView {
public:
	explicit TextView(BRect frame)
		:
		BView(frame, "text", B_FOLLOW_ALL_SIDES, B_WILL_DRAW)
	{
	}

	void Draw(BRect) override
	{
		SetHighColor(0, 0, 0);
		DrawString("Drawn on the window's thread", BPoint(10, 30));
	}
};


class DemoWindow : public BWindow {
public:
	DemoWindow()
		:
		BWindow(BRect(40, 40, 279, 139), "Hollisk ending test", B_TITLED_WINDOW,
			B_QUIT_ON_WINDOW_CLOSE)
	{
		AddChild(new TextView(Bounds()));
	}

	~DemoWindow() override { Say("window destroyed"); }

	bool QuitRequested() override
	{
		Say("window asked to quit");
		return true;
	}
};


class DemoApplication : public BApplication {
public:
	DemoApplication()
		:
		BApplication("application/x-vnd.Hollisk-EndingDemo")
	{
	}

	void ReadyToRun() override
	{
		(new DemoWindow)->Show();
		Say("shown");
	}

	bool QuitRequested() override
	{
		Say("application asked to quit");
		return true;
	}
};


int
RunWindow()
{
	platform::UseDisplayServer();
	// Never deleted, as in the real program: the platform's threads may
	// still refer to it while the process winds down.
	auto* application = new DemoApplication;
	application->Run();
	Say("run returned");
	return 0;
}

}	// namespace


int
main(int argc, char** argv)
{
	const char* mode = argc > 1 ? argv[1] : "";
	if (strcmp(mode, "ending-looper") == 0)
		return RunLooper(true);
	if (strcmp(mode, "running-looper") == 0)
		return RunLooper(false);
	if (strcmp(mode, "window") == 0)
		return RunWindow();
	fprintf(stderr, "usage: %s ending-looper | running-looper | window\n", argv[0]);
	return 2;
}
