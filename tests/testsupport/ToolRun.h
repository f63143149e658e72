// Runs a program (one of this build's tools) to its end and keeps what it
// printed. Output goes through files in a scratch folder, so a program that
// prints a lot never blocks on a pipe nobody reads.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct ToolRun {
	int exitCode = -1;	// -1 when it did not start or did not exit
	std::string out;
	std::string err;
};

// changes: "NAME=value" sets a variable for the program, "NAME" leaves it
// out; the rest of the test's environment is the program's.
ToolRun RunTool(const std::string& program, const std::vector<std::string>& arguments,
	const std::string& scratchFolder, const std::vector<std::string>& changes = {});

}	// namespace testsupport
