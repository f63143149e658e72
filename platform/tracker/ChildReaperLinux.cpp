// Reaping on Linux: one thread polling a pidfd per child.

#include "ChildReaperPrivate.h"

#include <Errors.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace {

// Exit statuses are kept for WaitForExit; only the latest ones matter.
constexpr size_t kKeptStatuses = 1024;

}	// namespace


struct ChildReaper::Impl {
	std::mutex lock;
	std::condition_variable reaped;
	// Children not yet reaped, with their pidfd (-1: a waiting thread has it).
	std::map<pid_t, int> children;
	std::map<pid_t, int> statuses;
	std::deque<pid_t> statusOrder;
	int wakeFd = -1;
	bool threadStarted = false;

	void Record(pid_t pid, int waitStatus)
	{
		std::lock_guard<std::mutex> guard(lock);
		auto child = children.find(pid);
		if (child != children.end()) {
			if (child->second >= 0)
				close(child->second);
			children.erase(child);
		}
		if (statuses.insert_or_assign(pid, waitStatus).second)
			statusOrder.push_back(pid);
		while (statusOrder.size() > kKeptStatuses) {
			statuses.erase(statusOrder.front());
			statusOrder.pop_front();
		}
		reaped.notify_all();
	}

	static int WaitFor(pid_t pid, int options)
	{
		int waitStatus = 0;
		pid_t result;
		do {
			result = waitpid(pid, &waitStatus, options);
		} while (result < 0 && errno == EINTR);
		if (result == 0)
			return INT32_MIN;
		// ECHILD: SIGCHLD is ignored (the kernel reaped it) or other code
		// collected it; either way it is gone.
		return result < 0 ? -1 : waitStatus;
	}

	void Run()
	{
		std::vector<pollfd> polled;
		std::vector<pid_t> pids;
		for (;;) {
			polled.assign(1, pollfd{wakeFd, POLLIN, 0});
			pids.assign(1, 0);
			{
				std::lock_guard<std::mutex> guard(lock);
				for (const auto& [pid, fd] : children) {
					if (fd < 0)
						continue;
					polled.push_back(pollfd{fd, POLLIN, 0});
					pids.push_back(pid);
				}
			}
			if (poll(polled.data(), polled.size(), -1) < 0)
				continue;
			if ((polled[0].revents & POLLIN) != 0) {
				uint64_t count;
				// Only draining the counter: its value carries nothing.
				(void)!read(wakeFd, &count, sizeof(count));
			}
			for (size_t i = 1; i < polled.size(); i++) {
				if (polled[i].revents == 0)
					continue;
				int waitStatus = WaitFor(pids[i], WNOHANG);
				if (waitStatus != INT32_MIN)
					Record(pids[i], waitStatus);
			}
		}
	}
};


ChildReaper&
ChildReaper::Default()
{
	static ChildReaper* reaper = new ChildReaper;
	return *reaper;
}


ChildReaper::ChildReaper()
	:
	fImpl(std::make_unique<Impl>())
{
}


ChildReaper::~ChildReaper() = default;


void
ChildReaper::Adopt(pid_t pid)
{
	Impl& impl = *fImpl;
	std::unique_lock<std::mutex> guard(impl.lock);
	if (impl.wakeFd < 0)
		impl.wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
	int pidFd = impl.wakeFd >= 0 ? int(syscall(SYS_pidfd_open, pid, 0)) : -1;
	if (pidFd >= 0) {
		// pidfd_open has no close-on-exec flag of its own.
		fcntl(pidFd, F_SETFD, FD_CLOEXEC);
	}
	impl.children[pid] = pidFd;
	impl.statuses.erase(pid);

	if (pidFd < 0) {
		// No pidfds (old kernel, filtered system call): a thread of its own
		// waits for this child alone.
		guard.unlock();
		std::thread([&impl, pid] {
			impl.Record(pid, Impl::WaitFor(pid, 0));
		}).detach();
		return;
	}
	if (!impl.threadStarted) {
		impl.threadStarted = true;
		std::thread([&impl] { impl.Run(); }).detach();
	}
	uint64_t one = 1;
	// The counter cannot overflow in practice; a failed write only delays
	// the poll until another child or event wakes it.
	(void)!write(impl.wakeFd, &one, sizeof(one));
}


status_t
ChildReaper::WaitForExit(pid_t pid, bigtime_t timeout, int* waitStatus)
{
	Impl& impl = *fImpl;
	std::unique_lock<std::mutex> guard(impl.lock);
	auto done = [&] { return impl.statuses.count(pid) != 0; };
	if (!done() && impl.children.count(pid) == 0)
		return B_BAD_VALUE;
	if (timeout >= B_INFINITE_TIMEOUT / 2) {
		impl.reaped.wait(guard, done);
	} else if (!impl.reaped.wait_for(guard, std::chrono::microseconds(timeout), done)) {
		return B_TIMED_OUT;
	}
	if (waitStatus != nullptr)
		*waitStatus = impl.statuses[pid];
	return B_OK;
}

}	// namespace platform
