// Host calls on paths of any length. The host takes fewer than PATH_MAX
// (4096) bytes of path in one call, yet its folders nest deeper than that,
// and the kit names every entry by its whole host path: the kit's calls on
// entry paths go through here, so a deep entry is as reachable as any.
//
// A path the host takes whole is passed on as it is, at no extra cost. A
// longer one is reached by opening its folder part piece by piece with openat
// (O_PATH), each piece shorter than PATH_MAX and relative to the folder the
// last one reached, and making the call relative to the last folder. The
// pieces resolve as the host's own walk of the whole path would (links in the
// folder part followed, ".." the physical parent), so a long path names the
// node a short one would, and each failure is the host's own error for the
// piece. This is preferred to naming the folder "/proc/self/fd/N/...": the
// *at calls need no /proc and cost one call each. That name serves only the
// calls with no *at form (extended attributes and statvfs by path).
//
// Naming goes the other way too: the canonical form of a long path, the
// working folder and the path of an open folder are found at any length.
#pragma once

#include "Descriptors.h"

#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>

namespace platform {

// A path made short enough for one host call: a folder and the rest of the
// path below it. Holds the folder open while it lives.
class ReachablePath {
public:
	// Opens what the path needs opened: nothing when the host takes it whole.
	// A relative path starts at baseFolder. On failure errno is what the
	// failing host call set.
	[[nodiscard]] status_t SetTo(std::string_view path, int baseFolder = AT_FDCWD);

	// The folder Rest() is relative to, for the *at calls.
	int Folder() const { return fFolder.IsValid() ? fFolder.Get() : fBase; }
	const char* Rest() const { return fRest.c_str(); }
	// One name for the same node, for calls without an *at form.
	std::string Whole() const;

private:
	UniqueFd fFolder;
	int fBase = AT_FDCWD;
	std::string fRest;
};

// The host's calls on one path (two for a rename) of any length, as status
// codes. follow = false works on a link itself.
[[nodiscard]] status_t StatPath(std::string_view path, struct stat* st, bool follow);
[[nodiscard]] status_t OpenPath(std::string_view path, int flags, mode_t mode, UniqueFd* fd);
[[nodiscard]] status_t MakeFolderAt(std::string_view path, mode_t mode);
// A folder with rmdir's rules, anything else with unlink's.
[[nodiscard]] status_t RemovePath(std::string_view path, bool folder);
// flags as for renameat2 (RENAME_NOREPLACE).
[[nodiscard]] status_t RenamePath(std::string_view from, std::string_view to, unsigned flags);
[[nodiscard]] status_t MakeSymLinkAt(std::string_view target, std::string_view path);
// The link's text, whatever its length.
[[nodiscard]] status_t ReadLinkPath(std::string_view path, std::string* target);
[[nodiscard]] status_t ReadLinkAt(int folder, const char* name, std::string* target);

// The working folder, however deep.
[[nodiscard]] status_t CurrentHostFolder(std::string* folder);
// realpath for a folder: links, "." and ".." resolved, the result a folder
// (B_NOT_A_DIRECTORY otherwise), at any length. A relative path starts at
// the working folder.
[[nodiscard]] status_t CanonicalFolder(std::string_view path, std::string* real);
// The canonical path of an open folder, found through its parents: for a
// folder deeper than /proc/self/fd can name. B_ENTRY_NOT_FOUND once the
// folder is gone or while it moves.
[[nodiscard]] status_t FolderPathOfFd(int fd, std::string* hostPath);

}	// namespace platform
