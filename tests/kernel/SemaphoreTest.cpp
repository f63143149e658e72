#include <testsupport/Eventually.h>

#include <OS.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

TEST(Semaphores, CountsAcquiresAndReleases)
{
	sem_id sem = create_sem(2, "counter");
	ASSERT_GT(sem, 0);
	EXPECT_EQ(acquire_sem(sem), B_OK);
	EXPECT_EQ(acquire_sem(sem), B_OK);
	int32 count = -1;
	EXPECT_EQ(get_sem_count(sem, &count), B_OK);
	EXPECT_EQ(count, 0);
	EXPECT_EQ(acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 0), B_WOULD_BLOCK);
	EXPECT_EQ(release_sem_etc(sem, 3, 0), B_OK);
	EXPECT_EQ(acquire_sem_etc(sem, 3, 0, 0), B_OK);
	sem_info info;
	EXPECT_EQ(get_sem_info(sem, &info), B_OK);
	EXPECT_STREQ(info.name, "counter");
	EXPECT_EQ(delete_sem(sem), B_OK);
	EXPECT_EQ(acquire_sem(sem), B_BAD_SEM_ID);
	EXPECT_EQ(release_sem(sem), B_BAD_SEM_ID);
	EXPECT_EQ(delete_sem(sem), B_BAD_SEM_ID);
}


TEST(Semaphores, RelativeTimeoutExpiresWithTimedOut)
{
	sem_id sem = create_sem(0, "timeout");
	bigtime_t start = system_time();
	EXPECT_EQ(acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 20000), B_TIMED_OUT);
	EXPECT_GE(system_time() - start, 20000);
	// The count is untouched by the waiter that gave up.
	int32 count = -1;
	EXPECT_EQ(get_sem_count(sem, &count), B_OK);
	EXPECT_EQ(count, 0);
	EXPECT_EQ(acquire_sem_etc(sem, 1, B_ABSOLUTE_TIMEOUT, system_time() + 5000), B_TIMED_OUT);
	delete_sem(sem);
}


TEST(Semaphores, DeletingWakesEveryWaiterWithAnError)
{
	sem_id sem = create_sem(0, "doomed");
	struct Shared {
		sem_id sem;
		std::atomic<int> started{0};
		std::atomic<int> badIds{0};
	} shared;
	shared.sem = sem;
	std::vector<thread_id> threads;
	for (int i = 0; i < 4; i++) {
		thread_id thread = spawn_thread(
			[](void* data) -> int32 {
				Shared* shared = static_cast<Shared*>(data);
				shared->started++;
				if (acquire_sem(shared->sem) == B_BAD_SEM_ID)
					shared->badIds++;
				return 0;
			},
			"waiter", B_NORMAL_PRIORITY, &shared);
		resume_thread(thread);
		threads.push_back(thread);
	}
	while (shared.started.load() < 4)
		snooze(1000);
	// Give the waiters time to block: deletion must wake them even then.
	int32 count = 0;
	(void)testsupport::WaitUntil([&] { return get_sem_count(sem, &count) != B_OK || count <= -4; });
	EXPECT_EQ(count, -4);
	EXPECT_EQ(delete_sem(sem), B_OK);
	for (thread_id thread : threads)
		EXPECT_EQ(wait_for_thread(thread, nullptr), B_OK);
	EXPECT_EQ(shared.badIds.load(), 4);
}


TEST(Semaphores, WaitersAreServedInArrivalOrder)
{
	sem_id sem = create_sem(0, "fifo");
	struct Shared {
		sem_id sem;
		std::mutex lock;
		std::vector<int> order;
	} shared;
	shared.sem = sem;
	struct Arg {
		Shared* shared;
		int index;
	};
	std::vector<Arg> args;
	args.reserve(5);
	std::vector<thread_id> threads;
	for (int i = 0; i < 5; i++) {
		args.push_back({&shared, i});
		thread_id thread = spawn_thread(
			[](void* data) -> int32 {
				Arg* arg = static_cast<Arg*>(data);
				if (acquire_sem(arg->shared->sem) != B_OK)
					return -1;
				std::lock_guard<std::mutex> guard(arg->shared->lock);
				arg->shared->order.push_back(arg->index);
				return 0;
			},
			"fifo waiter", B_NORMAL_PRIORITY, &args.back());
		resume_thread(thread);
		threads.push_back(thread);
		// Wait until this one is queued before starting the next.
		int32 count = 0;
		while (get_sem_count(sem, &count) == B_OK && count > -(i + 1))
			snooze(500);
	}
	for (int i = 0; i < 5; i++) {
		release_sem(sem);
		std::vector<int>::size_type expected = size_t(i) + 1;
		(void)testsupport::WaitUntil([&] {
			std::lock_guard<std::mutex> guard(shared.lock);
			return shared.order.size() == expected;
		});
	}
	for (thread_id thread : threads)
		wait_for_thread(thread, nullptr);
	EXPECT_EQ(shared.order, (std::vector<int>{0, 1, 2, 3, 4}));
	delete_sem(sem);
}


TEST(Semaphores, StressManyThreadsContendingKeepTheCountExact)
{
	sem_id sem = create_sem(1, "mutex");
	struct Shared {
		sem_id sem;
		int counter = 0;
	} shared;
	shared.sem = sem;
	std::vector<thread_id> threads;
	for (int i = 0; i < 8; i++) {
		thread_id thread = spawn_thread(
			[](void* data) -> int32 {
				Shared* shared = static_cast<Shared*>(data);
				for (int j = 0; j < 2000; j++) {
					if (acquire_sem_etc(shared->sem, 1, B_RELATIVE_TIMEOUT, 10000000) != B_OK)
						return -1;
					shared->counter++;	// guarded by the semaphore
					release_sem(shared->sem);
				}
				return 0;
			},
			"contender", B_NORMAL_PRIORITY, &shared);
		resume_thread(thread);
		threads.push_back(thread);
	}
	for (thread_id thread : threads) {
		status_t exitValue = -1;
		wait_for_thread(thread, &exitValue);
		EXPECT_EQ(exitValue, 0);
	}
	EXPECT_EQ(shared.counter, 16000);
	delete_sem(sem);
}
