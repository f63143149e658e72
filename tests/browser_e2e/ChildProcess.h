// ChildProcess: a program the end-to-end tests start beside themselves (the
// browser, the platform's tools, xdotool, ImageMagick), with the test
// process's environment; ended and reaped when the object goes, so that a
// failing test leaves nothing running.
#pragma once

#include <OS.h>

#include <string>
#include <vector>

#include <sys/types.h>

namespace browser_e2e {

// Long enough for a tool under the sanitizers on a loaded machine.
constexpr bigtime_t kProgramTimeout = 60000000;

class ChildProcess {
public:
	// arguments[0] is looked up in PATH unless it holds a slash. Standard
	// output and errors go to outputFd when given, else to /dev/null.
	explicit ChildProcess(const std::vector<std::string>& arguments, int outputFd = -1);
	~ChildProcess();
	ChildProcess(const ChildProcess&) = delete;
	ChildProcess& operator=(const ChildProcess&) = delete;

	bool Started() const { return fPid > 0 || fEnded; }
	// Why it did not start: an errno code.
	int Error() const { return fError; }
	pid_t Pid() const { return fPid; }

	// The exit status, 128 + the signal for a killed program, or -1 when
	// timeout (microseconds) passed first; the same again once ended.
	int Wait(bigtime_t timeout);
	// Whether it still runs, without waiting.
	bool Running() { return Wait(0) < 0; }
	// Ends it, politely first.
	void Stop();

private:
	// Whether it ended, and was reaped; options as for waitpid.
	bool Reaped(int options);

	pid_t fPid = -1;
	int fError = 0;
	bool fEnded = false;
	int fStatus = -1;
};


// Runs a program to its end; its exit status, or -1 when it could not start
// or outlived timeout (it is killed then). What it printed, errors included,
// goes to *output when given.
int RunProgram(const std::vector<std::string>& arguments, std::string* output = nullptr,
	bigtime_t timeout = kProgramTimeout);

// What a program wrote to the file it was given as its output.
std::string Printed(int fd);

// The command as a shell would show it, for failure messages.
std::string CommandLine(const std::vector<std::string>& arguments);

}	// namespace browser_e2e
