// A stand-in for launched programs: writes what it was started with to
// $HOLLISK_RECORD_DIR/<pid>.args, then exits with $HOLLISK_RECORD_EXIT (0).
//
// Lines: "ppid N", "cwd PATH", one "fd N" per descriptor above stderr it
// inherited, then "arg TEXT" per argument, argv[0] first. The file appears
// whole (written aside, then renamed), so a test may read it once it exists.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <dirent.h>
#include <unistd.h>

int
main(int argc, char** argv)
{
	std::vector<int> inherited;
	if (DIR* fds = opendir("/proc/self/fd")) {
		int own = dirfd(fds);
		while (dirent* entry = readdir(fds)) {
			int fd = atoi(entry->d_name);
			if (entry->d_name[0] != '.' && fd > 2 && fd != own)
				inherited.push_back(fd);
		}
		closedir(fds);
	}

	const char* dir = getenv("HOLLISK_RECORD_DIR");
	if (dir == nullptr)
		return 2;
	std::string base = std::string(dir) + "/" + std::to_string(getpid());
	FILE* out = fopen((base + ".tmp").c_str(), "w");
	if (out == nullptr)
		return 3;
	char cwd[4096];
	fprintf(out, "ppid %d\n", int(getppid()));
	fprintf(out, "cwd %s\n", getcwd(cwd, sizeof(cwd)) != nullptr ? cwd : "?");
	for (int fd : inherited)
		fprintf(out, "fd %d\n", fd);
	for (int i = 0; i < argc; i++)
		fprintf(out, "arg %s\n", argv[i]);
	if (fclose(out) != 0 || rename((base + ".tmp").c_str(), (base + ".args").c_str()) != 0)
		return 4;
	const char* exitCode = getenv("HOLLISK_RECORD_EXIT");
	return exitCode != nullptr ? atoi(exitCode) : 0;
}
