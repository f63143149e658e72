#include "RecordedRuns.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <signal.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr auto kDeadline = std::chrono::seconds(10);
constexpr auto kPoll = std::chrono::milliseconds(5);


fs::path
MakeTemporaryFolder()
{
	std::string pattern = (fs::temp_directory_path() / "hollisk-tracker-XXXXXX").string();
	char* made = mkdtemp(pattern.data());
	return made != nullptr ? fs::path(made) : fs::path();
}

}	// namespace


TemporaryFolder::TemporaryFolder()
	:
	fPath(MakeTemporaryFolder())
{
}


TemporaryFolder::~TemporaryFolder()
{
	std::error_code ignored;
	fs::remove_all(fPath, ignored);
}


RecordedRuns::RecordedRuns()
	:
	fFolder(MakeTemporaryFolder())
{
	setenv("HOLLISK_RECORD_DIR", fFolder.c_str(), 1);
}


RecordedRuns::~RecordedRuns()
{
	unsetenv("HOLLISK_RECORD_DIR");
	std::error_code ignored;
	fs::remove_all(fFolder, ignored);
}


std::vector<RecordedRun>
RecordedRuns::Current() const
{
	std::vector<RecordedRun> runs;
	std::error_code error;
	for (const auto& entry : fs::directory_iterator(fFolder, error)) {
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
	auto deadline = std::chrono::steady_clock::now() + kDeadline;
	std::vector<RecordedRun> runs = Current();
	while (runs.size() < count && std::chrono::steady_clock::now() < deadline) {
		std::this_thread::sleep_for(kPoll);
		runs = Current();
	}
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
	auto deadline = std::chrono::steady_clock::now() + kDeadline;
	while (std::chrono::steady_clock::now() < deadline) {
		// A zombie still answers kill(0); only a reaped child is gone.
		if (kill(pid, 0) != 0 && errno == ESRCH)
			return true;
		std::this_thread::sleep_for(kPoll);
	}
	return false;
}
