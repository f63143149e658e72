// Paths longer than the host takes, opened piece by piece; the host's calls
// on them.

#include "HostPaths.h"

#include <cerrno>
#include <climits>
#include <string>

#include <unistd.h>

namespace platform {

namespace {

// close() may touch errno, which a failed SetTo hands to its caller.
void
ResetKeepingErrno(UniqueFd* fd, int replacement = -1)
{
	int saved = errno;
	fd->Reset(replacement);
	errno = saved;
}

}	// namespace


status_t
ReachablePath::SetTo(std::string_view path, int baseFolder)
{
	ResetKeepingErrno(&fFolder);
	fBase = baseFolder;
	fRest.clear();
	size_t start = 0;
	while (path.size() - start >= PATH_MAX) {
		// The longest piece ending before a slash; a single name longer than
		// that is too long for the host however it is reached.
		std::string_view rest = path.substr(start);
		size_t cut = rest.rfind('/', PATH_MAX - 1);
		if (cut == std::string_view::npos || (cut == 0 && rest[0] != '/')) {
			errno = ENAMETOOLONG;
			return B_NAME_TOO_LONG;
		}
		std::string piece(cut == 0 ? std::string_view("/") : rest.substr(0, cut));
		int next = openat(Folder(), piece.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
		if (next < 0) {
			ResetKeepingErrno(&fFolder);
			return StatusFromErrno(errno);
		}
		fFolder.Reset(next);
		start += cut;
		while (start < path.size() && path[start] == '/')
			start++;
	}
	// A path that ended in slashes after its last piece names that folder.
	fRest.assign(start < path.size() || start == 0 ? path.substr(start) : ".");
	return B_OK;
}


std::string
ReachablePath::Whole() const
{
	if (!fFolder.IsValid() && (fBase == AT_FDCWD || (!fRest.empty() && fRest[0] == '/')))
		return fRest;
	return "/proc/self/fd/" + std::to_string(Folder()) + "/" + fRest;
}


status_t
StatPath(std::string_view path, struct stat* st, bool follow)
{
	ReachablePath at;
	if (at.SetTo(path) != B_OK
		|| fstatat(at.Folder(), at.Rest(), st, follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
		return StatusFromErrno(errno);
	return B_OK;
}


status_t
OpenPath(std::string_view path, int flags, mode_t mode, UniqueFd* fd)
{
	ReachablePath at;
	if (at.SetTo(path) != B_OK)
		return StatusFromErrno(errno);
	int opened = openat(at.Folder(), at.Rest(), flags, mode);
	if (opened < 0)
		return StatusFromErrno(errno);
	fd->Reset(opened);
	return B_OK;
}


status_t
MakeFolderAt(std::string_view path, mode_t mode)
{
	ReachablePath at;
	if (at.SetTo(path) != B_OK || mkdirat(at.Folder(), at.Rest(), mode) != 0)
		return StatusFromErrno(errno);
	return B_OK;
}


status_t
RemovePath(std::string_view path, bool folder)
{
	ReachablePath at;
	if (at.SetTo(path) != B_OK
		|| unlinkat(at.Folder(), at.Rest(), folder ? AT_REMOVEDIR : 0) != 0)
		return StatusFromErrno(errno);
	return B_OK;
}


status_t
RenamePath(std::string_view from, std::string_view to, unsigned flags)
{
	ReachablePath source, target;
	if (source.SetTo(from) != B_OK || target.SetTo(to) != B_OK
		|| renameat2(source.Folder(), source.Rest(), target.Folder(), target.Rest(),
			flags) != 0)
		return StatusFromErrno(errno);
	return B_OK;
}


status_t
MakeSymLinkAt(std::string_view target, std::string_view path)
{
	ReachablePath at;
	if (at.SetTo(path) != B_OK
		|| symlinkat(std::string(target).c_str(), at.Folder(), at.Rest()) != 0)
		return StatusFromErrno(errno);
	return B_OK;
}


status_t
ReadLinkPath(std::string_view path, std::string* target)
{
	ReachablePath at;
	if (at.SetTo(path) != B_OK)
		return StatusFromErrno(errno);
	return ReadLinkAt(at.Folder(), at.Rest(), target);
}


status_t
ReadLinkAt(int folder, const char* name, std::string* target)
{
	// The host keeps link texts below PATH_MAX, so one call is enough; the
	// buffer grows all the same should one not fit, as readlink says nothing
	// of what did not.
	std::string text(PATH_MAX, '\0');
	for (;;) {
		ssize_t length = readlinkat(folder, name, text.data(), text.size());
		if (length < 0)
			return StatusFromErrno(errno);
		if (size_t(length) < text.size()) {
			text.resize(size_t(length));
			*target = std::move(text);
			return B_OK;
		}
		text.resize(text.size() * 2);
	}
}

}	// namespace platform
