#include <SymLink.h>

#include <Entry.h>

#include "HostPaths.h"
#include "PathNamespace.h"

#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The whole target, as a platform path when absolute.
[[nodiscard]] status_t
ReadTarget(int fd, std::string* target)
{
	if (status_t status = platform::ReadLinkAt(fd, "", target); status != B_OK)
		return status;
	if (!target->empty() && (*target)[0] == '/')
		*target = platform::PlatformPath(*target);
	return B_OK;
}

}	// namespace


BSymLink::BSymLink() = default;


BSymLink::BSymLink(const entry_ref* ref)
{
	SetTo(ref);
}


BSymLink::BSymLink(const BEntry* entry)
{
	SetTo(entry);
}


BSymLink::BSymLink(const char* path)
{
	SetTo(path);
}


BSymLink::~BSymLink() = default;


status_t
BSymLink::CheckLink()
{
	if (fStatus == B_OK && !fIsLink) {
		Unset();
		fStatus = B_BAD_VALUE;
	}
	return fStatus;
}


status_t
BSymLink::SetTo(const entry_ref* ref)
{
	SetToRefWith(ref, O_PATH, false);
	return CheckLink();
}


status_t
BSymLink::SetTo(const BEntry* entry)
{
	SetToEntryWith(entry, O_PATH, false);
	return CheckLink();
}


status_t
BSymLink::SetTo(const char* path)
{
	SetToPathWith(path, O_PATH, false);
	return CheckLink();
}


ssize_t
BSymLink::ReadLink(char* buffer, size_t size) const
{
	if (fStatus != B_OK)
		return fStatus;
	if (buffer == nullptr || size == 0)
		return B_BAD_VALUE;
	std::string target;
	if (status_t status = ReadTarget(fFd, &target); status != B_OK)
		return status;
	// A cut path would name another entry: better none than that.
	if (target.size() >= size) {
		buffer[0] = '\0';
		return B_NAME_TOO_LONG;
	}
	memcpy(buffer, target.data(), target.size() + 1);
	return ssize_t(target.size());
}


bool
BSymLink::IsAbsolute() const
{
	std::string target;
	return fStatus == B_OK && ReadTarget(fFd, &target) == B_OK && !target.empty()
		&& target[0] == '/';
}
