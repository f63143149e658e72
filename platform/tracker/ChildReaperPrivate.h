// ChildReaper: collects the exit of every program the platform starts, so
// none stays a zombie and no caller ever waits for one.
//
// One thread, started with the first child, polls a pidfd per child (plus an
// eventfd for new ones) and reaps exactly its own pids: it never waits for
// "any child", so children that other code starts stay that code's business.
// Where pidfds are unavailable a small detached thread waits for each child.
#pragma once

#include <OS.h>

#include <memory>

#include <sys/types.h>

namespace platform {

class ChildReaper {
public:
	// The process-wide reaper; never destroyed, since children may end while
	// the process exits.
	static ChildReaper& Default();

	// Takes over reaping pid, a child of this process just started.
	void Adopt(pid_t pid);

	// Waits up to timeout microseconds until pid was reaped; its wait status
	// goes to waitStatus. B_TIMED_OUT while it runs, B_BAD_VALUE for a pid
	// never adopted (or reaped long ago and forgotten). For tests and tools.
	[[nodiscard]] status_t WaitForExit(pid_t pid, bigtime_t timeout, int* waitStatus);

	struct Impl;

private:
	ChildReaper();
	~ChildReaper();

	std::unique_ptr<Impl> fImpl;
};

}	// namespace platform
