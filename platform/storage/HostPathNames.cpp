// Names of folders at any depth: the working folder, canonical paths and the
// path of an open folder, where the host's own calls stop at PATH_MAX.

#include "HostPaths.h"
#include "PathNamespace.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

#include <dirent.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kMaxLinkHops = 40;

struct DirCloser {
	void operator()(DIR* dir) const { closedir(dir); }
};

// Components of a path, last first, so the walk pops them off the back and
// a link's target goes on in front of the rest.
void
PushComponents(std::string_view path, std::vector<std::string>* pending)
{
	size_t end = path.size();
	while (end > 0) {
		size_t slash = path.rfind('/', end - 1);
		size_t begin = slash == std::string_view::npos ? 0 : slash + 1;
		if (end > begin)
			pending->emplace_back(path.substr(begin, end - begin));
		if (slash == std::string_view::npos)
			break;
		end = slash;
	}
}

// realpath by openat, one name per call: the folder reached so far is held
// open and its canonical path kept beside it, so no call sees a long path.
[[nodiscard]] status_t
WalkToCanonical(std::string_view path, std::string* real)
{
	std::string result = "/";
	UniqueFd folder(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
	if (!folder.IsValid())
		return StatusFromErrno(errno);
	std::vector<std::string> pending;
	PushComponents(path, &pending);
	int hops = 0;
	while (!pending.empty()) {
		std::string name = std::move(pending.back());
		pending.pop_back();
		if (name == ".")
			continue;
		if (name == "..") {
			// The folder is canonical, so its parent is its text's parent.
			if (result == "/")
				continue;
			size_t slash = result.rfind('/');
			result.resize(slash == 0 ? 1 : slash);
			folder.Reset(openat(folder.Get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
			if (!folder.IsValid())
				return StatusFromErrno(errno);
			continue;
		}
		struct stat st;
		if (fstatat(folder.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
			return StatusFromErrno(errno);
		if (S_ISLNK(st.st_mode)) {
			if (++hops > kMaxLinkHops)
				return B_LINK_LIMIT;
			std::string target;
			if (status_t status = ReadLinkAt(folder.Get(), name.c_str(), &target);
					status != B_OK)
				return status;
			if (target.empty())
				return B_ENTRY_NOT_FOUND;
			PushComponents(target, &pending);
			if (target[0] == '/') {
				result = "/";
				folder.Reset(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
				if (!folder.IsValid())
					return StatusFromErrno(errno);
			}
			continue;
		}
		if (!S_ISDIR(st.st_mode))
			return B_NOT_A_DIRECTORY;
		folder.Reset(openat(folder.Get(), name.c_str(),
			O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
		if (!folder.IsValid())
			return StatusFromErrno(errno);
		result = JoinPath(result, name);
	}
	*real = std::move(result);
	return B_OK;
}

// The name under which parent holds the folder child.
[[nodiscard]] status_t
NameInParent(int parent, const struct stat& parentStat, const struct stat& child,
	std::string* name)
{
	UniqueFd listing(openat(parent, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
	if (!listing.IsValid())
		return StatusFromErrno(errno);
	std::unique_ptr<DIR, DirCloser> dir(fdopendir(listing.Get()));
	if (!dir)
		return StatusFromErrno(errno);
	listing.Release();	// the DIR owns it now
	// A mount's root shows its own inode only to stat, not in the listing.
	bool sameDevice = parentStat.st_dev == child.st_dev;
	while (struct dirent* entry = readdir(dir.get())) {
		std::string_view candidate = entry->d_name;
		if (candidate == "." || candidate == "..")
			continue;
		if (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN)
			continue;
		if (sameDevice && entry->d_ino != child.st_ino)
			continue;
		struct stat st;
		if (fstatat(parent, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0
			&& st.st_ino == child.st_ino && st.st_dev == child.st_dev) {
			*name = candidate;
			return B_OK;
		}
	}
	return B_ENTRY_NOT_FOUND;
}

// The path /proc/self/fd gives, when it is short enough for the host to
// give one.
[[nodiscard]] bool
ShortPathOfFd(int fd, std::string* path)
{
	std::string link = "/proc/self/fd/" + std::to_string(fd);
	std::string target;
	if (ReadLinkPath(link, &target) != B_OK || target.empty() || target[0] != '/')
		return false;
	*path = std::move(target);
	return true;
}

}	// namespace


status_t
CurrentHostFolder(std::string* folder)
{
	// Without a buffer the C library allocates one and, where the host stops
	// at PATH_MAX, finds the rest through the parents.
	std::unique_ptr<char, decltype(&free)> current(getcwd(nullptr, 0), &free);
	if (!current)
		return StatusFromErrno(errno);
	*folder = current.get();
	return B_OK;
}


status_t
CanonicalFolder(std::string_view path, std::string* real)
{
	std::string absolute(path);
	if (absolute.empty())
		return B_ENTRY_NOT_FOUND;
	if (absolute[0] != '/') {
		std::string current;
		if (status_t status = CurrentHostFolder(&current); status != B_OK)
			return status;
		absolute = JoinPath(current, absolute);
	}
	if (absolute.size() < PATH_MAX) {
		std::unique_ptr<char, decltype(&free)> resolved(realpath(absolute.c_str(), nullptr),
			&free);
		if (resolved) {
			struct stat st;
			if (stat(resolved.get(), &st) != 0)
				return StatusFromErrno(errno);
			if (!S_ISDIR(st.st_mode))
				return B_NOT_A_DIRECTORY;
			*real = resolved.get();
			return B_OK;
		}
		// Also when only the canonical form is too long.
		if (errno != ENAMETOOLONG)
			return StatusFromErrno(errno);
	}
	return WalkToCanonical(absolute, real);
}


status_t
FolderPathOfFd(int fd, std::string* hostPath)
{
	UniqueFd current(openat(fd, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
	if (!current.IsValid())
		return StatusFromErrno(errno);
	struct stat st, original;
	if (fstat(current.Get(), &st) != 0)
		return StatusFromErrno(errno);
	original = st;
	// Names from the folder up, until a parent's path is short enough for
	// the host to give or the root is reached.
	std::vector<std::string> names;
	std::string prefix = "/";
	for (;;) {
		UniqueFd parent(openat(current.Get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
		if (!parent.IsValid())
			return errno == ENOENT ? B_ENTRY_NOT_FOUND : StatusFromErrno(errno);
		struct stat parentStat;
		if (fstat(parent.Get(), &parentStat) != 0)
			return StatusFromErrno(errno);
		if (parentStat.st_ino == st.st_ino && parentStat.st_dev == st.st_dev)
			break;
		std::string name;
		if (status_t status = NameInParent(parent.Get(), parentStat, st, &name);
				status != B_OK)
			return status;
		names.push_back(std::move(name));
		if (ShortPathOfFd(parent.Get(), &prefix))
			break;
		current = std::move(parent);
		st = parentStat;
	}
	std::string path = std::move(prefix);
	for (auto name = names.rbegin(); name != names.rend(); ++name)
		path = JoinPath(path, *name);
	// Anything moved while the names were read shows here.
	struct stat found;
	if (StatPath(path, &found, false) != B_OK || found.st_ino != original.st_ino
		|| found.st_dev != original.st_dev)
		return B_ENTRY_NOT_FOUND;
	*hostPath = std::move(path);
	return B_OK;
}

}	// namespace platform
