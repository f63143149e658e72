// Threads on host pthreads, with the platform's ids, names, priorities and
// start-suspended behaviour.

#include <OS.h>
#include <ThreadExit.h>

#include "ProcessExitPrivate.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace {

struct ThreadRecord {
	thread_id id = -1;
	thread_func function = nullptr;
	void* data = nullptr;
	std::string name;
	int32 priority = B_NORMAL_PRIORITY;
	pid_t hostId = 0;
	pthread_t handle{};

	std::mutex lock;
	std::condition_variable changed;
	bool resumed = false;
	bool exited = false;
	bool joinAtExit = false;
	status_t exitValue = B_OK;
};

// Finished threads whose exit value nobody collected yet are kept, up to a
// bound, so a wait_for_thread right after a fast thread ends still gets it.
// Host threads are joinable: wait_for_thread joins, so it returns only once
// the thread has really gone, its thread-local clean-up (Qt's among it)
// included. Threads nobody waits for (a looper that quit itself) are joined
// when they fall out of that bound and, at the latest, when the process
// exits, so none is still tearing down while the process goes.
constexpr size_t kMaxUncollected = 1024;

struct Registry {
	std::mutex lock;
	std::map<thread_id, std::shared_ptr<ThreadRecord>> threads;
	std::deque<thread_id> uncollected;
	thread_id nextId = 1;
};

Registry&
TheRegistry()
{
	// Never destroyed: threads may still end while the process exits.
	static Registry* registry = new Registry;
	return *registry;
}

thread_local thread_id tCurrentId = -1;


// How long the process, as it exits, waits in all for threads said to be
// ending by themselves.
constexpr auto kEndingAtExitWait = std::chrono::seconds(2);

// The kernel's last exit step: waits for the threads said to be ending,
// then joins every thread that finished without being waited for. The
// thread calling exit is never waited for: it is the one exiting.
void
JoinFinishedThreads()
{
	Registry& registry = TheRegistry();
	std::vector<std::shared_ptr<ThreadRecord>> ending;
	{
		std::lock_guard<std::mutex> guard(registry.lock);
		for (auto& [id, record] : registry.threads) {
			if (id != tCurrentId)
				ending.push_back(record);
		}
	}
	const auto deadline = std::chrono::steady_clock::now() + kEndingAtExitWait;
	int32 stillEnding = 0;
	for (const std::shared_ptr<ThreadRecord>& record : ending) {
		std::unique_lock<std::mutex> guard(record->lock);
		if (record->joinAtExit
			&& !record->changed.wait_until(guard, deadline, [&] { return record->exited; }))
			stillEnding++;
	}
	if (stillEnding > 0) {
		fprintf(stderr, "platform: %d thread(s) still ending when the process exited\n",
			int(stillEnding));
	}

	std::vector<pthread_t> finished;
	{
		std::lock_guard<std::mutex> guard(registry.lock);
		for (thread_id id : registry.uncollected) {
			auto found = registry.threads.find(id);
			if (found == registry.threads.end())
				continue;
			finished.push_back(found->second->handle);
			registry.threads.erase(found);
		}
		registry.uncollected.clear();
	}
	for (pthread_t handle : finished)
		pthread_join(handle, nullptr);
}


pid_t
HostThreadId()
{
	return pid_t(syscall(SYS_gettid));
}


int
NiceFor(int32 priority)
{
	if (priority >= B_NORMAL_PRIORITY) {
		if (priority >= B_REAL_TIME_DISPLAY_PRIORITY)
			return -10;
		return -(priority - B_NORMAL_PRIORITY) / 2;
	}
	if (priority <= B_IDLE_PRIORITY)
		return 19;
	return (B_NORMAL_PRIORITY - priority) * 2;
}


// Best effort: raising a priority needs privileges the user may lack.
void
ApplyPriority(pid_t hostId, int32 priority)
{
	int nice = NiceFor(priority);
	if (setpriority(PRIO_PROCESS, id_t(hostId), nice) != 0 && nice < 0)
		setpriority(PRIO_PROCESS, id_t(hostId), 0);
}


