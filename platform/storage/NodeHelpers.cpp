// Small host helpers shared by the node classes.

#include "HostPaths.h"
#include "PathNamespace.h"

#include <StorageDefs.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace platform {

size_t
DescriptorShare(size_t part, size_t least, size_t most)
{
	struct rlimit limit;
	if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
		return 64;
	return std::clamp<size_t>(size_t(limit.rlim_cur) / part, least, most);
}


void
UniqueFd::Reset(int fd)
{
	if (fFd >= 0)
		close(fFd);
	fFd = fd;
}


status_t
StatWithBirth(int folderFd, const char* path, int flags, struct stat* st, time_t* birthTime)
{
	ReachablePath at;
	struct statx sx;
	if (at.SetTo(path, folderFd) != B_OK
		|| statx(at.Folder(), at.Rest(), flags, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
		return StatusFromErrno(errno);
	*st = {};
	st->st_dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
	st->st_ino = sx.stx_ino;
	st->st_mode = sx.stx_mode;
	st->st_nlink = sx.stx_nlink;
	st->st_uid = sx.stx_uid;
	st->st_gid = sx.stx_gid;
	st->st_rdev = makedev(sx.stx_rdev_major, sx.stx_rdev_minor);
	st->st_size = off_t(sx.stx_size);
	st->st_blksize = blksize_t(sx.stx_blksize);
	st->st_blocks = blkcnt_t(sx.stx_blocks);
	st->st_atim = {time_t(sx.stx_atime.tv_sec), long(sx.stx_atime.tv_nsec)};
	st->st_mtim = {time_t(sx.stx_mtime.tv_sec), long(sx.stx_mtime.tv_nsec)};
	st->st_ctim = {time_t(sx.stx_ctime.tv_sec), long(sx.stx_ctime.tv_nsec)};
	*birthTime = (sx.stx_mask & STATX_BTIME) != 0 ? time_t(sx.stx_btime.tv_sec) : 0;
	return B_OK;
}


status_t
HostPathOfFd(int fd, std::string* hostPath)
{
	struct stat st;
	if (fstat(fd, &st) != 0)
		return StatusFromErrno(errno);
	return HostPathOfFd(fd, st, hostPath);
}


status_t
HostPathOfFd(int fd, const struct stat& byFd, std::string* hostPath)
{
	char link[64];
	snprintf(link, sizeof(link), "/proc/self/fd/%d", fd);
	std::string target;
	status_t status = ReadLinkPath(link, &target);
	if (status == B_NAME_TOO_LONG) {
		// Deeper than the host names in one go: a folder is named through
		// its parents, other nodes have no way up.
		return S_ISDIR(byFd.st_mode) ? FolderPathOfFd(fd, hostPath) : B_NAME_TOO_LONG;
	}
	if (status != B_OK)
		return status;
	if (target.empty() || target[0] != '/')
		return B_ENTRY_NOT_FOUND;
	struct stat byPath;
	if (lstat(target.c_str(), &byPath) != 0 || byFd.st_ino != byPath.st_ino
		|| byFd.st_dev != byPath.st_dev) {
		// Gone, or the host appended " (deleted)" to the name.
		return B_ENTRY_NOT_FOUND;
	}
	*hostPath = std::move(target);
	return B_OK;
}


std::string
JoinPath(std::string_view folder, std::string_view leaf)
{
	std::string result(folder);
	if (result.empty() || result.back() != '/')
		result += '/';
	result += leaf;
	return result;
}

}	// namespace platform


#undef unlink

int
platform_unlink(const char* path)
{
	if (path == nullptr) {
		errno = EFAULT;
		return -1;
	}
	platform::ReachablePath at;
	if (at.SetTo(platform::HostPath(path)) != B_OK)
		return -1;
	return unlinkat(at.Folder(), at.Rest(), 0);
}
