// The folders of links that show saved queries' matches, made and filled
// through open folder descriptors.

#include "MatchesFolderPrivate.h"

#include <Descriptors.h>
#include <Errors.h>
#include <PathNamespace.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr const char* kFolderName = "hollisk-queries";
constexpr mode_t kPrivateMode = 0700;


// Opens the folder name below parent (an open folder, or AT_FDCWD for an
// absolute name), making it when missing. A link in its place, or a folder
// of another user, is refused: whoever could place it could see or redirect
// what goes in.
[[nodiscard]] status_t
OpenPrivateFolder(int parent, const std::string& name, UniqueFd* folder)
{
	if (mkdirat(parent, name.c_str(), kPrivateMode) != 0 && errno != EEXIST)
		return StatusFromErrno(errno);
	UniqueFd fd(openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
	if (!fd.IsValid())
		return errno == ELOOP ? B_NOT_ALLOWED : StatusFromErrno(errno);
	struct stat st;
	if (fstat(fd.Get(), &st) != 0)
		return StatusFromErrno(errno);
	if (st.st_uid != geteuid())
		return B_NOT_ALLOWED;
	if ((st.st_mode & 0777) != kPrivateMode && fchmod(fd.Get(), kPrivateMode) != 0)
		return StatusFromErrno(errno);
	*folder = std::move(fd);
	return B_OK;
}


// The process's own folder in /tmp, made at the first call.
[[nodiscard]] status_t
TemporaryBase(std::string* base)
{
	static std::mutex lock;
	static std::string made;
	std::lock_guard<std::mutex> guard(lock);
	if (made.empty()) {
		std::string pattern = std::string("/tmp/") + kFolderName + "-XXXXXX";
		if (mkdtemp(pattern.data()) == nullptr)
			return StatusFromErrno(errno);
		made = pattern;
	}
	*base = made;
	return B_OK;
}


// Where the query folders go: "hollisk-queries" in the runtime folder of
// the session, which the desktop keeps private and clears at logout; else
// the process's own temporary folder.
[[nodiscard]] status_t
OpenBase(UniqueFd* fd, std::string* path)
{
	const char* runtime = getenv("XDG_RUNTIME_DIR");
	if (runtime != nullptr && runtime[0] == '/') {
		UniqueFd runtimeFd(open(runtime, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
		if (runtimeFd.IsValid() && OpenPrivateFolder(runtimeFd.Get(), kFolderName, fd) == B_OK) {
			*path = JoinPath(runtime, kFolderName);
			return B_OK;
		}
	}
	std::string base;
	if (status_t status = TemporaryBase(&base); status != B_OK)
		return status;
	if (status_t status = OpenPrivateFolder(AT_FDCWD, base, fd); status != B_OK)
		return status;
	*path = base;
	return B_OK;
}


std::string
LeafOf(const std::string& path)
{
	size_t slash = path.find_last_of('/');
	return slash == std::string::npos ? path : path.substr(slash + 1);
}


// The folder's entries that are links are removed; the names of the rest
// are returned.
[[nodiscard]] status_t
RemoveLinks(int folder, std::set<std::string>* kept)
{
	// The listing gets a descriptor of its own: closedir closes it.
	int listingFd = dup(folder);
	if (listingFd < 0)
		return StatusFromErrno(errno);
	DIR* listing = fdopendir(listingFd);
	if (listing == nullptr) {
		close(listingFd);
		return StatusFromErrno(errno);
	}
	std::vector<std::string> links;
	while (dirent* entry = readdir(listing)) {
		std::string name = entry->d_name;
		if (name == "." || name == "..")
			continue;
		struct stat st;
		if (fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
			links.push_back(name);
		else
			kept->insert(name);
	}
	closedir(listing);
	for (const std::string& name : links) {
		if (unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT)
			return StatusFromErrno(errno);
	}
	return B_OK;
}

}	// namespace


std::string
SafeEntryName(const std::string& name)
{
	if (name.empty())
		return "_";
	if (name == "." || name == "..")
		return "_" + name;
	std::string safe = name;
	for (char& c : safe) {
		if (c == '/')
			c = '_';
	}
	return safe;
}


std::vector<std::string>
UniqueNames(const std::vector<std::string>& leaves, const std::set<std::string>& taken)
{
	std::set<std::string> used = taken;
	std::vector<std::string> names;
	names.reserve(leaves.size());
	for (const std::string& leaf : leaves) {
		std::string name = leaf;
		for (int copy = 2; used.count(name) > 0; copy++)
			name = leaf + " (" + std::to_string(copy) + ")";
		used.insert(name);
		names.push_back(std::move(name));
	}
	return names;
}


status_t
MakeMatchesFolder(dev_t device, ino_t node, const std::string& leaf, UniqueFd* folder,
	std::string* path)
{
	UniqueFd base;
	std::string basePath;
	if (status_t status = OpenBase(&base, &basePath); status != B_OK)
		return status;
	char key[64];
	snprintf(key, sizeof(key), "%llx-%llx", (unsigned long long)device,
		(unsigned long long)node);
	UniqueFd keyFolder;
	if (status_t status = OpenPrivateFolder(base.Get(), key, &keyFolder); status != B_OK)
		return status;
	const std::string name = SafeEntryName(leaf);
	if (status_t status = OpenPrivateFolder(keyFolder.Get(), name, folder); status != B_OK)
		return status;
	*path = JoinPath(JoinPath(basePath, key), name);
	return B_OK;
}


status_t
ReplaceLinks(int folder, const std::vector<std::string>& targets)
{
	std::set<std::string> kept;
	if (status_t status = RemoveLinks(folder, &kept); status != B_OK)
		return status;

	std::vector<std::string> leaves;
	leaves.reserve(targets.size());
	for (const std::string& target : targets)
		leaves.push_back(SafeEntryName(LeafOf(target)));
	const std::vector<std::string> names = UniqueNames(leaves, kept);
	for (size_t i = 0; i < targets.size(); i++) {
		if (symlinkat(targets[i].c_str(), folder, names[i].c_str()) != 0)
			return StatusFromErrno(errno);
	}
	return B_OK;
}

}	// namespace platform
