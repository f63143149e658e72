#include "RecordedRuns.h"

#include <testsupport/Eventually.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>

#include <signal.h>
#include <unistd.h>

namespace fs = std::filesystem;

RecordedRuns::RecordedRuns()
{
	setenv("HOLLISK_RECORD_DIR", fFolder.Path().c_str(), 1);
}


RecordedRuns::~RecordedRuns()
{
	unsetenv("HOLLISK_RECORD_DIR");
}


std::vector<RecordedRun>
RecordedRuns::Current() const
{
	std::vector<RecordedRun> runs;
	std::error_code error;
	for (const auto& entry : fs::directory_iterator(fFolder.Path(), error)) {
		if (entry.path().extension() != ".args")
			continue;
		std::ifstream in(entry.path());
		RecordedRun run;
		std::string line;
		while (std::getline(in, line)) {
			if (line.rfind("ppid ", 0) == 0)
				run.parent = atoi(line.c_str() + 5);
			else if (line.rfind("cwd ", 0) == 0)
				run.workingDirectory = line.substr(4);
			else if (line.rfind("fd ", 0) == 0)
				run.inheritedDescriptors.push_back(atoi(line.c_str() + 3));
			else if (line.rfind("arg ", 0) == 0)
				run.arguments.push_back(line.substr(4));
		}
		runs.push_back(std::move(run));
	}
	std::sort(runs.begin(), runs.end(), [](const RecordedRun& a, const RecordedRun& b) {
		return a.arguments < b.arguments;
	});
	return runs;
}


std::vector<RecordedRun>
RecordedRuns::WaitFor(size_t count) const
{
	std::vector<RecordedRun> runs;
	(void)testsupport::WaitUntil([&] {
		runs = Current();
		return runs.size() >= count;
	});
	return runs;
}


std::string
RecordedRuns::Program()
{
	return HOLLISK_RECORD_ARGS_PROGRAM;
}


bool
WaitUntilGone(pid_t pid)
{
	// A zombie still answers kill(0); only a reaped child is gone.
	return testsupport::WaitUntil([pid] { return kill(pid, 0) != 0 && errno == ESRCH; });
}
