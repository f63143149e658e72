// Starting programs with posix_spawn.

#include "SpawnProgramPrivate.h"

#include "ChildReaperPrivate.h"

#include <Errors.h>

#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

class SpawnAttributes {
public:
	SpawnAttributes()
	{
		fStatus = posix_spawnattr_init(&fAttributes);
		if (fStatus != 0)
			return;
		sigset_t signals;
		sigemptyset(&signals);
		fStatus = posix_spawnattr_setsigmask(&fAttributes, &signals);
		// Ignored signals survive exec: a launched program must not inherit
		// this process's choice about SIGPIPE or SIGCHLD.
		sigfillset(&signals);
		if (fStatus == 0)
			fStatus = posix_spawnattr_setsigdefault(&fAttributes, &signals);
		if (fStatus == 0)
			fStatus = posix_spawnattr_setpgroup(&fAttributes, 0);
		if (fStatus == 0) {
			fStatus = posix_spawnattr_setflags(&fAttributes,
				POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
		}
	}
	~SpawnAttributes() { posix_spawnattr_destroy(&fAttributes); }
	SpawnAttributes(const SpawnAttributes&) = delete;
	SpawnAttributes& operator=(const SpawnAttributes&) = delete;

	int Status() const { return fStatus; }
	const posix_spawnattr_t* Get() const { return &fAttributes; }

private:
	posix_spawnattr_t fAttributes;
	int fStatus;
};


class SpawnActions {
public:
	explicit SpawnActions(const std::string& workingDirectory)
	{
		fStatus = posix_spawn_file_actions_init(&fActions);
		if (fStatus != 0)
			return;
		fStatus = posix_spawn_file_actions_addopen(&fActions, STDIN_FILENO, "/dev/null",
			O_RDONLY, 0);
		// Our own descriptors (inotify, eventfds, sockets) are no business
		// of the launched program, whether marked close-on-exec or not.
		if (fStatus == 0)
			fStatus = posix_spawn_file_actions_addclosefrom_np(&fActions, STDERR_FILENO + 1);
		if (fStatus == 0 && !workingDirectory.empty()) {
			fStatus = posix_spawn_file_actions_addchdir_np(&fActions,
				workingDirectory.c_str());
		}
	}
	~SpawnActions() { posix_spawn_file_actions_destroy(&fActions); }
	SpawnActions(const SpawnActions&) = delete;
	SpawnActions& operator=(const SpawnActions&) = delete;

	int Status() const { return fStatus; }
	const posix_spawn_file_actions_t* Get() const { return &fActions; }

private:
	posix_spawn_file_actions_t fActions;
	int fStatus;
};

}	// namespace


status_t
SpawnProgram(const std::vector<std::string>& arguments, const std::string& workingDirectory,
	pid_t* pid)
{
	if (arguments.empty() || arguments[0].empty())
		return B_BAD_VALUE;
	std::vector<char*> argv;
	argv.reserve(arguments.size() + 1);
	for (const std::string& argument : arguments) {
		if (argument.find('\0') != std::string::npos)
			return B_BAD_VALUE;
		argv.push_back(const_cast<char*>(argument.c_str()));
	}
	argv.push_back(nullptr);

	SpawnAttributes attributes;
	if (attributes.Status() != 0)
		return StatusFromErrno(attributes.Status());
	SpawnActions actions(workingDirectory);
	if (actions.Status() != 0)
		return StatusFromErrno(actions.Status());

	pid_t child = -1;
	const char* program = argv[0];
	int error = strchr(program, '/') != nullptr
		? posix_spawn(&child, program, actions.Get(), attributes.Get(), argv.data(), environ)
		: posix_spawnp(&child, program, actions.Get(), attributes.Get(), argv.data(), environ);
	if (error != 0)
		return StatusFromErrno(error);

	ChildReaper::Default().Adopt(child);
	if (pid != nullptr)
		*pid = child;
	return B_OK;
}

}	// namespace platform