void
SetHostName(const std::string& name)
{
	// The host keeps at most 15 bytes; get_thread_info still reports the full name.
	char shortName[16];
	strncpy(shortName, name.c_str(), sizeof(shortName) - 1);
	shortName[sizeof(shortName) - 1] = '\0';
	pthread_setname_np(pthread_self(), shortName);
}


std::shared_ptr<ThreadRecord>
Find(thread_id id)
{
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> guard(registry.lock);
	auto found = registry.threads.find(id);
	return found != registry.threads.end() ? found->second : nullptr;
}


thread_id
RegisterCurrent()
{
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> guard(registry.lock);
	tCurrentId = registry.nextId++;
	return tCurrentId;
}


void*
ThreadEntry(void* argument)
{
	// Take over the reference that spawn_thread handed us.
	std::unique_ptr<std::shared_ptr<ThreadRecord>> handed(
		static_cast<std::shared_ptr<ThreadRecord>*>(argument));
	std::shared_ptr<ThreadRecord> record = std::move(*handed);
	handed.reset();

	tCurrentId = record->id;
	SetHostName(record->name);
	{
		std::unique_lock<std::mutex> guard(record->lock);
		record->hostId = HostThreadId();
		record->changed.notify_all();
		record->changed.wait(guard, [&] { return record->resumed; });
	}
	ApplyPriority(record->hostId, record->priority);

	status_t result = record->function(record->data);

	Registry& registry = TheRegistry();
	{
		std::lock_guard<std::mutex> registryGuard(registry.lock);
		registry.uncollected.push_back(record->id);
		while (registry.uncollected.size() > kMaxUncollected) {
			auto oldest = registry.threads.find(registry.uncollected.front());
			if (oldest != registry.threads.end()) {
				pthread_detach(oldest->second->handle);
				registry.threads.erase(oldest);
			}
			registry.uncollected.pop_front();
		}
	}
	{
		std::lock_guard<std::mutex> guard(record->lock);
		record->exited = true;
		record->exitValue = result;
	}
	record->changed.notify_all();
	return nullptr;
}

}	// namespace


thread_id
spawn_thread(thread_func function, const char* name, int32 priority, void* data)
{
	if (function == nullptr)
		return B_BAD_VALUE;

	static std::once_flag reaperInstalled;
	std::call_once(reaperInstalled, [] { platform::AddExitStep(JoinFinishedThreads); });

	auto record = std::make_shared<ThreadRecord>();
	record->function = function;
	record->data = data;
	record->name = name != nullptr ? name : "unnamed thread";
	record->priority = priority;

	Registry& registry = TheRegistry();
	{
		std::lock_guard<std::mutex> guard(registry.lock);
		record->id = registry.nextId++;
		registry.threads[record->id] = record;
	}

	auto* handed = new std::shared_ptr<ThreadRecord>(record);
	int error;
	{
		// The handle is set before the thread can finish and be collected.
		std::lock_guard<std::mutex> guard(record->lock);
		error = pthread_create(&record->handle, nullptr, ThreadEntry, handed);
	}
	if (error != 0) {
		delete handed;
		std::lock_guard<std::mutex> guard(registry.lock);
		registry.threads.erase(record->id);
		return error == EAGAIN ? B_NO_MORE_THREADS : B_NO_MEMORY;
	}

	// Wait until the host thread exists, so its host id is known for
	// set_thread_priority and get_thread_info.
	std::unique_lock<std::mutex> guard(record->lock);
	record->changed.wait(guard, [&] { return record->hostId != 0; });
	return record->id;
}


void
platform::JoinAtExit(thread_id thread)
{
	std::shared_ptr<ThreadRecord> record = Find(thread);
	if (record == nullptr)
		return;
	std::lock_guard<std::mutex> guard(record->lock);
	record->joinAtExit = true;
}


status_t
resume_thread(thread_id thread)
{
	std::shared_ptr<ThreadRecord> record = Find(thread);
	if (record == nullptr)
		return B_BAD_THREAD_ID;
	std::lock_guard<std::mutex> guard(record->lock);
	if (record->resumed)
		return record->exited ? B_BAD_THREAD_ID : B_BAD_THREAD_STATE;
	record->resumed = true;
	record->changed.notify_all();
	return B_OK;
}


