#include <Entry.h>

#include <Directory.h>
#include <Path.h>

#include "FolderMap.h"
#include "HostPaths.h"
#include "HostRefs.h"
#include "PathNamespace.h"

#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>

using platform::HostPath;
using platform::JoinPath;
using platform::PlatformPath;

namespace {

// A folder seen through an entry is remembered, so refs of its children
// resolve.
void
RememberIfFolder(const std::string& hostPath)
{
	struct stat st;
	if (platform::StatPath(hostPath, &st, false) == B_OK && S_ISDIR(st.st_mode)) {
		platform::FolderMap::Default().Remember(platform::VolumeIdFor(hostPath, st),
			st.st_ino, hostPath);
	}
}

}	// namespace


BEntry::BEntry() = default;


BEntry::BEntry(const char* path, bool traverse)
{
	SetTo(path, traverse);
}


BEntry::BEntry(const entry_ref* ref, bool traverse)
{
	SetTo(ref, traverse);
}


BEntry::BEntry(const BDirectory* folder, const char* path, bool traverse)
{
	SetTo(folder, path, traverse);
}


BEntry::BEntry(const BEntry& other)
	:
	BStatable(),
	fStatus(other.fStatus),
	fHostPath(other.fHostPath),
	fRef(other.fRef)
{
}


BEntry::~BEntry() = default;


BEntry&
BEntry::operator=(const BEntry& other)
{
	fStatus = other.fStatus;
	fHostPath = other.fHostPath;
	fRef = other.fRef;
	return *this;
}


status_t
BEntry::InitCheck() const
{
	return fStatus;
}


status_t
BEntry::SetToHost(const std::string& hostPath, bool traverse)
{
	Unset();
	std::string folder, leaf;
	status_t status = platform::CanonicalEntryPath(hostPath, traverse, &folder, &leaf);
	if (status != B_OK)
		return fStatus = status;
	return SetToCanonical(folder, leaf);
}


status_t
BEntry::SetToCanonical(const std::string& folder, const std::string& leaf)
{
	std::string full = leaf == "." ? folder : JoinPath(folder, leaf);
	status_t status = platform::RefForCanonicalEntry(folder, leaf, &fRef);
	if (status == B_OK) {
		fHostPath = std::move(full);
		RememberIfFolder(fHostPath);
	}
	return fStatus = status;
}


status_t
BEntry::SetToChild(const std::string& folder, const char* leaf, bool traverse)
{
	Unset();
	struct stat st;
	if (traverse && platform::StatPath(JoinPath(folder, leaf), &st, false) == B_OK
		&& S_ISLNK(st.st_mode))
		return SetToHost(JoinPath(folder, leaf), true);
	return SetToCanonical(folder, leaf);
}


status_t
BEntry::SetTo(const char* path, bool traverse)
{
	if (path == nullptr || path[0] == '\0') {
		Unset();
		return fStatus = B_BAD_VALUE;
	}
	return SetToHost(HostPath(path), traverse);
}


status_t
BEntry::SetTo(const entry_ref* ref, bool traverse)
{
	if (ref == nullptr) {
		Unset();
		return fStatus = B_BAD_VALUE;
	}
	std::string hostPath;
	if (status_t status = platform::HostPathForRef(*ref, &hostPath); status != B_OK) {
		Unset();
		return fStatus = status;
	}
	// The folder map holds canonical folders and the name is a leaf: an entry
	// not followed is the ref itself, with nothing on its path to work out.
	if (!traverse && strcmp(ref->name, ".") != 0 && strcmp(ref->name, "..") != 0) {
		Unset();
		fRef = *ref;
		fHostPath = std::move(hostPath);
		RememberIfFolder(fHostPath);
		return fStatus = B_OK;
	}
	return SetToHost(hostPath, traverse);
}


status_t
BEntry::SetTo(const BDirectory* folder, const char* path, bool traverse)
{
	if (path != nullptr && path[0] == '/')
		return SetTo(path, traverse);
	if (folder == nullptr || folder->InitCheck() != B_OK) {
		Unset();
		return fStatus = B_BAD_VALUE;
	}
	std::string folderPath;
	if (status_t status = folder->CurrentHostPath(&folderPath); status != B_OK) {
		Unset();
		return fStatus = status;
	}
	if (path == nullptr || path[0] == '\0')
		return SetToHost(folderPath, traverse);
	return SetToHost(JoinPath(folderPath, path), traverse);
}


void
BEntry::Unset()
{
	fStatus = B_NO_INIT;
	fHostPath.clear();
	fRef = entry_ref();
}


