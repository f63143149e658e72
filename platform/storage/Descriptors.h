// Open host descriptors: an owned one, and what the kit asks of one (its
// stat with the birth time, the path it names now).
//
// Threads: everything here may be called from any thread.
#pragma once

#include <SupportDefs.h>

#include <cstddef>
#include <string>

#include <ctime>

#include <sys/stat.h>

namespace platform {

// An owned file descriptor, closed on destruction.
class UniqueFd {
public:
	UniqueFd() = default;
	explicit UniqueFd(int fd) : fFd(fd) {}
	UniqueFd(UniqueFd&& other) noexcept : fFd(other.Release()) {}
	UniqueFd& operator=(UniqueFd&& other) noexcept
	{
		if (this != &other)
			Reset(other.Release());
		return *this;
	}
	~UniqueFd() { Reset(); }

	int Get() const { return fFd; }
	bool IsValid() const { return fFd >= 0; }
	int Release() { int fd = fFd; fFd = -1; return fd; }
	void Reset(int fd = -1);

private:
	int fFd = -1;
};

// For what holds descriptors open: one in `part` of those the process may
// have (between least and most), the rest left to the program; 64 where it
// may have any number.
size_t DescriptorShare(size_t part, size_t least, size_t most);

// stat plus the birth time where the host keeps one (else 0). flags as for
// statx: AT_SYMLINK_NOFOLLOW, AT_EMPTY_PATH with an fd and "".
[[nodiscard]] status_t StatWithBirth(int folderFd, const char* path, int flags,
	struct stat* st, time_t* birthTime);
// The host path an open fd names now (it follows renames), at any depth for
// a folder; B_ENTRY_NOT_FOUND once the node is gone, B_NAME_TOO_LONG for
// another node deeper than the host names (it has no way up to its folder).
// Calls on paths of any length are in HostPaths.h.
[[nodiscard]] status_t HostPathOfFd(int fd, std::string* hostPath);
// The same, with the fd's stat already at hand.
[[nodiscard]] status_t HostPathOfFd(int fd, const struct stat& st, std::string* hostPath);

}	// namespace platform
