#include "ToolRun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace testsupport {

namespace {

std::string
ReadWhole(const std::string& path)
{
	std::ifstream input(path, std::ios::binary);
	std::ostringstream text;
	text << input.rdbuf();
	return text.str();
}


std::string
NameOf(const std::string& variable)
{
	return variable.substr(0, variable.find('='));
}

}	// namespace


ToolRun
RunTool(const std::string& program, const std::vector<std::string>& arguments,
	const std::string& scratchFolder, const std::vector<std::string>& changes)
{
	const std::string outPath = scratchFolder + "/tool.out";
	const std::string errPath = scratchFolder + "/tool.err";
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(),
		O_WRONLY | O_CREAT | O_TRUNC, 0644);
	posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(),
		O_WRONLY | O_CREAT | O_TRUNC, 0644);

	std::vector<std::string> environment;
	for (char** each = environ; *each != nullptr; each++) {
		const std::string variable = *each;
		bool changed = false;
		for (const std::string& change : changes)
			changed = changed || NameOf(change) == NameOf(variable);
		if (!changed)
			environment.push_back(variable);
	}
	for (const std::string& change : changes) {
		if (change.find('=') != std::string::npos)
			environment.push_back(change);
	}
	std::vector<char*> envp;
	for (std::string& variable : environment)
		envp.push_back(variable.data());
	envp.push_back(nullptr);

	std::vector<std::string> words{program};
	words.insert(words.end(), arguments.begin(), arguments.end());
	std::vector<char*> argv;
	for (std::string& word : words)
		argv.push_back(word.data());
	argv.push_back(nullptr);

	ToolRun run;
	pid_t child;
	const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(),
		envp.data());
	posix_spawn_file_actions_destroy(&actions);
	EXPECT_EQ(spawned, 0) << program;
	if (spawned != 0)
		return run;
	int status = 0;
	EXPECT_EQ(waitpid(child, &status, 0), child);
	run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	run.out = ReadWhole(outPath);
	run.err = ReadWhole(errPath);
	return run;
}

}	// namespace testsupport
