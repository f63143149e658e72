#include <Node.h>

#include <Entry.h>
#include <TypeConstants.h>

#include "AttributesXattr.h"
#include "FolderMap.h"
#include "HostPaths.h"
#include "HostRefs.h"
#include "PathNamespace.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

BNode::BNode() = default;


BNode::BNode(const entry_ref* ref)
{
	SetTo(ref);
}


BNode::BNode(const BEntry* entry)
{
	SetTo(entry);
}


BNode::BNode(const char* path)
{
	SetTo(path);
}


BNode::BNode(const BNode& other)
	:
	BStatable()
{
	SetToFdDuplicate(other);
}


BNode::~BNode()
{
	if (fFd >= 0)
		close(fFd);
}


BNode&
BNode::operator=(const BNode& other)
{
	if (this != &other)
		SetToFdDuplicate(other);
	return *this;
}


status_t
BNode::InitCheck() const
{
	return fStatus;
}


status_t
BNode::SetToHost(const std::string& hostPath, int openFlags, bool followLink)
{
	Unset();
	int flags = openFlags | O_CLOEXEC | O_NOCTTY | (followLink ? 0 : O_NOFOLLOW);
	platform::UniqueFd fd;
	if (status_t status = platform::OpenPath(hostPath, flags, 0644, &fd); status != B_OK)
		return fStatus = status;
	struct stat st;
	if (fstat(fd.Get(), &st) != 0)
		return fStatus = platform::StatusFromErrno(errno);
	std::string current;
	if (platform::HostPathOfFd(fd.Get(), &current) != B_OK)
		current = hostPath;
	fVolume = platform::VolumeIdFor(current, st);
	fIsLink = S_ISLNK(st.st_mode);
	fIsPathFd = (openFlags & O_PATH) != 0;
	if (fIsPathFd && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) {
		// Reopened through /proc, so it is surely the same node: a real fd
		// makes attribute calls cheaper. Without read permission the O_PATH
		// one stays.
		char path[64];
		snprintf(path, sizeof(path), "/proc/self/fd/%d", fd.Get());
		int real = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
		if (real >= 0) {
			fd.Reset(real);
			fIsPathFd = false;
		}
	}
	if (S_ISDIR(st.st_mode))
		platform::FolderMap::Default().Remember(fVolume, st.st_ino, current);
	fFd = fd.Release();
	return fStatus = B_OK;
}


status_t
BNode::SetToPathWith(const char* path, int openFlags, bool followLink)
{
	if (path == nullptr || path[0] == '\0') {
		Unset();
		return fStatus = B_BAD_VALUE;
	}
	return SetToHost(platform::HostPath(path), openFlags, followLink);
}


status_t
BNode::SetToRefWith(const entry_ref* ref, int openFlags, bool followLink)
{
	std::string hostPath;
	status_t status = ref != nullptr ? platform::HostPathForRef(*ref, &hostPath) : B_BAD_VALUE;
	if (status != B_OK) {
		Unset();
		return fStatus = status;
	}
	return SetToHost(hostPath, openFlags, followLink);
}


status_t
BNode::SetToEntryWith(const BEntry* entry, int openFlags, bool followLink)
{
	if (entry == nullptr || entry->InitCheck() != B_OK) {
		Unset();
		return fStatus = entry == nullptr ? B_BAD_VALUE : entry->InitCheck();
	}
	return SetToHost(entry->HostPathForPlatform(), openFlags, followLink);
}


status_t
BNode::SetToFdDuplicate(const BNode& other)
{
	Unset();
	if (other.fStatus != B_OK)
		return fStatus = other.fStatus;
	int fd = fcntl(other.fFd, F_DUPFD_CLOEXEC, 0);
	if (fd < 0)
		return fStatus = platform::StatusFromErrno(errno);
	fFd = fd;
	fVolume = other.fVolume;
	fIsLink = other.fIsLink;
	fIsPathFd = other.fIsPathFd;
	return fStatus = B_OK;
}


status_t
BNode::SetTo(const entry_ref* ref)
{
	return SetToRefWith(ref, O_PATH);
}


status_t
BNode::SetTo(const BEntry* entry)
{
	return SetToEntryWith(entry, O_PATH);
}


status_t
BNode::SetTo(const char* path)
{
	return SetToPathWith(path, O_PATH);
}


void
BNode::Unsetting()
{
}


void
BNode::Unset()
{
	Unsetting();
	if (fFd >= 0)
		close(fFd);
	fFd = -1;
	fVolume = -1;
	fIsLink = false;
	fIsPathFd = false;
	fStatus = B_NO_INIT;
	fAttrNames.clear();
	fNextAttr = 0;
	fAttrsListed = false;
}


// An O_PATH descriptor reaches attributes through its /proc entry, which
// stays on the node whatever its path now is; any other through the fd.
platform::AttrTarget
BNode::Target() const
{
	if (!fIsPathFd)
		return {std::string(), true, fFd};
	char path[64];
	snprintf(path, sizeof(path), "/proc/self/fd/%d", fFd);
	return {path, true, -1};
}


ssize_t
BNode::ReadAttr(const char* name, type_code, off_t offset, void* buffer,
	size_t length) const
{
	if (fStatus != B_OK)
		return fStatus;
	if (name == nullptr || offset < 0 || (buffer == nullptr && length > 0))
		return B_BAD_VALUE;
	if (fIsLink)
		return B_ENTRY_NOT_FOUND;
	std::string data;
	if (status_t status = platform::ReadAttrData(Target(), name, &data);
			status != B_OK)
		return status;
	if (uint64(offset) >= data.size())
		return 0;
	size_t count = std::min(length, data.size() - size_t(offset));
	memcpy(buffer, data.data() + offset, count);
	return ssize_t(count);
}


