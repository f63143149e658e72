#include "TestXServer.h"

#include <testsupport/Eventually.h>

#include <OS.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace browser_e2e {

namespace {

// Xvfb's start-up takes well under a second; a loaded machine may make it
// many times that.
constexpr bigtime_t kStartTimeout = 30000000;


bool
CanConnect(const std::string& socketPath)
{
	int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (fd < 0)
		return false;
	sockaddr_un address{};
	address.sun_family = AF_UNIX;
	strncpy(address.sun_path, socketPath.c_str(), sizeof(address.sun_path) - 1);
	bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
	close(fd);
	return connected;
}


// Forks Xvfb so that it gets SIGTERM when this thread's process ends; it
// writes its display number to the pipe. The child only makes calls that
// are safe between fork and exec. -noreset: the probe that finds the server
// answering is its first client, and a server that resets when its last
// client goes drops a client that connects meanwhile.
pid_t
ForkServer(const std::string& program, int numberFd)
{
	std::string fdText = std::to_string(numberFd);
	std::vector<std::string> arguments{program, "-displayfd", fdText, "-screen", "0",
		"1024x768x24", "-nolisten", "tcp", "-br", "-noreset"};
	std::vector<char*> argv;
	for (std::string& argument : arguments)
		argv.push_back(argument.data());
	argv.push_back(nullptr);
	const pid_t parent = getpid();

	pid_t child = fork();
	if (child != 0)
		return child;
	prctl(PR_SET_PDEATHSIG, SIGTERM);
	if (getppid() != parent)
		_exit(1);
	int null = open("/dev/null", O_RDWR);
	if (null >= 0) {
		dup2(null, STDIN_FILENO);
		dup2(null, STDOUT_FILENO);
		dup2(null, STDERR_FILENO);
	}
	execv(argv[0], argv.data());
	_exit(127);
}


std::optional<std::string>
StartServer(std::string* why)
{
	std::optional<std::string> xvfb = FindProgram("Xvfb");
	if (!xvfb) {
		*why = "needs Xvfb (package xvfb)";
		return std::nullopt;
	}
	int fds[2];
	if (pipe2(fds, O_CLOEXEC) != 0) {
		*why = "no pipe for Xvfb's display number";
		return std::nullopt;
	}
	// Only the child's copy of the writing end stays open across exec.
	int numberFd = fcntl(fds[1], F_DUPFD, 10);
	close(fds[1]);
	pid_t server = ForkServer(*xvfb, numberFd);
	close(numberFd);
	if (server < 0) {
		close(fds[0]);
		*why = "could not start Xvfb";
		return std::nullopt;
	}

	const bigtime_t deadline = system_time() + kStartTimeout;
	const std::string number = ReadDisplayNumber(fds[0], deadline);
	close(fds[0]);
	if (number.empty()) {
		kill(server, SIGTERM);
		*why = "Xvfb did not start in this environment";
		return std::nullopt;
	}
	if (!WaitUntilAnswering(number, deadline)) {
		kill(server, SIGTERM);
		*why = "Xvfb did not answer on :" + number;
		return std::nullopt;
	}

	const std::string display = ":" + number;
	setenv("DISPLAY", display.c_str(), 1);
	unsetenv("QT_QPA_PLATFORM");
	unsetenv("WAYLAND_DISPLAY");
	return display;
}

}	// namespace


std::optional<std::string>
TestDisplay(std::string* why)
{
	static std::string sWhy;
	static std::optional<std::string> sDisplay = StartServer(&sWhy);
	if (why != nullptr)
		*why = sWhy;
	return sDisplay;
}


std::string
ReadDisplayNumber(int fd, bigtime_t deadline)
{
	std::string number;
	while (system_time() < deadline) {
		pollfd wait{fd, POLLIN, 0};
		if (poll(&wait, 1, 100) <= 0)
			continue;
		char digit;
		if (read(fd, &digit, 1) != 1)
			return "";		// Xvfb ended without a display
		if (digit == '\n')
			return number;
		number += digit;
	}
	return "";
}


bool
WaitUntilAnswering(const std::string& number, bigtime_t deadline)
{
	const std::string socketPath = "/tmp/.X11-unix/X" + number;
	return testsupport::WaitUntil([&] { return CanConnect(socketPath); },
		std::chrono::microseconds(deadline - system_time()));
}


std::optional<std::string>
FindProgram(const char* name)
{
	const char* path = getenv("PATH");
	std::string folders = path != nullptr ? path : "/usr/bin:/bin";
	size_t start = 0;
	for (;;) {
		size_t end = folders.find(':', start);
		std::string folder = folders.substr(start,
			end == std::string::npos ? std::string::npos : end - start);
		std::string candidate = folder + "/" + name;
		if (!folder.empty() && access(candidate.c_str(), X_OK) == 0)
			return candidate;
		if (end == std::string::npos)
			return std::nullopt;
		start = end + 1;
	}
}

}	// namespace browser_e2e
