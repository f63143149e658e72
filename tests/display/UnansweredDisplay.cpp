#include "UnansweredDisplay.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace display_test {

namespace {

// Far above the numbers Xvfb picks for itself, which start low.
constexpr int kFirstNumber = 700;
constexpr int kLastNumber = 999;
constexpr char kSocketFolder[] = "/tmp/.X11-unix";

}	// namespace


UnansweredDisplay::UnansweredDisplay(Kind kind)
{
	// A socket folder another user's server made may refuse us; then only
	// "nothing listens" can be had, and that needs no folder.
	mkdir(kSocketFolder, 01777);
	for (int number = kFirstNumber; number <= kLastNumber; number++) {
		if (Claim(number))
			break;
	}
	if (fLockPath.empty()) {
		fWhy = "no free display number between :" + std::to_string(kFirstNumber) + " and :"
			+ std::to_string(kLastNumber);
		return;
	}
	if (kind == Kind::kNothingListens)
		return;

	fListener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	sockaddr_un address{};
	address.sun_family = AF_UNIX;
	strncpy(address.sun_path, fSocketPath.c_str(), sizeof(address.sun_path) - 1);
	fBound = fListener >= 0
		&& bind(fListener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
	if (!fBound || listen(fListener, 16) != 0 || pipe2(fStopPipe, O_CLOEXEC) != 0) {
		fWhy = std::string("cannot listen on ") + fSocketPath + ": " + strerror(errno);
		fDisplay.clear();
		return;
	}
	fAnswerer = std::thread([this] { HangUpOnEveryone(); });
}


UnansweredDisplay::~UnansweredDisplay()
{
	if (fAnswerer.joinable()) {
		(void)write(fStopPipe[1], "x", 1);
		fAnswerer.join();
	}
	for (int fd : {fListener, fStopPipe[0], fStopPipe[1]}) {
		if (fd >= 0)
			close(fd);
	}
	if (fBound)
		unlink(fSocketPath.c_str());
	if (!fLockPath.empty())
		unlink(fLockPath.c_str());
}


// Takes the number the way X servers do: a lock file made exclusively,
// holding the owner's process id, and no socket of that number about.
bool
UnansweredDisplay::Claim(int number)
{
	const std::string lockPath = "/tmp/.X" + std::to_string(number) + "-lock";
	const std::string socketPath = std::string(kSocketFolder) + "/X" + std::to_string(number);
	struct stat existing;
	if (lstat(socketPath.c_str(), &existing) == 0)
		return false;
	int fd = open(lockPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444);
	if (fd < 0)
		return false;
	char pid[16];
	int length = snprintf(pid, sizeof(pid), "%10d\n", int(getpid()));
	bool written = write(fd, pid, size_t(length)) == length;
	close(fd);
	if (!written || lstat(socketPath.c_str(), &existing) == 0) {
		unlink(lockPath.c_str());
		return false;
	}
	fLockPath = lockPath;
	fSocketPath = socketPath;
	fDisplay = ":" + std::to_string(number);
	return true;
}


void
UnansweredDisplay::HangUpOnEveryone()
{
	for (;;) {
		pollfd waits[2] = {{fListener, POLLIN, 0}, {fStopPipe[0], POLLIN, 0}};
		if (poll(waits, 2, -1) < 0 && errno != EINTR)
			return;
		if ((waits[1].revents & POLLIN) != 0)
			return;
		if ((waits[0].revents & POLLIN) != 0) {
			int client = accept4(fListener, nullptr, nullptr, SOCK_CLOEXEC);
			if (client >= 0)
				close(client);
		}
	}
}

}	// namespace display_test
