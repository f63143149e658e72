// How a program of the platform ends, seen from outside: each case runs the
// ending demo in a process of its own and reads its exit status and what it
// printed. However it ends (main returning while loopers still end, a
// display that never answers, its window destroyed by another client, the
// X server dying under it) it ends cleanly: no crash, no sanitizer report,
// its own quit path run where there is one.
#include "UnansweredDisplay.h"
#include "XvfbServer.h"

#include <ChildProcess.h>
#include <OS.h>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

using browser_e2e::ChildProcess;
using browser_e2e::Printed;
using browser_e2e::RunProgram;
using display_test::OnDisplay;
using display_test::UnansweredDisplay;
using display_test::XvfbServer;

namespace display_test {

// For the cases' names in ctest's list.
void
PrintTo(UnansweredDisplay::Kind kind, std::ostream* out)
{
	*out << (kind == UnansweredDisplay::Kind::kNothingListens ? "nothing listens"
		: "the server hangs up");
}

}	// namespace display_test


namespace {

constexpr bigtime_t kTimeout = 60000000;
// The crash this guards against came every time with the demo; a few
// dozen runs make a rarer one show too.
constexpr int kRuns = 20;
constexpr char kWindowTitle[] = "Hollisk ending test";


bool
Has(const std::string& output, const char* line)
{
	return output.find(line) != std::string::npos;
}


// What a sanitized build of the demo prints when it finds a fault.
bool
HasSanitizerReport(const std::string& output)
{
	return Has(output, "Sanitizer") || Has(output, "runtime error:");
}


class LooperAtExit : public testing::TestWithParam<const char*> {};


TEST_P(LooperAtExit, ItsThreadEndsBeforeTheStaticsGoEveryTime)
{
	for (int run = 0; run < kRuns; run++) {
		std::string output;
		int status = RunProgram({HOLLISK_ENDING_DEMO, GetParam()}, &output, kTimeout);
		ASSERT_EQ(status, 0) << "run " << run << ":\n" << output;
		ASSERT_FALSE(Has(output, "QThreadStorage")) << "run " << run << ":\n" << output;
		ASSERT_FALSE(HasSanitizerReport(output)) << "run " << run << ":\n" << output;
		// The looper's end, slow on purpose, comes after main returned:
		// only the process's exit waited for it.
		size_t returned = output.find("main returns");
		size_t ended = output.find("looper ended");
		ASSERT_NE(ended, std::string::npos) << "the looper's end was cut off in run " << run
			<< ":\n" << output;
		ASSERT_LT(returned, ended) << output;
	}
}


INSTANTIATE_TEST_SUITE_P(ProcessEnd, LooperAtExit,
	testing::Values("ending-looper", "running-looper"),
	[](const testing::TestParamInfo<const char*>& info) {
		return std::string(info.param)[0] == 'e' ? "QuitItself" : "StillRunning";
	});


class UnreachableDisplay : public testing::TestWithParam<UnansweredDisplay::Kind> {};


TEST_P(UnreachableDisplay, IsReportedClearlyWithStatusOne)
{
	UnansweredDisplay display(GetParam());
	if (display.Display().empty())
		GTEST_SKIP() << display.Why();
	std::string output;
	int status = RunProgram(OnDisplay(display.Display(), {HOLLISK_ENDING_DEMO, "window"}),
		&output, kTimeout);
	EXPECT_EQ(status, 1) << output;
	EXPECT_TRUE(Has(output, "needs a graphical display")) << output;
	EXPECT_TRUE(Has(output, "QT_QPA_PLATFORM=offscreen")) << output;
	EXPECT_FALSE(Has(output, "shown")) << output;
}


INSTANTIATE_TEST_SUITE_P(ProcessEnd, UnreachableDisplay,
	testing::Values(UnansweredDisplay::Kind::kNothingListens,
		UnansweredDisplay::Kind::kHangsUp),
	[](const testing::TestParamInfo<UnansweredDisplay::Kind>& info) {
		return info.param == UnansweredDisplay::Kind::kNothingListens
			? "NothingListens" : "ServerHangsUp";
	});


// The demo's window on an X server of the test's own.
class WindowOnXvfb : public testing::Test {
protected:
	void SetUp() override
	{
#if defined(__SANITIZE_THREAD__)
		// The demo's window threads hand their work to the display server
		// through Qt's queues, and Qt's X reader thread hands it the
		// server's events, all behind Qt's own locks, which ThreadSanitizer
		// cannot see (Qt is not built with it): every handing over would be
		// reported. The normal and AddressSanitizer runs cover these cases.
		GTEST_SKIP() << "runs in the normal and AddressSanitizer builds, not under "
			"ThreadSanitizer";
#endif
		fServer = std::make_unique<XvfbServer>();
		if (!fServer->Started())
			GTEST_SKIP() << fServer->Why();
		if (!display_test::FindProgram("xdotool"))
			GTEST_SKIP() << "needs xdotool (package xdotool)";
		fOutput = memfd_create("demo-output", MFD_CLOEXEC);
		ASSERT_GE(fOutput, 0);
		fDemo = std::make_unique<ChildProcess>(
			OnDisplay(fServer->Display(), {HOLLISK_ENDING_DEMO, "window"}), fOutput);
		ASSERT_TRUE(fDemo->Started());
		std::string found;
		ASSERT_EQ(RunProgram(OnDisplay(fServer->Display(),
			{"xdotool", "search", "--sync", "--name", kWindowTitle}), &found, kTimeout), 0)
			<< found << "\nthe demo printed:\n" << Printed(fOutput);
		fWindowId = found.substr(0, found.find('\n'));
		ASSERT_FALSE(fWindowId.empty());
	}

	void TearDown() override
	{
		fDemo.reset();
		if (fOutput >= 0)
			close(fOutput);
	}

	std::unique_ptr<XvfbServer> fServer;
	int fOutput = -1;
	std::unique_ptr<ChildProcess> fDemo;
	std::string fWindowId;
};


TEST_F(WindowOnXvfb, DestroyedByAnotherClientItEndsTheProgramAsACloseDoes)
{
	ASSERT_EQ(RunProgram(OnDisplay(fServer->Display(), {"xdotool", "windowclose", fWindowId})),
		0);
	int status = fDemo->Wait(kTimeout);
	const std::string output = Printed(fOutput);
	EXPECT_EQ(status, 0) << output;
	EXPECT_TRUE(Has(output, "window asked to quit")) << output;
	EXPECT_TRUE(Has(output, "window destroyed")) << output;
	EXPECT_TRUE(Has(output, "run returned")) << output;
	EXPECT_FALSE(HasSanitizerReport(output)) << output;
}


TEST_F(WindowOnXvfb, TheServerDyingUnderItEndsTheProgramThroughItsQuitPath)
{
	fServer->Kill();
	int status = fDemo->Wait(kTimeout);
	const std::string output = Printed(fOutput);
	// Qt ends a process whose display connection broke with status 1.
	EXPECT_EQ(status, 1) << output;
	EXPECT_TRUE(Has(output, "application asked to quit")) << output;
	EXPECT_TRUE(Has(output, "window destroyed")) << output;
	EXPECT_FALSE(HasSanitizerReport(output)) << output;
}

}	// namespace