status_t
wait_for_thread(thread_id thread, status_t* exitValue)
{
	if (thread == find_thread(nullptr))
		return B_DONT_DO_THAT;
	std::shared_ptr<ThreadRecord> record = Find(thread);
	if (record == nullptr)
		return B_BAD_THREAD_ID;
	{
		std::unique_lock<std::mutex> guard(record->lock);
		if (!record->resumed) {
			record->resumed = true;
			record->changed.notify_all();
		}
		record->changed.wait(guard, [&] { return record->exited; });
		if (exitValue != nullptr)
			*exitValue = record->exitValue;
	}
	bool collector;
	{
		Registry& registry = TheRegistry();
		std::lock_guard<std::mutex> guard(registry.lock);
		collector = registry.threads.erase(thread) > 0;
		std::erase(registry.uncollected, thread);
	}
	// Only the waiter that took the record joins; others saw the exit too.
	if (collector)
		pthread_join(record->handle, nullptr);
	return B_OK;
}


thread_id
find_thread(const char* name)
{
	if (name == nullptr)
		return tCurrentId >= 0 ? tCurrentId : RegisterCurrent();

	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> guard(registry.lock);
	for (const auto& [id, record] : registry.threads) {
		std::lock_guard<std::mutex> recordGuard(record->lock);
		if (!record->exited && record->name == name)
			return id;
	}
	return B_NAME_NOT_FOUND;
}


status_t
rename_thread(thread_id thread, const char* newName)
{
	if (newName == nullptr)
		return B_BAD_VALUE;
	std::shared_ptr<ThreadRecord> record = Find(thread);
	if (record == nullptr)
		return B_BAD_THREAD_ID;
	std::lock_guard<std::mutex> guard(record->lock);
	record->name = newName;
	if (thread == tCurrentId)
		SetHostName(record->name);
	return B_OK;
}


status_t
set_thread_priority(thread_id thread, int32 newPriority)
{
	std::shared_ptr<ThreadRecord> record = Find(thread);
	if (record == nullptr)
		return B_BAD_THREAD_ID;
	std::lock_guard<std::mutex> guard(record->lock);
	int32 old = record->priority;
	record->priority = newPriority;
	if (record->resumed && !record->exited)
		ApplyPriority(record->hostId, newPriority);
	return old;
}


status_t
get_thread_info(thread_id thread, thread_info* info)
{
	if (info == nullptr)
		return B_BAD_VALUE;
	memset(info, 0, sizeof(*info));
	info->thread = thread;
	info->team = team_id(getpid());

	std::shared_ptr<ThreadRecord> record = Find(thread);
	if (record == nullptr) {
		if (thread != tCurrentId || thread < 0)
			return B_BAD_THREAD_ID;
		// A thread the platform did not spawn (the main thread, a host library's).
		char hostName[16] = "";
		pthread_getname_np(pthread_self(), hostName, sizeof(hostName));
		strncpy(info->name, hostName, sizeof(info->name) - 1);
		info->state = B_THREAD_RUNNING;
		info->priority = B_NORMAL_PRIORITY;
		return B_OK;
	}

	std::lock_guard<std::mutex> guard(record->lock);
	if (record->exited)
		return B_BAD_THREAD_ID;
	strncpy(info->name, record->name.c_str(), sizeof(info->name) - 1);
	info->priority = record->priority;
	info->state = !record->resumed ? B_THREAD_SUSPENDED
		: thread == tCurrentId ? B_THREAD_RUNNING : B_THREAD_READY;
	return B_OK;
}


bigtime_t
system_time()
{
	timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return bigtime_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}


status_t
snooze(bigtime_t microseconds)
{
	if (microseconds <= 0)
		return B_OK;
	return snooze_until(system_time() + microseconds, B_SYSTEM_TIMEBASE);
}


status_t
snooze_until(bigtime_t time, int timeBase)
{
	if (timeBase != B_SYSTEM_TIMEBASE)
		return B_BAD_VALUE;
	timespec until;
	until.tv_sec = time_t(time / 1000000);
	until.tv_nsec = long(time % 1000000) * 1000;
	while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
	}
	return B_OK;
}


uint32
real_time_clock()
{
	return uint32(::time(nullptr));
}


bigtime_t
real_time_clock_usecs()
{
	timespec now;
	clock_gettime(CLOCK_REALTIME, &now);
	return bigtime_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}
