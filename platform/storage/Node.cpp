#include <Node.h>

#include <Entry.h>
#include <Path.h>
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


BNode::~BNode() = default;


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
	return OpenHost(hostPath, openFlags, followLink, false);
}


// pathIsCanonical: no link, "." or ".." on the way, so the path names the
// node as the volumes see it and needs no asking the host again.
status_t
BNode::OpenHost(const std::string& hostPath, int openFlags, bool followLink,
	bool pathIsCanonical)
{
	Unset();
	if ((openFlags & O_PATH) != 0 && OpenRegularOrFolder(hostPath, pathIsCanonical))
		return fStatus = B_OK;
	int flags = openFlags | O_CLOEXEC | O_NOCTTY | (followLink ? 0 : O_NOFOLLOW);
	platform::UniqueFd fd;
	if (status_t status = platform::OpenPath(hostPath, flags, 0644, &fd); status != B_OK)
		return fStatus = status;
	struct stat st;
	if (fstat(fd.Get(), &st) != 0)
		return fStatus = platform::StatusFromErrno(errno);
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
	// A followed link leads elsewhere: only the host knows where.
	TakeOn(std::move(fd), st, hostPath, pathIsCanonical && !followLink);
	return fStatus = B_OK;
}


// A file or folder that is not a link opens for reading at once: the node
// is looked at first so that no fifo or device is ever opened, and must be
// the one opened. false leaves the general way to try (and report).
bool
BNode::OpenRegularOrFolder(const std::string& hostPath, bool pathIsCanonical)
{
	platform::ReachablePath at;
	struct stat seen;
	if (at.SetTo(hostPath) != B_OK
		|| fstatat(at.Folder(), at.Rest(), &seen, AT_SYMLINK_NOFOLLOW) != 0
		|| !(S_ISREG(seen.st_mode) || S_ISDIR(seen.st_mode)))
		return false;
	platform::UniqueFd fd(openat(at.Folder(), at.Rest(),
		O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
	struct stat st;
	if (!fd.IsValid() || fstat(fd.Get(), &st) != 0 || st.st_ino != seen.st_ino
		|| st.st_dev != seen.st_dev || (st.st_mode & S_IFMT) != (seen.st_mode & S_IFMT))
		return false;
	TakeOn(std::move(fd), st, hostPath, pathIsCanonical);
	fOpenedEntry = hostPath;
	return true;
}


void
BNode::TakeOn(platform::UniqueFd fd, const struct stat& st, const std::string& hostPath,
	bool pathIsCanonical)
{
	std::string current;
	if (pathIsCanonical || platform::HostPathOfFd(fd.Get(), st, &current) != B_OK)
		current = hostPath;
	fVolume = platform::VolumeIdFor(current, st);
	fIsLink = S_ISLNK(st.st_mode);
	if (S_ISDIR(st.st_mode))
		platform::FolderMap::Default().Remember(fVolume, st.st_ino, current);
	fFd = fd.Get();
	fOwnedFd = std::make_shared<platform::UniqueFd>(fd.Release());
	fOpenedStat = st;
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
BNode::SetToRefWith(const entry_ref* ref, int openFlags, bool followLink, BPath* path)
{
	std::string hostPath;
	status_t status = ref != nullptr ? platform::HostPathForRef(*ref, &hostPath) : B_BAD_VALUE;
	if (path != nullptr) {
		// Where the ref leads nowhere, BPath says why as it would alone.
		if (status == B_OK)
			(void)path->SetTo(platform::PlatformPath(hostPath).c_str());
		else
			(void)path->SetTo(ref);
	}
	if (status != B_OK) {
		Unset();
		return fStatus = status;
	}
	// The folder map holds canonical folders, and the name is a leaf.
	return OpenHost(hostPath, openFlags, followLink, true);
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
	fOwnedFd = other.fOwnedFd;
	fFd = other.fFd;
	fVolume = other.fVolume;
	fIsLink = other.fIsLink;
	fIsPathFd = other.fIsPathFd;
	fOpenedStat = other.fOpenedStat;
	fOpenedEntry = other.fOpenedEntry;
	fListing = other.fListing;
	fReadValues = other.fReadValues;
	return fStatus = B_OK;
}


status_t
BNode::SetTo(const entry_ref* ref)
{
	return SetToRefWith(ref, O_PATH);
}


status_t
BNode::SetTo(const entry_ref* ref, BPath* path)
{
	return SetToRefWith(ref, O_PATH, true, path);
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
	fOwnedFd.reset();
	fFd = -1;
	ForgetPeek();
	fVolume = -1;
	fIsLink = false;
	fIsPathFd = false;
	fOpenedEntry.clear();
	fStatus = B_NO_INIT;
	fAttrNames.clear();
	fNextAttr = 0;
	fAttrsListed = false;
	ForgetListing();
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
	if (status_t status = CheckListed(name); status != B_OK)
		return status;
	std::string data;
	if (fPeeked && fPeekName == name) {
		data = std::move(fPeekData);
	} else if (const ReadValue* known = ReadValueNamed(name)) {
		data = known->data;
	} else {
		ForgetPeek();
		platform::AttrTarget target = Target();
		if (offset == 0 && length > 0) {
			// The whole value fits the buffer in most reads: one host call.
			ssize_t read = 0;
			status_t status = platform::ReadAttrInto(target, name, buffer, length, &read);
			if (status != B_BUFFER_OVERFLOW)
				return status == B_OK ? read : status;
		}
		if (status_t status = platform::ReadAttrData(target, name, &data); status != B_OK)
			return status;
	}
	ForgetPeek();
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
	ForgetPeek();
	ForgetListing();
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
	ForgetPeek();
	if (fStatus != B_OK)
		return fStatus;
	if (name == nullptr || info == nullptr)
		return B_BAD_VALUE;
	if (fIsLink)
		return B_ENTRY_NOT_FOUND;
	if (status_t status = CheckListed(name); status != B_OK)
		return status;
	if (const ReadValue* known = ReadValueNamed(name)) {
		info->type = known->type;
		info->size = off_t(known->data.size());
		return B_OK;
	}
	platform::AttrTarget target = Target();
	// Most values are small: read with the size, they need no second call.
	char small[2048];
	ssize_t read = -1;
	off_t size;
	status_t status = platform::ReadAttrInto(target, name, small, sizeof(small), &read);
	if (status == B_OK)
		size = read;
	else if (status == B_BUFFER_OVERFLOW)
		status = platform::ReadAttrSize(target, name, &size);
	if (status != B_OK)
		return status;
	type_code type = B_STRING_TYPE;
	const bool listedUntyped = fListing != nullptr
		&& std::find(fListing->typed.begin(), fListing->typed.end(), name)
			== fListing->typed.end();
	if (!listedUntyped) {
		if (status = platform::ReadAttrType(target, name, &type); status != B_OK)
			return status;
	}
	info->type = type;
	info->size = size;
	if (read >= 0) {
		fPeekName = name;
		fPeekData.assign(small, size_t(read));
		fPeeked = true;
		if (fListing != nullptr)
			fReadValues.push_back({name, type, fPeekData});
	}
	return B_OK;
}


status_t
BNode::RemoveAttr(const char* name)
{
	ForgetPeek();
	ForgetListing();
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
	ForgetPeek();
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
	ForgetPeek();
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
	ForgetPeek();
	if (result == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	if (name == nullptr)
		return B_BAD_VALUE;
	if (fIsLink)
		return B_ENTRY_NOT_FOUND;
	if (status_t status = CheckListed(name); status != B_OK)
		return status;
	std::string data;
	if (const ReadValue* known = ReadValueNamed(name)) {
		data = known->data;
	} else if (status_t status = platform::ReadAttrData(Target(), name, &data);
			status != B_OK) {
		return status;
	}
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
BNode::ListAttrsForReading()
{
	ForgetPeek();
	ForgetListing();
	if (fStatus != B_OK)
		return fStatus;
	if (fIsLink)
		return B_OK;
	auto listing = std::make_shared<ReadingListing>();
	if (status_t status = platform::ListAttrNamesAndTyped(Target(), &listing->names,
			&listing->typed); status != B_OK)
		return status;
	fListing = std::move(listing);
	return B_OK;
}


const BNode::ReadValue*
BNode::ReadValueNamed(const char* name) const
{
	for (const ReadValue& value : fReadValues) {
		if (value.name == name)
			return &value;
	}
	return nullptr;
}


void
BNode::ForgetListing()
{
	fListing.reset();
	fReadValues.clear();
}


status_t
BNode::CheckListed(const char* name) const
{
	if (fListing == nullptr
		|| std::find(fListing->names.begin(), fListing->names.end(), name)
			!= fListing->names.end())
		return B_OK;
	return B_ENTRY_NOT_FOUND;
}


status_t
BNode::GetStatAsOpened(struct stat* st) const
{
	if (st == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	*st = fOpenedStat;
	return B_OK;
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
