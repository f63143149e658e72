// Runs one of this build's tools as a program and keeps what it printed,
// in the plain C locale so that the desktop's type descriptions are the
// English ones whatever language the machine speaks.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

struct ToolRun {
	int exitCode = -1;
	std::string out;
	std::string err;
};

inline std::string
ReadWhole(const std::string& path)
{
	std::ifstream input(path, std::ios::binary);
	std::ostringstream text;
	text << input.rdbuf();
	return text.str();
}

// Output goes through files in scratchFolder, so a tool that prints a lot
// never blocks on a pipe nobody reads.
inline ToolRun
RunTool(const std::string& scratchFolder, const std::string& tool,
	std::vector<std::string> arguments)
{
	std::string program = std::string(HOLLISK_TOOLS_DIR) + "/" + tool;
	std::string outPath = scratchFolder + "/tool.out", errPath = scratchFolder + "/tool.err";
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(),
		O_WRONLY | O_CREAT | O_TRUNC, 0644);
	posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(),
		O_WRONLY | O_CREAT | O_TRUNC, 0644);

	std::vector<std::string> environment;
	for (char** each = environ; *each != nullptr; each++) {
		std::string variable = *each;
		if (variable.rfind("LC_ALL=", 0) != 0 && variable.rfind("LANGUAGE=", 0) != 0)
			environment.push_back(variable);
	}
	environment.push_back("LC_ALL=C");
	std::vector<char*> envp;
	for (std::string& variable : environment)
		envp.push_back(variable.data());
	envp.push_back(nullptr);

	std::vector<char*> argv{program.data()};
	for (std::string& argument : arguments)
		argv.push_back(argument.data());
	argv.push_back(nullptr);

	ToolRun run;
	pid_t child;
	int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(),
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
