#include "ChildProcess.h"

#include <testsupport/Eventually.h>

#include <cerrno>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace browser_e2e {

ChildProcess::ChildProcess(const std::vector<std::string>& arguments, int outputFd)
{
	if (arguments.empty())
		return;
	std::vector<char*> argv;
	for (const std::string& argument : arguments)
		argv.push_back(const_cast<char*>(argument.c_str()));
	argv.push_back(nullptr);

	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
	if (outputFd >= 0) {
		posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
		posix_spawn_file_actions_adddup2(&actions, outputFd, STDERR_FILENO);
	} else {
		posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
		posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
	}
	fError = posix_spawnp(&fPid, argv[0], &actions, nullptr, argv.data(), environ);
	if (fError != 0)
		fPid = -1;
	posix_spawn_file_actions_destroy(&actions);
}


ChildProcess::~ChildProcess()
{
	Stop();
}


int
ChildProcess::Wait(bigtime_t timeout)
{
	if (fEnded)
		return fStatus;
	if (fPid <= 0)
		return -1;
	return testsupport::WaitUntil([this] { return Reaped(WNOHANG); },
		std::chrono::microseconds(timeout)) ? fStatus : -1;
}


bool
ChildProcess::Reaped(int options)
{
	int status = 0;
	const pid_t done = waitpid(fPid, &status, options);
	if (done != fPid && !(done < 0 && errno != EINTR))
		return false;
	fEnded = true;
	fPid = -1;
	if (done < 0)
		fStatus = 128;
	else
		fStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
	return true;
}


void
ChildProcess::Stop()
{
	if (fPid <= 0)
		return;
	kill(fPid, SIGTERM);
	if (Wait(5000000) < 0) {
		kill(fPid, SIGKILL);
		while (!Reaped(0)) {
		}
	}
}


std::string
Printed(int fd)
{
	std::string text;
	char buffer[4096];
	ssize_t got;
	off_t offset = 0;
	while ((got = pread(fd, buffer, sizeof(buffer), offset)) > 0) {
		text.append(buffer, size_t(got));
		offset += got;
	}
	return text;
}


int
RunProgram(const std::vector<std::string>& arguments, std::string* output, bigtime_t timeout)
{
	// A file rather than a pipe: a program that hangs cannot block the
	// reading, and the deadline stays the only wait.
	int fd = memfd_create("program-output", MFD_CLOEXEC);
	if (fd < 0)
		return -1;
	int status;
	{
		ChildProcess child(arguments, fd);
		if (!child.Started()) {
			if (output != nullptr)
				*output = std::string("could not start: ") + strerror(child.Error());
			close(fd);
			return -1;
		}
		status = child.Wait(timeout);
		if (status < 0 && output != nullptr) {
			const std::string printed = Printed(fd);
			*output = "still running after the deadline; printed: " + printed;
			close(fd);
			return -1;
		}
	}
	if (output != nullptr)
		*output = Printed(fd);
	close(fd);
	return status;
}


std::string
CommandLine(const std::vector<std::string>& arguments)
{
	std::string text;
	for (const std::string& argument : arguments) {
		if (!text.empty())
			text += ' ';
		if (argument.find_first_of(" \"'") == std::string::npos && !argument.empty())
			text += argument;
		else
			text += '"' + argument + '"';
	}
	return text;
}

}	// namespace browser_e2e
