// An X server of the test's own (Xvfb) on a display number it picks itself,
// so that tests running side by side never share or race for one. Unlike
// the end-to-end tests' server it belongs to one test, which may take it
// away under its clients.
#pragma once

#include <ChildProcess.h>
#include <TestXServer.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace display_test {

class XvfbServer {
public:
	// Starts the server and waits until it answers.
	XvfbServer();
	~XvfbServer();
	XvfbServer(const XvfbServer&) = delete;
	XvfbServer& operator=(const XvfbServer&) = delete;

	bool Started() const { return fServer != nullptr; }
	// Why it did not start: missing or failing Xvfb.
	const std::string& Why() const { return fWhy; }
	// ":N".
	const std::string& Display() const { return fDisplay; }

	// Kills the server at once, as a crash would, and reaps it.
	void Kill();

private:
	std::unique_ptr<browser_e2e::ChildProcess> fServer;
	std::string fDisplay;
	std::string fWhy;
};

// The command as run on that display (":N"), through env: the test process
// itself runs on Qt's offscreen platform, which the program must not inherit.
std::vector<std::string> OnDisplay(const std::string& display,
	const std::vector<std::string>& command);

using browser_e2e::FindProgram;

}	// namespace display_test
