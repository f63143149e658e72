#include "XvfbServer.h"

#include <OS.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace display_test {

namespace {

// Xvfb starts in well under a second; a loaded machine may make it many
// times that.
constexpr bigtime_t kStartTimeout = 30000000;

}	// namespace


XvfbServer::XvfbServer()
{
	std::optional<std::string> xvfb = FindProgram("Xvfb");
	if (!xvfb) {
		fWhy = "needs Xvfb (package xvfb)";
		return;
	}
	int fds[2];
	if (pipe2(fds, O_CLOEXEC) != 0) {
		fWhy = "no pipe for Xvfb's display number";
		return;
	}
	// Only this copy of the writing end stays open across the spawn.
	int numberFd = fcntl(fds[1], F_DUPFD, 10);
	close(fds[1]);
	// -noreset: a server that resets when its last client goes would drop
	// one that connects meanwhile; the check below is a client.
	auto server = std::make_unique<browser_e2e::ChildProcess>(std::vector<std::string>{
		*xvfb, "-displayfd", std::to_string(numberFd), "-screen", "0", "800x600x24",
		"-nolisten", "tcp", "-noreset"});
	close(numberFd);
	const bigtime_t deadline = system_time() + kStartTimeout;
	std::string number = server->Started()
		? browser_e2e::ReadDisplayNumber(fds[0], deadline) : "";
	close(fds[0]);
	if (number.empty()) {
		fWhy = "Xvfb did not start in this environment";
		return;
	}
	if (!browser_e2e::WaitUntilAnswering(number, deadline)) {
		fWhy = "Xvfb did not answer on :" + number;
		return;
	}
	fDisplay = ":" + number;
	fServer = std::move(server);
}


XvfbServer::~XvfbServer() = default;


void
XvfbServer::Kill()
{
	if (fServer == nullptr || !fServer->Running())
		return;
	const pid_t pid = fServer->Pid();
	kill(pid, SIGKILL);
	// A killed process is reaped at once; the bound only keeps the wait finite.
	(void)fServer->Wait(kStartTimeout);
	// The server had no time to take away its lock and socket. Others would
	// take them over, but only once another server wants the number; so
	// they go now, unless a new server holds the number already.
	const std::string number = fDisplay.substr(1);
	const std::string lockPath = "/tmp/.X" + number + "-lock";
	char owner[16] = "";
	int fd = open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return;
	ssize_t got = read(fd, owner, sizeof(owner) - 1);
	close(fd);
	if (got <= 0 || atoi(owner) != int(pid))
		return;
	unlink(("/tmp/.X11-unix/X" + number).c_str());
	unlink(lockPath.c_str());
}


std::vector<std::string>
OnDisplay(const std::string& display, const std::vector<std::string>& command)
{
	std::vector<std::string> arguments{"env", "-u", "QT_QPA_PLATFORM", "-u", "WAYLAND_DISPLAY",
		"DISPLAY=" + display};
	arguments.insert(arguments.end(), command.begin(), command.end());
	return arguments;
}

}	// namespace display_test
