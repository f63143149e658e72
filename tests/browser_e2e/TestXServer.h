// The X server the end-to-end tests show windows on: an Xvfb of the test
// process's own, on a display number it picks itself, so that test
// processes running side by side never share or race for one.
#pragma once

#include <OS.h>

#include <optional>
#include <string>

namespace browser_e2e {

// Starts the server on first use and points DISPLAY at it (dropping any
// QT_QPA_PLATFORM and WAYLAND_DISPLAY), for this process and the programs
// it starts. The display's name (":N"), or nothing when Xvfb is missing or
// did not start, with the reason in *why. The server stays for the life of
// the process and the kernel ends it when the process ends: Qt's connection
// to it is never closed, and must not see it go while the process still
// runs.
std::optional<std::string> TestDisplay(std::string* why);

// The full path of a program found in PATH.
std::optional<std::string> FindProgram(const char* name);

// What starting an Xvfb of one's own takes, for the tests that start their
// own: the display number the server writes to fd (-displayfd), a line,
// read until the deadline (empty when the server ends without one or takes
// longer); then waiting until that display answers on its socket.
std::string ReadDisplayNumber(int fd, bigtime_t deadline);
bool WaitUntilAnswering(const std::string& number, bigtime_t deadline);

}	// namespace browser_e2e