ssize_t
BNode::WriteAttr(const char* name, type_code type, off_t offset, const void* buffer,
	size_t length)
{
	if (fStatus != B_OK)
		return fStatus;
	if (name == nullptr || offset < 0 || (buffer == nullptr && length > 0))
		return B_BAD_VALUE;
	if (fIsLink)
		return B_UNSUPPORTED;
	platform::AttrTarget target = Target();
	std::string data;
	if (offset > 0) {
		status_t status = platform::ReadAttrData(target, name, &data);
		if (status != B_OK && status != B_ENTRY_NOT_FOUND)
			return status;
		if (data.size() < uint64(offset) + length)
			data.resize(size_t(offset) + length, '\0');
		memcpy(data.data() + offset, buffer, length);
	} else if (length > 0)
		data.assign(static_cast<const char*>(buffer), length);
	if (status_t status = platform::WriteAttrData(target, name, type, data); status != B_OK)
		return status;
	return ssize_t(length);
}


status_t
BNode::GetAttrInfo(const char* name, attr_info* info) const
{
	if (fStatus != B_OK)
		return fStatus;
	if (name == nullptr || info == nullptr)
		return B_BAD_VALUE;
	if (fIsLink)
		return B_ENTRY_NOT_FOUND;
	platform::AttrTarget target = Target();
	off_t size;
	if (status_t status = platform::ReadAttrSize(target, name, &size); status != B_OK)
		return status;
	type_code type;
	if (status_t status = platform::ReadAttrType(target, name, &type); status != B_OK)
		return status;
	info->type = type;
	info->size = size;
	return B_OK;
}


status_t
BNode::RemoveAttr(const char* name)
{
	if (fStatus != B_OK)
		return fStatus;
	if (name == nullptr)
		return B_BAD_VALUE;
	if (fIsLink)
		return B_UNSUPPORTED;
	return platform::RemoveAttrData(Target(), name);
}


status_t
BNode::GetNextAttrName(char* buffer)
{
	if (fStatus != B_OK)
		return fStatus;
	if (buffer == nullptr)
		return B_BAD_VALUE;
	if (!fAttrsListed) {
		if (!fIsLink) {
			if (status_t status = platform::ListAttrNames(Target(), &fAttrNames);
					status != B_OK)
				return status;
		}
		fAttrsListed = true;
		fNextAttr = 0;
	}
	while (fNextAttr < fAttrNames.size()) {
		const std::string& name = fAttrNames[fNextAttr++];
		if (name.size() < B_ATTR_NAME_LENGTH) {
			memcpy(buffer, name.c_str(), name.size() + 1);
			return B_OK;
		}
	}
	return B_ENTRY_NOT_FOUND;
}


status_t
BNode::RewindAttrs()
{
	if (fStatus != B_OK)
		return fStatus;
	fAttrsListed = false;
	fAttrNames.clear();
	fNextAttr = 0;
	return B_OK;
}


status_t
BNode::ReadAttrString(const char* name, BString* result) const
{
	if (result == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	if (name == nullptr)
		return B_BAD_VALUE;
	if (fIsLink)
		return B_ENTRY_NOT_FOUND;
	std::string data;
	if (status_t status = platform::ReadAttrData(Target(), name, &data);
			status != B_OK)
		return status;
	// Up to the first NUL, as the text it holds.
	result->SetTo(data.c_str(), int32(strnlen(data.c_str(), data.size())));
	return B_OK;
}


status_t
BNode::WriteAttrString(const char* name, const BString* data)
{
	if (data == nullptr)
		return B_BAD_VALUE;
	ssize_t written = WriteAttr(name, B_STRING_TYPE, 0, data->String(),
		size_t(data->Length()) + 1);
	return written < 0 ? status_t(written) : B_OK;
}


status_t
BNode::Sync()
{
	if (fStatus != B_OK)
		return fStatus;
	// O_PATH descriptors cannot be synced: open the node for it.
	platform::UniqueFd fd;
	if (fIsPathFd)
		fd.Reset(open(Target().path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
	int target = fd.IsValid() ? fd.Get() : fFd;
	if (fsync(target) != 0)
		return platform::StatusFromErrno(errno);
	return B_OK;
}


bool
BNode::operator==(const BNode& other) const
{
	if (fStatus != B_OK || other.fStatus != B_OK)
		return fStatus == other.fStatus;
	struct stat mine, theirs;
	return fstat(fFd, &mine) == 0 && fstat(other.fFd, &theirs) == 0
		&& mine.st_ino == theirs.st_ino && fVolume == other.fVolume;
}


status_t
BNode::CurrentHostPath(std::string* hostPath) const
{
	if (fStatus != B_OK)
		return fStatus;
	return platform::HostPathOfFd(fFd, hostPath);
}


status_t
BNode::StatNode(struct stat* st, time_t* birthTime, dev_t* volume) const
{
	if (fStatus != B_OK)
		return fStatus;
	if (status_t status = platform::StatWithBirth(fFd, "", AT_EMPTY_PATH, st, birthTime);
			status != B_OK)
		return status;
	*volume = fVolume;
	return B_OK;
}
