#include <SymLink.h>

#include <Entry.h>

#include "StoragePrivate.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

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
	std::string target(B_PATH_NAME_LENGTH * 4, '\0');
	ssize_t length = readlinkat(fFd, "", target.data(), target.size());
	if (length < 0)
		return platform::StatusFromErrno(errno);
	target.resize(size_t(length));
	if (!target.empty() && target[0] == '/')
		target = platform::PlatformPath(target);
	size_t count = std::min(size - 1, target.size());
	memcpy(buffer, target.data(), count);
	buffer[count] = '\0';
	return ssize_t(count);
}


bool
BSymLink::IsAbsolute() const
{
	char buffer[B_PATH_NAME_LENGTH];
	return ReadLink(buffer, sizeof(buffer)) > 0 && buffer[0] == '/';
}
