// Starting programs: argument vectors reach them verbatim, nothing leaks
// into them, and every child is reaped without anyone waiting for it.

#include "ChildReaperPrivate.h"
#include "RecordedRuns.h"
#include "SpawnProgramPrivate.h"

#include <testsupport/Eventually.h>
#include <testsupport/TemporaryFolder.h>

#include <Errors.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using platform::ChildReaper;
using platform::SpawnProgram;

namespace {

constexpr bigtime_t kExitDeadline
	= std::chrono::duration_cast<std::chrono::microseconds>(testsupport::kPatience).count();

}	// namespace


TEST(SpawnProgram, HostileArgumentsArriveAsSingleArgumentsWithoutAShell)
{
	RecordedRuns runs;
	std::vector<std::string> arguments{RecordedRuns::Program(), "a; touch pwned",
		"$(touch pwned)", "`id`", "it's \"quoted\"", "  spaced  ", "", "*", "|&>"};
	pid_t pid = -1;
	ASSERT_EQ(SpawnProgram(arguments, std::string(), &pid), B_OK);

	std::vector<RecordedRun> recorded = runs.WaitFor(1);
	ASSERT_EQ(recorded.size(), 1u);
	EXPECT_EQ(recorded[0].arguments, arguments);
	// Started by us directly: no shell in between.
	EXPECT_EQ(recorded[0].parent, getpid());
	EXPECT_FALSE(std::filesystem::exists(runs.Folder() / "pwned"));
	EXPECT_FALSE(std::filesystem::exists("pwned"));
	EXPECT_TRUE(WaitUntilGone(pid));
}


TEST(SpawnProgram, ChildInheritsNoDescriptorsBeyondStandardOnes)
{
	RecordedRuns runs;
	// Deliberately without close-on-exec, like a careless library's.
	int leaky = open("/dev/null", O_RDONLY);
	ASSERT_GE(leaky, 0);
	pid_t pid = -1;
	ASSERT_EQ(SpawnProgram({RecordedRuns::Program()}, std::string(), &pid), B_OK);
	std::vector<RecordedRun> recorded = runs.WaitFor(1);
	close(leaky);
	ASSERT_EQ(recorded.size(), 1u);
	EXPECT_TRUE(recorded[0].inheritedDescriptors.empty());
}


TEST(SpawnProgram, WorkingDirectoryIsHonoured)
{
	RecordedRuns runs;
	testsupport::TemporaryFolder folder;
	pid_t pid = -1;
	ASSERT_EQ(SpawnProgram({RecordedRuns::Program()}, folder.Path(), &pid), B_OK);
	std::vector<RecordedRun> recorded = runs.WaitFor(1);
	ASSERT_EQ(recorded.size(), 1u);
	EXPECT_EQ(std::filesystem::path(recorded[0].workingDirectory),
		std::filesystem::canonical(folder.Path()));
}


TEST(SpawnProgram, IgnoredSignalsAreNotPassedOn)
{
	// A child that inherited SIG_IGN for SIGTERM would survive this kill.
	struct sigaction old;
	struct sigaction ignore = {};
	ignore.sa_handler = SIG_IGN;
	ASSERT_EQ(sigaction(SIGTERM, &ignore, &old), 0);
	pid_t pid = -1;
	status_t status = SpawnProgram({"sleep", "30"}, std::string(), &pid);
	sigaction(SIGTERM, &old, nullptr);
	ASSERT_EQ(status, B_OK);

	ASSERT_EQ(kill(pid, SIGTERM), 0);
	int waitStatus = 0;
	ASSERT_EQ(ChildReaper::Default().WaitForExit(pid, kExitDeadline, &waitStatus), B_OK);
	EXPECT_TRUE(WIFSIGNALED(waitStatus));
	EXPECT_EQ(WTERMSIG(waitStatus), SIGTERM);
}


