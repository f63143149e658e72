// Test helper: a temporary folder where the argument recorder program
// (RecordArgs) leaves what each of its runs was started with.
#pragma once

#include <testsupport/TemporaryFolder.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

struct RecordedRun {
	pid_t parent = -1;
	std::string workingDirectory;
	std::vector<int> inheritedDescriptors;
	std::vector<std::string> arguments;
};

class RecordedRuns {
public:
	// Makes the folder and points HOLLISK_RECORD_DIR at it.
	RecordedRuns();
	~RecordedRuns();
	RecordedRuns(const RecordedRuns&) = delete;
	RecordedRuns& operator=(const RecordedRuns&) = delete;

	std::filesystem::path Folder() const { return fFolder.Path(); }

	// Waits (through the suite's deadline) until at least count runs were
	// recorded; returns all of them, ordered by their arguments.
	std::vector<RecordedRun> WaitFor(size_t count) const;
	// The runs recorded so far.
	std::vector<RecordedRun> Current() const;

	// The recorder program's path.
	static std::string Program();

private:
	testsupport::TemporaryFolder fFolder;
};

// Waits until pid is gone (reaped, not a zombie), up to the suite's deadline.
bool WaitUntilGone(pid_t pid);
