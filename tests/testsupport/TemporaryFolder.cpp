#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace testsupport {

namespace {

constexpr const char* kNowhere = "/proc/self/hollisk-no-folder";


// Empties the open folder entry by entry relative to its descriptor, so that
// no path grows with the depth of the tree.
void
EmptyFolder(int folder)
{
	std::vector<std::string> names;
	if (DIR* listing = fdopendir(dup(folder))) {
		while (dirent* entry = readdir(listing)) {
			if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
				names.emplace_back(entry->d_name);
		}
		closedir(listing);
	}
	for (const std::string& name : names) {
		struct stat info;
		if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
			continue;
		if (!S_ISDIR(info.st_mode)) {
			(void)unlinkat(folder, name.c_str(), 0);
			continue;
		}
		// A test may have taken its own rights away from the folder.
		(void)fchmodat(folder, name.c_str(), S_IRWXU, 0);
		const int child = openat(folder, name.c_str(),
			O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
		if (child >= 0) {
			EmptyFolder(child);
			close(child);
		}
		(void)unlinkat(folder, name.c_str(), AT_REMOVEDIR);
	}
}

}	// namespace


TemporaryFolder::TemporaryFolder(const std::string& base)
{
	std::string pattern = base + "/hollisk-test-XXXXXX";
	if (mkdtemp(pattern.data()) == nullptr) {
		ADD_FAILURE() << "cannot make a folder in " << base << ": " << strerror(errno);
		// A path below which nothing can be made, rather than none: a test
		// that goes on writes nowhere instead of below the root.
		fPath = kNowhere;
		return;
	}
	char* real = realpath(pattern.c_str(), nullptr);
	fPath = real != nullptr ? real : pattern;
	free(real);
	fMade = true;
}


TemporaryFolder::~TemporaryFolder()
{
	if (!fMade)
		return;
	(void)chmod(fPath.c_str(), S_IRWXU);
	const int folder = open(fPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
	if (folder >= 0) {
		EmptyFolder(folder);
		close(folder);
	}
	(void)rmdir(fPath.c_str());
}


std::string
TemporaryFolder::DefaultBase()
{
	const char* tmp = getenv("TMPDIR");
	const std::string base = tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
	struct statfs info;
	if (statfs(base.c_str(), &info) == 0 && info.f_type == TMPFS_MAGIC)
		return "/var/tmp";
	return base;
}

}	// namespace testsupport
