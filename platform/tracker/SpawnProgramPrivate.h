// SpawnProgram: starts a program from an argument vector, never through a
// shell, and hands the child to the reaper.
#pragma once

#include <SupportDefs.h>

#include <string>
#include <vector>

#include <sys/types.h>

namespace platform {

// arguments[0] names the program: looked up in PATH when it has no slash.
// The child gets this process's environment, stdin from /dev/null, no other
// descriptor beyond stdout and stderr, default signal handling, an empty
// signal mask and a process group of its own (so a terminal's interrupt for
// this program spares what it launched). workingDirectory may be empty.
// Errors are the host's reasons as statuses: B_ENTRY_NOT_FOUND for a missing
// program, B_PERMISSION_DENIED for one that may not run, B_BAD_VALUE for an
// empty vector or an argument holding a NUL.
[[nodiscard]] status_t SpawnProgram(const std::vector<std::string>& arguments,
	const std::string& workingDirectory, pid_t* pid);

}	// namespace platform
