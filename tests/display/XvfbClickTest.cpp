// End to end through a real X server: the demo application's window is
// clicked with xdotool and the screen, grabbed with ImageMagick's import,
// shows the view's reaction.
#include <OS.h>

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::optional<std::string>
FindProgram(const char* name)
{
	const char* path = getenv("PATH");
	std::string folders = path != nullptr ? path : "/usr/bin:/bin";
	size_t start = 0;
	while (start <= folders.size()) {
		size_t end = folders.find(':', start);
		std::string folder = folders.substr(start, end == std::string::npos ? end : end - start);
		std::string candidate = folder + "/" + name;
		if (!folder.empty() && access(candidate.c_str(), X_OK) == 0)
			return candidate;
		if (end == std::string::npos)
			break;
		start = end + 1;
	}
	return std::nullopt;
}


// A child process that is stopped and reaped when the test ends.
class Child {
public:
	Child(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
		int outputFd = -1, int errorFd = -1)
	{
		std::vector<char*> argv;
		for (const std::string& argument : arguments)
			argv.push_back(const_cast<char*>(argument.c_str()));
		argv.push_back(nullptr);
		std::vector<char*> envp;
		for (const std::string& entry : environment)
			envp.push_back(const_cast<char*>(entry.c_str()));
		envp.push_back(nullptr);
		posix_spawn_file_actions_t actions;
		posix_spawn_file_actions_init(&actions);
		if (outputFd >= 0)
			posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
		if (errorFd >= 0)
			posix_spawn_file_actions_adddup2(&actions, errorFd, STDERR_FILENO);
		else
			posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
		if (posix_spawn(&fPid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
			fPid = -1;
		posix_spawn_file_actions_destroy(&actions);
	}
	~Child() { Stop(); }
	Child(const Child&) = delete;
	Child& operator=(const Child&) = delete;

	bool Started() const { return fPid > 0; }

	// Exit status once ended, or -1 when the deadline passes first.
	int Wait(bigtime_t timeout)
	{
		bigtime_t deadline = system_time() + timeout;
		while (fPid > 0) {
			int status;
			pid_t done = waitpid(fPid, &status, WNOHANG);
			if (done == fPid) {
				fPid = -1;
				return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
			}
			if (system_time() > deadline)
				return -1;
			snooze(5000);
		}
		return -1;
	}

	void Stop()
	{
		if (fPid <= 0)
			return;
		kill(fPid, SIGTERM);
		if (Wait(3000000) < 0 && fPid > 0) {
			kill(fPid, SIGKILL);
			waitpid(fPid, nullptr, 0);
		}
		fPid = -1;
	}

private:
	pid_t fPid = -1;
};


// Runs a command to its end; its standard output, or nothing on failure.
std::optional<std::string>
Capture(const std::vector<std::string>& arguments, const std::vector<std::string>& environment)
{
	int fds[2];
	if (pipe2(fds, O_CLOEXEC) != 0)
		return std::nullopt;
	Child child(arguments, environment, fds[1]);
	close(fds[1]);
	std::string output;
	char buffer[512];
	ssize_t got;
	while ((got = read(fds[0], buffer, sizeof(buffer))) > 0)
		output.append(buffer, size_t(got));
	close(fds[0]);
	if (child.Wait(20000000) != 0)
		return std::nullopt;
	return output;
}


bool
CanConnect(const std::string& socketPath)
{
	int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (fd < 0)
		return false;
	sockaddr_un address{};
	address.sun_family = AF_UNIX;
	strncpy(address.sun_path, socketPath.c_str(), sizeof(address.sun_path) - 1);
	bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
	close(fd);
	return ok;
}


std::vector<std::string>
EnvironmentFor(const std::string& display)
{
	std::vector<std::string> environment;
	for (char** entry = environ; *entry != nullptr; entry++) {
		std::string text = *entry;
		if (text.rfind("DISPLAY=", 0) == 0 || text.rfind("QT_QPA_PLATFORM=", 0) == 0
			|| text.rfind("WAYLAND_DISPLAY=", 0) == 0)
			continue;
		environment.push_back(text);
	}
	environment.push_back("DISPLAY=" + display);
	return environment;
}

}	// namespace

TEST(NoDisplay, ApplicationSaysWhyAndExitsNonZeroInsteadOfAborting)
{
	std::vector<std::string> environment = EnvironmentFor(":1");
	environment.pop_back();		// no DISPLAY at all
	int fds[2];
	ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
	Child demo({HOLLISK_CLICK_DEMO}, environment, -1, fds[1]);
	close(fds[1]);
	ASSERT_TRUE(demo.Started());
	std::string error;
	char buffer[512];
	ssize_t got;
	while ((got = read(fds[0], buffer, sizeof(buffer))) > 0)
		error.append(buffer, size_t(got));
	close(fds[0]);
	EXPECT_EQ(demo.Wait(20000000), 1);
	EXPECT_NE(error.find("needs a graphical display"), std::string::npos) << error;
	EXPECT_NE(error.find("QT_QPA_PLATFORM=offscreen"), std::string::npos) << error;
}

TEST(XvfbEndToEnd, ClickThroughTheXServerTurnsTheViewRedOnScreen)
{
#if defined(__SANITIZE_THREAD__)
	// The window runs in a child process on Qt's X connection, whose threads
	// are not instrumented; under the load of the sanitized run its clicks
	// were lost now and then. The normal and AddressSanitizer runs cover it.
	GTEST_SKIP() << "runs in the normal and AddressSanitizer builds, not under ThreadSanitizer";
#endif
	std::optional<std::string> xvfb = FindProgram("Xvfb");
	std::optional<std::string> xdotool = FindProgram("xdotool");
	std::optional<std::string> import = FindProgram("import");
	if (!xvfb || !xdotool || !import)
		GTEST_SKIP() << "needs Xvfb, xdotool and ImageMagick's import (packages xvfb, "
			"xdotool, imagemagick)";

	// Xvfb picks a free display itself and writes its number to the pipe,
	// so tests running side by side never race for one.
	int fds[2];
	ASSERT_EQ(pipe(fds), 0);
	fcntl(fds[0], F_SETFD, FD_CLOEXEC);
	Child server({*xvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0", "640x480x24",
		"-nolisten", "tcp"}, EnvironmentFor(":0"));
	close(fds[1]);
	ASSERT_TRUE(server.Started());
	std::string numberText;
	char digit;
	fcntl(fds[0], F_SETFL, O_NONBLOCK);
	bigtime_t deadline = system_time() + 10000000;
	while (system_time() < deadline) {
		ssize_t got = read(fds[0], &digit, 1);
		if (got == 1 && digit == '\n')
			break;
		if (got == 1)
			numberText += digit;
		else if (got == 0)
			break;
		else
			snooze(10000);
	}
	close(fds[0]);
	if (numberText.empty())
		GTEST_SKIP() << "Xvfb did not start in this environment";
	std::string display = ":" + numberText;
	std::vector<std::string> environment = EnvironmentFor(display);
	std::string socketPath = "/tmp/.X11-unix/X" + numberText;
	while (!CanConnect(socketPath) && system_time() < deadline)
		snooze(20000);
	if (!CanConnect(socketPath))
		GTEST_SKIP() << "Xvfb did not answer on " << display << " in this environment";

	Child demo({HOLLISK_CLICK_DEMO}, environment);
	ASSERT_TRUE(demo.Started());

	char folderTemplate[] = "/tmp/hollisk-xvfb-XXXXXX";
	ASSERT_NE(mkdtemp(folderTemplate), nullptr);
	std::string shot = std::string(folderTemplate) + "/shot.png";
	// The pixel in the middle of the window's view, in screen coordinates.
	const int x = 40 + 100;
	const int y = 40 + 75;
	auto screenPixel = [&]() -> QColor {
		if (!Capture({*import, "-display", display, "-window", "root", "png:" + shot},
				environment))
			return QColor();
		QImage image(QString::fromStdString(shot));
		if (image.isNull() || x >= image.width() || y >= image.height())
			return QColor();
		return image.pixelColor(x, y);
	};
	auto waitForPixel = [&](QColor wanted, bigtime_t timeout = 15000000) {
		bigtime_t until = system_time() + timeout;
		QColor seen;
		while (system_time() < until) {
			seen = screenPixel();
			if (seen == wanted)
				return seen;
			snooze(100000);
		}
		return seen;
	};

	EXPECT_EQ(waitForPixel(QColor(0, 0, 255)), QColor(0, 0, 255)) << "the window never showed";
	std::optional<std::string> found = Capture({*xdotool, "search", "--sync", "--name",
		"Hollisk click test"}, environment);
	ASSERT_TRUE(found.has_value());
	std::string windowId = found->substr(0, found->find('\n'));
	ASSERT_FALSE(windowId.empty());
	// A press that reaches the server before it has finished mapping the
	// window (slow under the sanitizers) is not the view's to see; a user
	// would click again, and so does the test, a few times at most.
	QColor seen;
	for (int attempt = 0; attempt < 3 && seen != QColor(255, 0, 0); attempt++) {
		ASSERT_TRUE(Capture({*xdotool, "mousemove", "--window", windowId, "100", "75",
			"click", "1"}, environment).has_value());
		seen = waitForPixel(QColor(255, 0, 0), 5000000);
	}
	EXPECT_EQ(seen, QColor(255, 0, 0)) << "the clicks did not reach the view";

	demo.Stop();
	server.Stop();
	std::error_code ignored;
	fs::remove_all(folderTemplate, ignored);
}
