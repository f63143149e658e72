#include <testsupport/Eventually.h>

#include <OS.h>
#include <ThreadExit.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

int32
ReturnArgument(void* data)
{
	return int32(reinterpret_cast<intptr_t>(data));
}


int32
SetFlag(void* data)
{
	static_cast<std::atomic<bool>*>(data)->store(true);
	return 0;
}

}	// namespace


TEST(Threads, SpawnedThreadStaysSuspendedUntilResumed)
{
	std::atomic<bool> ran(false);
	thread_id thread = spawn_thread(SetFlag, "suspended", B_NORMAL_PRIORITY, &ran);
	ASSERT_GT(thread, 0);
	snooze(20000);
	EXPECT_FALSE(ran.load());

	thread_info info;
	ASSERT_EQ(get_thread_info(thread, &info), B_OK);
	EXPECT_EQ(info.state, B_THREAD_SUSPENDED);

	EXPECT_EQ(resume_thread(thread), B_OK);
	EXPECT_EVENTUALLY(ran.load());
	status_t exitValue = -1;
	EXPECT_EQ(wait_for_thread(thread, &exitValue), B_OK);
	EXPECT_EQ(exitValue, 0);
}


TEST(Threads, WaitResumesASuspendedThreadAndCollectsItsExitValue)
{
	thread_id thread = spawn_thread(ReturnArgument, "exit value", B_LOW_PRIORITY,
		reinterpret_cast<void*>(intptr_t(1234)));
	ASSERT_GT(thread, 0);
	status_t exitValue = 0;
	EXPECT_EQ(wait_for_thread(thread, &exitValue), B_OK);
	EXPECT_EQ(exitValue, 1234);
	// Collected once; afterwards the id is gone.
	EXPECT_EQ(wait_for_thread(thread, &exitValue), B_BAD_THREAD_ID);
	EXPECT_EQ(resume_thread(thread), B_BAD_THREAD_ID);
}


TEST(Threads, ExitValueOfAThreadThatEndedBeforeTheWaitIsKept)
{
	thread_id thread = spawn_thread(ReturnArgument, "fast", B_NORMAL_PRIORITY,
		reinterpret_cast<void*>(intptr_t(-7)));
	ASSERT_EQ(resume_thread(thread), B_OK);
	snooze(50000);
	status_t exitValue = 0;
	EXPECT_EQ(wait_for_thread(thread, &exitValue), B_OK);
	EXPECT_EQ(exitValue, -7);
}


TEST(Threads, InfoKeepsTheFullNameBeyondWhatTheHostStores)
{
	const char* name = "Saved Mail Query Background Adder";
	std::atomic<bool> ran(false);
	thread_id thread = spawn_thread(SetFlag, name, B_LOW_PRIORITY, &ran);
	thread_info info;
	ASSERT_EQ(get_thread_info(thread, &info), B_OK);
	EXPECT_EQ(std::string(info.name), std::string(name).substr(0, B_OS_NAME_LENGTH - 1));
	EXPECT_EQ(info.priority, B_LOW_PRIORITY);
	EXPECT_EQ(find_thread(name), thread);
	EXPECT_EQ(rename_thread(thread, "renamed"), B_OK);
	EXPECT_EQ(find_thread("renamed"), thread);
	EXPECT_EQ(find_thread(name), B_NAME_NOT_FOUND);
	EXPECT_EQ(set_thread_priority(thread, B_NORMAL_PRIORITY), B_LOW_PRIORITY);
	EXPECT_EQ(wait_for_thread(thread, nullptr), B_OK);
}


TEST(Threads, FindThreadNullIsStablePerThreadAndDistinctAcrossThreads)
{
	thread_id self = find_thread(nullptr);
	EXPECT_GT(self, 0);
	EXPECT_EQ(find_thread(nullptr), self);
	EXPECT_EQ(wait_for_thread(self, nullptr), B_DONT_DO_THAT);

	struct Probe {
		thread_id seen = -1;
	} probe;
	thread_id thread = spawn_thread(
		[](void* data) -> int32 {
			static_cast<Probe*>(data)->seen = find_thread(nullptr);
			return 0;
		},
		"probe", B_NORMAL_PRIORITY, &probe);
	ASSERT_EQ(wait_for_thread(thread, nullptr), B_OK);
	EXPECT_EQ(probe.seen, thread);
	EXPECT_NE(probe.seen, self);
}


TEST(Threads, BadArgumentsAreRefused)
{
	EXPECT_EQ(spawn_thread(nullptr, "x", B_NORMAL_PRIORITY, nullptr), B_BAD_VALUE);
	EXPECT_EQ(resume_thread(-5), B_BAD_THREAD_ID);
	EXPECT_EQ(get_thread_info(999999, nullptr), B_BAD_VALUE);
	thread_info info;
	EXPECT_EQ(get_thread_info(999999, &info), B_BAD_THREAD_ID);
}


TEST(Threads, ManyThreadsSpawnedAndWaitedConcurrently)
{
	std::vector<thread_id> threads;
	for (intptr_t i = 0; i < 64; i++) {
		thread_id thread = spawn_thread(ReturnArgument, "worker", B_NORMAL_PRIORITY,
			reinterpret_cast<void*>(i));
		ASSERT_GT(thread, 0);
		threads.push_back(thread);
		resume_thread(thread);
	}
	std::set<thread_id> unique(threads.begin(), threads.end());
	EXPECT_EQ(unique.size(), threads.size());
	for (size_t i = 0; i < threads.size(); i++) {
		status_t exitValue = -1;
		ASSERT_EQ(wait_for_thread(threads[i], &exitValue), B_OK);
		EXPECT_EQ(exitValue, int32(i));
	}
}


TEST(Time, SnoozeWaitsAtLeastTheGivenTimeAndSystemTimeIsMonotonic)
{
	bigtime_t start = system_time();
	EXPECT_EQ(snooze(10000), B_OK);
	bigtime_t end = system_time();
	EXPECT_GE(end - start, 10000);
	EXPECT_EQ(snooze(0), B_OK);
	EXPECT_EQ(snooze(-5), B_OK);
	EXPECT_GT(real_time_clock(), 1700000000u);
}


TEST(Threads, ThreadsNobodyWaitsForAreCollectedBeforeTheProcessExits)
{
	// Under ThreadSanitizer a finished thread left unjoined at exit is reported
	// as a leak; the kernel joins such threads itself when the process exits.
	std::atomic<bool> ran(false);
	thread_id thread = spawn_thread(SetFlag, "unwaited", B_NORMAL_PRIORITY, &ran);
	ASSERT_EQ(resume_thread(thread), B_OK);
	EXPECT_EVENTUALLY(ran.load());
}


int32
EndSlowly(void*)
{
	snooze(300000);
	fputs("the helper thread ended\n", stderr);
	return 0;
}


TEST(Threads, AThreadSaidToBeEndingIsWaitedForWhenTheProcessExits)
{
	// The process exits while the thread is still running: only the wait at
	// exit lets it say that it ended.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(
		{
			thread_id thread = spawn_thread(EndSlowly, "ending", B_NORMAL_PRIORITY, nullptr);
			if (thread < 0 || resume_thread(thread) != B_OK)
				exit(2);
			platform::JoinAtExit(thread);
			exit(0);
		},
		::testing::ExitedWithCode(0), "the helper thread ended");
}