bool
BEntry::Exists() const
{
	struct stat st;
	return fStatus == B_OK && platform::StatPath(fHostPath, &st, false) == B_OK;
}


status_t
BEntry::GetRef(entry_ref* ref) const
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	*ref = fRef;
	return B_OK;
}


status_t
BEntry::GetPath(BPath* path) const
{
	if (path == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	return path->SetTo(PlatformPath(fHostPath).c_str());
}


status_t
BEntry::GetName(char* buffer) const
{
	if (buffer == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	const char* name = strcmp(fRef.name, ".") == 0 ? "/" : fRef.name;
	if (strlen(name) >= B_FILE_NAME_LENGTH)
		return B_NAME_TOO_LONG;
	strcpy(buffer, name);
	return B_OK;
}


status_t
BEntry::GetParent(BEntry* entry) const
{
	if (entry == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	std::string platformPath = PlatformPath(fHostPath);
	if (platformPath == "/")
		return B_ENTRY_NOT_FOUND;
	size_t slash = platformPath.rfind('/');
	return entry->SetTo(slash == 0 ? "/" : platformPath.substr(0, slash).c_str());
}


status_t
BEntry::GetParent(BDirectory* folder) const
{
	if (folder == nullptr)
		return B_BAD_VALUE;
	BEntry parent;
	if (status_t status = GetParent(&parent); status != B_OK)
		return status;
	return folder->SetTo(&parent);
}


status_t
BEntry::Remove()
{
	if (fStatus != B_OK)
		return fStatus;
	struct stat st;
	if (status_t status = platform::StatPath(fHostPath, &st, false); status != B_OK)
		return status;
	if (status_t status = platform::RemovePath(fHostPath, S_ISDIR(st.st_mode)); status != B_OK)
		return status;
	if (S_ISDIR(st.st_mode))
		platform::FolderMap::Default().Forget(platform::VolumeIdFor(fHostPath, st), st.st_ino);
	return B_OK;
}


status_t
BEntry::MoveToHost(const std::string& target, bool clobber)
{
	std::string folder, leaf;
	if (status_t status = platform::CanonicalEntryPath(target, false, &folder, &leaf);
			status != B_OK)
		return status;
	std::string destination = JoinPath(folder, leaf);
	if (destination == fHostPath)
		return B_OK;
	if (status_t status = platform::RenamePath(fHostPath, destination,
			clobber ? 0 : RENAME_NOREPLACE); status != B_OK)
		return status;
	struct stat st;
	if (platform::StatPath(destination, &st, false) == B_OK && S_ISDIR(st.st_mode)) {
		platform::FolderMap::Default().Moved(platform::VolumeIdFor(destination, st),
			st.st_ino, destination);
	}
	return SetToHost(destination, false);
}


status_t
BEntry::Rename(const char* path, bool clobber)
{
	if (fStatus != B_OK)
		return fStatus;
	if (path == nullptr || path[0] == '\0')
		return B_BAD_VALUE;
	if (path[0] == '/')
		return MoveToHost(HostPath(path), clobber);
	size_t slash = fHostPath.rfind('/');
	std::string folder = slash == 0 ? std::string("/") : fHostPath.substr(0, slash);
	return MoveToHost(JoinPath(folder, path), clobber);
}


status_t
BEntry::MoveTo(BDirectory* folder, const char* path, bool clobber)
{
	if (fStatus != B_OK)
		return fStatus;
	if (path != nullptr && path[0] == '/')
		return MoveToHost(HostPath(path), clobber);
	if (folder == nullptr || folder->InitCheck() != B_OK)
		return B_BAD_VALUE;
	std::string folderPath;
	if (status_t status = folder->CurrentHostPath(&folderPath); status != B_OK)
		return status;
	const char* leaf = path != nullptr && path[0] != '\0' ? path : fRef.name;
	return MoveToHost(JoinPath(folderPath, leaf), clobber);
}


bool
BEntry::operator==(const BEntry& other) const
{
	if (fStatus != B_OK || other.fStatus != B_OK)
		return fStatus == other.fStatus;
	return fRef == other.fRef;
}


status_t
BEntry::StatNode(struct stat* st, time_t* birthTime, dev_t* volume) const
{
	if (fStatus != B_OK)
		return fStatus;
	if (status_t status = platform::StatWithBirth(AT_FDCWD, fHostPath.c_str(),
			AT_SYMLINK_NOFOLLOW, st, birthTime); status != B_OK)
		return status;
	*volume = platform::VolumeIdFor(fHostPath, *st);
	return B_OK;
}


status_t
get_ref_for_path(const char* path, entry_ref* ref)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	BEntry entry(path, false);
	return entry.GetRef(ref);
}
