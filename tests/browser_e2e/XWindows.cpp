#include "XWindows.h"

#include "ChildProcess.h"
#include "TestXServer.h"

#include <testsupport/Eventually.h>
#include <testsupport/TemporaryFolder.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>
#include <unistd.h>

namespace browser_e2e {

namespace {

std::string
Xdotool()
{
	std::optional<std::string> program = FindProgram("xdotool");
	return program ? *program : "xdotool";
}

}	// namespace


bool
HaveInputTools()
{
	return FindProgram("xdotool") && FindProgram("import");
}


XWindowId
WaitForWindow(pid_t pid, const char* title, bigtime_t timeout)
{
	// Polled rather than --sync, which would wait without a deadline.
	const std::string pattern = std::string("^") + title + "$";
	XWindowId window = 0;
	(void)testsupport::WaitUntil([&] {
		std::string output;
		if (RunProgram({Xdotool(), "search", "--all", "--onlyvisible", "--pid",
				std::to_string(pid), "--name", pattern}, &output) == 0)
			window = strtoul(output.c_str(), nullptr, 10);
		return window != 0;
	}, std::chrono::microseconds(timeout));
	return window;
}


bool
ClickInWindow(XWindowId window, int x, int y)
{
	return RunProgram({Xdotool(), "mousemove", "--window", std::to_string(window),
		std::to_string(x), std::to_string(y), "click", "1"}) == 0;
}


bool
ClickOnScreen(int x, int y, int button, const char* held)
{
	std::vector<std::string> command{Xdotool(), "mousemove", std::to_string(x),
		std::to_string(y)};
	// In one run of xdotool, so that the key is down for this click alone.
	if (held != nullptr)
		command.insert(command.end(), {"keydown", held});
	command.insert(command.end(), {"click", std::to_string(button)});
	if (held != nullptr)
		command.insert(command.end(), {"keyup", held});
	return RunProgram(command) == 0;
}


bool
PressKey(const char* key)
{
	return RunProgram({Xdotool(), "key", key}) == 0;
}


QRect
WindowFrame(XWindowId window)
{
	std::string output;
	if (RunProgram({Xdotool(), "getwindowgeometry", "--shell", std::to_string(window)},
			&output) != 0) {
		return QRect();
	}
	int x = 0, y = 0, width = 0, height = 0;
	std::istringstream lines(output);
	std::string line;
	while (std::getline(lines, line)) {
		sscanf(line.c_str(), "X=%d", &x);
		sscanf(line.c_str(), "Y=%d", &y);
		sscanf(line.c_str(), "WIDTH=%d", &width);
		sscanf(line.c_str(), "HEIGHT=%d", &height);
	}
	return QRect(x, y, width, height);
}


QImage
GrabScreen()
{
	std::optional<std::string> import = FindProgram("import");
	std::optional<std::string> display = TestDisplay(nullptr);
	if (!import || !display)
		return QImage();
	const testsupport::TemporaryFolder folder;
	const std::string shot = folder.Path() + "/screen.png";
	QImage image;
	if (RunProgram({*import, "-display", *display, "-window", "root", "png:" + shot}) == 0)
		image.load(QString::fromStdString(shot));
	return image;
}

}	// namespace browser_e2e