TEST(SpawnProgram, FailuresComeBackAsClearStatuses)
{
	pid_t pid = 4242;
	EXPECT_EQ(SpawnProgram({}, std::string(), &pid), B_BAD_VALUE);
	EXPECT_EQ(SpawnProgram({""}, std::string(), &pid), B_BAD_VALUE);
	EXPECT_EQ(SpawnProgram({"/bin/echo", std::string("a\0b", 3)}, std::string(), &pid),
		B_BAD_VALUE);
	EXPECT_EQ(SpawnProgram({"/nonexistent/program"}, std::string(), &pid), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(SpawnProgram({"hollisk-no-such-program-anywhere"}, std::string(), &pid),
		B_ENTRY_NOT_FOUND);
	// A folder is not a program.
	EXPECT_EQ(SpawnProgram({"/tmp"}, std::string(), &pid), B_PERMISSION_DENIED);
	EXPECT_EQ(pid, 4242);
}


TEST(ChildReaper, ChildrenAreReapedWithoutTheCallerWaiting)
{
	std::vector<pid_t> pids;
	for (int i = 0; i < 8; i++) {
		pid_t pid = -1;
		ASSERT_EQ(SpawnProgram({"true"}, std::string(), &pid), B_OK);
		pids.push_back(pid);
	}
	for (pid_t pid : pids)
		EXPECT_TRUE(WaitUntilGone(pid)) << "zombie " << pid;

	int waitStatus = -1;
	ASSERT_EQ(ChildReaper::Default().WaitForExit(pids.back(), kExitDeadline, &waitStatus), B_OK);
	EXPECT_TRUE(WIFEXITED(waitStatus));
	EXPECT_EQ(WEXITSTATUS(waitStatus), 0);
}


TEST(ChildReaper, ExitStatusIsKeptPerChild)
{
	pid_t failing = -1;
	pid_t fine = -1;
	ASSERT_EQ(SpawnProgram({"false"}, std::string(), &failing), B_OK);
	ASSERT_EQ(SpawnProgram({"true"}, std::string(), &fine), B_OK);
	int failingStatus = -1;
	int fineStatus = -1;
	ASSERT_EQ(ChildReaper::Default().WaitForExit(failing, kExitDeadline, &failingStatus), B_OK);
	ASSERT_EQ(ChildReaper::Default().WaitForExit(fine, kExitDeadline, &fineStatus), B_OK);
	EXPECT_NE(WEXITSTATUS(failingStatus), 0);
	EXPECT_EQ(WEXITSTATUS(fineStatus), 0);
}


TEST(ChildReaper, OtherChildrenOfTheProcessAreLeftToTheirOwner)
{
	// Started behind the platform's back: its exit status must still be there
	// for our own waitpid after the reaper dealt with its own children.
	pid_t foreign = -1;
	char* foreignArgs[] = {const_cast<char*>("false"), nullptr};
	ASSERT_EQ(posix_spawnp(&foreign, "false", nullptr, nullptr, foreignArgs, environ), 0);

	pid_t ours = -1;
	ASSERT_EQ(SpawnProgram({"true"}, std::string(), &ours), B_OK);
	ASSERT_EQ(ChildReaper::Default().WaitForExit(ours, kExitDeadline, nullptr), B_OK);

	int waitStatus = 0;
	ASSERT_EQ(waitpid(foreign, &waitStatus, 0), foreign);
	EXPECT_TRUE(WIFEXITED(waitStatus));
	EXPECT_EQ(WEXITSTATUS(waitStatus), 1);
}


TEST(ChildReaper, ChildrenStartedFromManyThreadsAreAllReaped)
{
	constexpr int kThreads = 6;
	constexpr int kEach = 5;
	std::vector<std::vector<pid_t>> started(kThreads);
	std::vector<std::thread> threads;
	for (int t = 0; t < kThreads; t++) {
		threads.emplace_back([&started, t] {
			for (int i = 0; i < kEach; i++) {
				pid_t pid = -1;
				if (SpawnProgram({"true"}, std::string(), &pid) == B_OK)
					started[t].push_back(pid);
			}
		});
	}
	for (std::thread& thread : threads)
		thread.join();
	for (const std::vector<pid_t>& pids : started) {
		ASSERT_EQ(pids.size(), size_t(kEach));
		for (pid_t pid : pids)
			EXPECT_EQ(ChildReaper::Default().WaitForExit(pid, kExitDeadline, nullptr), B_OK);
	}
}


TEST(ChildReaper, IgnoredSigchldDoesNotWedgeTheReaper)
{
	// With SIGCHLD ignored the kernel reaps by itself and waitpid finds
	// nothing: the child must still count as gone, and later ones too.
	struct sigaction old;
	struct sigaction ignore = {};
	ignore.sa_handler = SIG_IGN;
	ASSERT_EQ(sigaction(SIGCHLD, &ignore, &old), 0);
	pid_t pid = -1;
	status_t spawned = SpawnProgram({"true"}, std::string(), &pid);
	status_t waited = spawned == B_OK
		? ChildReaper::Default().WaitForExit(pid, kExitDeadline, nullptr) : spawned;
	sigaction(SIGCHLD, &old, nullptr);
	ASSERT_EQ(spawned, B_OK);
	EXPECT_EQ(waited, B_OK);

	ASSERT_EQ(SpawnProgram({"true"}, std::string(), &pid), B_OK);
	EXPECT_EQ(ChildReaper::Default().WaitForExit(pid, kExitDeadline, nullptr), B_OK);
}


TEST(ChildReaper, UnknownPidIsRefusedNotWaitedFor)
{
	EXPECT_EQ(ChildReaper::Default().WaitForExit(getpid(), kExitDeadline, nullptr), B_BAD_VALUE);
}


TEST(ChildReaper, RunningChildTimesOut)
{
	pid_t pid = -1;
	ASSERT_EQ(SpawnProgram({"sleep", "30"}, std::string(), &pid), B_OK);
	EXPECT_EQ(ChildReaper::Default().WaitForExit(pid, 1000, nullptr), B_TIMED_OUT);
	kill(pid, SIGKILL);
	EXPECT_EQ(ChildReaper::Default().WaitForExit(pid, kExitDeadline, nullptr), B_OK);
}
