// Counting semaphores with FIFO wake-up, timeouts and deletion that wakes waiters.

#include <OS.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace {

struct Semaphore {
	sem_id id = -1;
	std::string name;
	std::mutex lock;
	std::condition_variable changed;
	int32 count = 0;
	bool deleted = false;
	thread_id latestHolder = -1;
	// Tickets of the waiting threads, oldest first; only the head may take.
	std::deque<uint64> waiters;
	int64 waitingDemand = 0;
	uint64 nextTicket = 0;
};

struct SemaphoreTable {
	std::mutex lock;
	std::map<sem_id, std::shared_ptr<Semaphore>> semaphores;
	sem_id nextId = 1;
};

SemaphoreTable&
TheTable()
{
	static SemaphoreTable* table = new SemaphoreTable;
	return *table;
}


std::shared_ptr<Semaphore>
Find(sem_id id)
{
	SemaphoreTable& table = TheTable();
	std::lock_guard<std::mutex> guard(table.lock);
	auto found = table.semaphores.find(id);
	return found != table.semaphores.end() ? found->second : nullptr;
}

// Negative while threads wait: minus the count they are waiting for.
// Called with the semaphore locked.
int32
CountOf(const Semaphore& semaphore)
{
	if (semaphore.waiters.empty())
		return semaphore.count;
	return int32(std::max<int64>(semaphore.count - semaphore.waitingDemand, INT32_MIN));
}

}	// namespace


sem_id
create_sem(int32 count, const char* name)
{
	if (count < 0)
		return B_BAD_VALUE;
	auto semaphore = std::make_shared<Semaphore>();
	semaphore->count = count;
	semaphore->name = name != nullptr ? name : "unnamed semaphore";

	SemaphoreTable& table = TheTable();
	std::lock_guard<std::mutex> guard(table.lock);
	if (table.nextId == INT32_MAX)
		return B_NO_MORE_SEMS;
	semaphore->id = table.nextId++;
	table.semaphores[semaphore->id] = semaphore;
	return semaphore->id;
}


status_t
delete_sem(sem_id sem)
{
	std::shared_ptr<Semaphore> semaphore;
	{
		SemaphoreTable& table = TheTable();
		std::lock_guard<std::mutex> guard(table.lock);
		auto found = table.semaphores.find(sem);
		if (found == table.semaphores.end())
			return B_BAD_SEM_ID;
		semaphore = found->second;
		table.semaphores.erase(found);
	}
	std::lock_guard<std::mutex> guard(semaphore->lock);
	semaphore->deleted = true;
	semaphore->changed.notify_all();
	return B_OK;
}


status_t
acquire_sem(sem_id sem)
{
	return acquire_sem_etc(sem, 1, 0, 0);
}


status_t
acquire_sem_etc(sem_id sem, int32 count, uint32 flags, bigtime_t timeout)
{
	if (count <= 0)
		return B_BAD_VALUE;
	std::shared_ptr<Semaphore> semaphore = Find(sem);
	if (semaphore == nullptr)
		return B_BAD_SEM_ID;

	bool hasTimeout = (flags & (B_RELATIVE_TIMEOUT | B_ABSOLUTE_TIMEOUT)) != 0
		&& timeout != B_INFINITE_TIMEOUT;
	bigtime_t deadline = 0;
	if (hasTimeout) {
		deadline = (flags & B_ABSOLUTE_TIMEOUT) != 0 ? timeout : system_time() + timeout;
		if (timeout > 0 && deadline < timeout)
			hasTimeout = false;	// overflow: as good as forever
	}

	std::unique_lock<std::mutex> guard(semaphore->lock);
	if (semaphore->deleted)
		return B_BAD_SEM_ID;
	if (semaphore->waiters.empty() && semaphore->count >= count) {
		semaphore->count -= count;
		semaphore->latestHolder = find_thread(nullptr);
		return B_OK;
	}
	if (hasTimeout && deadline <= system_time())
		return (flags & B_RELATIVE_TIMEOUT) != 0 && timeout <= 0 ? B_WOULD_BLOCK : B_TIMED_OUT;

	uint64 ticket = semaphore->nextTicket++;
	semaphore->waiters.push_back(ticket);
	semaphore->waitingDemand += count;
	auto ready = [&] {
		return semaphore->deleted
			|| (semaphore->waiters.front() == ticket && semaphore->count >= count);
	};

	bool acquired;
	if (hasTimeout) {
		auto steadyDeadline = std::chrono::steady_clock::now()
			+ std::chrono::microseconds(deadline - system_time());
		acquired = semaphore->changed.wait_until(guard, steadyDeadline, ready);
	} else {
		semaphore->changed.wait(guard, ready);
		acquired = true;
	}

	std::erase(semaphore->waiters, ticket);
	semaphore->waitingDemand -= count;
	// The next in line may be able to take what is left, or become head.
	semaphore->changed.notify_all();
	if (semaphore->deleted)
		return B_BAD_SEM_ID;
	if (!acquired)
		return B_TIMED_OUT;
	semaphore->count -= count;
	semaphore->latestHolder = find_thread(nullptr);
	return B_OK;
}


status_t
release_sem(sem_id sem)
{
	return release_sem_etc(sem, 1, 0);
}


status_t
release_sem_etc(sem_id sem, int32 count, uint32 flags)
{
	if (count <= 0 && (flags & B_RELEASE_ALL) == 0)
		return B_BAD_VALUE;
	std::shared_ptr<Semaphore> semaphore = Find(sem);
	if (semaphore == nullptr)
		return B_BAD_SEM_ID;
	std::lock_guard<std::mutex> guard(semaphore->lock);
	if (semaphore->deleted)
		return B_BAD_SEM_ID;
	if ((flags & B_RELEASE_ALL) != 0)
		count = int32(std::max<int64>(semaphore->waitingDemand - semaphore->count, 0));
	if (semaphore->count > INT32_MAX - count)
		return B_BAD_VALUE;
	semaphore->count += count;
	semaphore->changed.notify_all();
	return B_OK;
}


status_t
get_sem_count(sem_id sem, int32* threadCount)
{
	if (threadCount == nullptr)
		return B_BAD_VALUE;
	std::shared_ptr<Semaphore> semaphore = Find(sem);
	if (semaphore == nullptr)
		return B_BAD_SEM_ID;
	std::lock_guard<std::mutex> guard(semaphore->lock);
	*threadCount = CountOf(*semaphore);
	return B_OK;
}


status_t
get_sem_info(sem_id sem, sem_info* info)
{
	if (info == nullptr)
		return B_BAD_VALUE;
	std::shared_ptr<Semaphore> semaphore = Find(sem);
	if (semaphore == nullptr)
		return B_BAD_SEM_ID;
	std::lock_guard<std::mutex> guard(semaphore->lock);
	memset(info->name, 0, sizeof(info->name));
	strncpy(info->name, semaphore->name.c_str(), sizeof(info->name) - 1);
	info->sem = sem;
	info->team = 0;
	info->count = CountOf(*semaphore);
	info->latest_holder = semaphore->latestHolder;
	return B_OK;
}
