/*
 * Makes a tree of small files with extended attributes on the host and runs programs over it,
 * measuring wall and CPU time. Counts and paths derive from Folders(), which reads the environment
 * once and keeps the result, so the variable must be set before the first call. Tree() fills the
 * disk only when the marker is missing, then names the tree as boot volume through the
 * environment.
 */
#include "BenchTree.h"

#include <StorageTesting.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

extern char** environ;

namespace storagebench {

int
Folders()
{
	static const int folders = [] {
		const char* files = getenv("HOLLISK_BENCH_FILES");
		const long asked = files != nullptr ? strtol(files, nullptr, 10) : 0;
		// Rounds down to whole folders: 120 files asked for give 2 folders, so Files() is 100.
		// Unset, not a number or below 50 gives 2000 folders.
		return asked >= kFilesPerFolder ? int(asked / kFilesPerFolder) : 2000;
	}();
	return folders;
}


int
Files()
{
	return Folders() * kFilesPerFolder;
}


double
Entries()
{
	// The upper folders round up: 2000 folders need (2000 + 49) / 50 = 40, so the default total is
	// 102041.
	return double(Files() + Folders() + (Folders() + 49) / 50 + 1);
}


std::string
BenchFile(const std::string& root, int n)
{
	// File 2600 is in folder 52, under upper folder 1: /f1/g52/file2600.txt.
	return root + "/f" + std::to_string(n / kFilesPerFolder / 50) + "/g"
		+ std::to_string(n / kFilesPerFolder) + "/file" + std::to_string(n) + ".txt";
}


const std::string&
Tree()
{
	static const std::string root = [] {
		const char* base = getenv("HOLLISK_BENCH_DIR");
		std::string path = std::string(base != nullptr ? base : "/tmp") + "/hollisk-bench-tree"
			+ (Files() == 100000 ? std::string() : "-" + std::to_string(Files()));
		const std::string marker = path + "/.complete";
		// The marker is made last, so a tree whose making was cut short lacks it and is made
		// afresh.
		if (access(marker.c_str(), F_OK) != 0) {
			std::filesystem::remove_all(path);
			std::filesystem::create_directories(path);
			for (int folder = 0; folder < Folders(); folder++) {
				const std::string dir = path + "/f" + std::to_string(folder / 50) + "/g"
					+ std::to_string(folder);
				std::filesystem::create_directories(dir);
				for (int file = 0; file < kFilesPerFolder; file++) {
					const int n = folder * kFilesPerFolder + file;
					const std::string name = BenchFile(path, n);
					::close(::open(name.c_str(), O_CREAT | O_WRONLY, 0644));
					const char* tag = n % 10 == 0 ? "red" : "blue";
					setxattr(name.c_str(), "user.Bench:tag", tag, strlen(tag), 0);
					const int32_t rating = n % 7;
					setxattr(name.c_str(), "user.Bench:rating", &rating, 4, 0);
					const uint8_t code[4] = {'L', 'O', 'N', 'G'};
					setxattr(name.c_str(), "user.beos.type.Bench:rating", code, 4, 0);
					if (n % 2 == 0)
						setxattr(name.c_str(), "user.Bench:note", "some words", 10, 0);
				}
			}
			::close(::open(marker.c_str(), O_CREAT | O_WRONLY, 0644));
		}
		// Done once in each process, also when the tree was already complete.
		setenv("HOLLISK_BOOT", path.c_str(), 1);
		unsetenv("HOLLISK_VOLUMES");
		platform::ResetStorageForTesting();
		return path;
	}();
	return root;
}


double
Seconds(const struct timeval& time)
{
	return double(time.tv_sec) + double(time.tv_usec) / 1e6;
}


namespace {

double
CpuSeconds(int who)
{
	struct rusage usage;
	getrusage(who, &usage);
	return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

}	// namespace


double
ProcessCpuSeconds()
{
	return CpuSeconds(RUSAGE_SELF);
}


double
ThreadCpuSeconds()
{
	return CpuSeconds(RUSAGE_THREAD);
}


bool
RunProgram(const char* const* argv, int cores, double* wallSeconds, double* cpuSeconds)
{
	cpu_set_t allowed;
	sched_getaffinity(0, sizeof(allowed), &allowed);
	cpu_set_t chosen = allowed;
	if (cores > 0) {
		CPU_ZERO(&chosen);
		// With processors 2, 3, 6 and 7 allowed, cores = 2 chooses 2 and 3; asking for more than
		// are allowed takes them all.
		for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cores; cpu++) {
			if (CPU_ISSET(cpu, &allowed)) {
				CPU_SET(cpu, &chosen);
				taken++;
			}
		}
	}
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
	posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
	// The child inherits the affinity of the thread that spawns it.
	sched_setaffinity(0, sizeof(chosen), &chosen);
	const auto start = std::chrono::steady_clock::now();
	pid_t child;
	const bool spawned = posix_spawnp(&child, argv[0], &actions, nullptr,
		const_cast<char**>(argv), environ) == 0;
	// Restored before the result is checked, so a failed spawn does not leave this thread
	// narrowed.
	sched_setaffinity(0, sizeof(allowed), &allowed);
	posix_spawn_file_actions_destroy(&actions);
	if (!spawned)
		return false;
	int status;
	struct rusage usage;
	wait4(child, &status, 0, &usage);
	*wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	*cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
	// A nonzero exit code still counts as a run; a child ended by a signal gives false.
	return WIFEXITED(status);
}


}	// namespace storagebench
