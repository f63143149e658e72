#include <Directory.h>

#include <Entry.h>
#include <File.h>
#include <SymLink.h>

#include "FolderMap.h"
#include "HostPaths.h"
#include "PathNamespace.h"
#include "VolumeTable.h"

#include <cerrno>
#include <cstddef>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

BDirectory::BDirectory() = default;


BDirectory::BDirectory(const entry_ref* ref)
{
	SetTo(ref);
}


BDirectory::BDirectory(const node_ref* ref)
{
	SetTo(ref);
}


BDirectory::BDirectory(const BEntry* entry)
{
	SetTo(entry);
}


BDirectory::BDirectory(const char* path)
{
	SetTo(path);
}


BDirectory::BDirectory(const BDirectory* folder, const char* path)
{
	SetTo(folder, path);
}


BDirectory::BDirectory(const BDirectory& other)
	:
	BNode(other),
	fInode(other.fInode)
{
}


BDirectory::~BDirectory() = default;


BDirectory&
BDirectory::operator=(const BDirectory& other)
{
	if (this != &other) {
		BNode::operator=(other);
		fInode = other.fInode;
	}
	return *this;
}


void
BDirectory::Unsetting()
{
	fDir.reset();
	fInode = 0;
}


status_t
BDirectory::CheckFolder()
{
	if (fStatus != B_OK)
		return fStatus;
	struct stat st;
	if (fstat(fFd, &st) != 0) {
		status_t status = platform::StatusFromErrno(errno);
		Unset();
		return fStatus = status;
	}
	fInode = st.st_ino;
	return B_OK;
}


static constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY;


status_t
BDirectory::SetTo(const entry_ref* ref)
{
	SetToRefWith(ref, kFolderFlags);
	return CheckFolder();
}


status_t
BDirectory::SetTo(const node_ref* ref)
{
	if (ref == nullptr) {
		Unset();
		return fStatus = B_BAD_VALUE;
	}
	std::string hostPath;
	if (status_t status = platform::FolderMap::Default().Lookup(ref->device, ref->node,
			&hostPath); status != B_OK) {
		Unset();
		return fStatus = status;
	}
	SetToHost(hostPath, kFolderFlags);
	return CheckFolder();
}


status_t
BDirectory::SetTo(const BEntry* entry)
{
	SetToEntryWith(entry, kFolderFlags);
	return CheckFolder();
}


status_t
BDirectory::SetTo(const char* path)
{
	SetToPathWith(path, kFolderFlags);
	return CheckFolder();
}


status_t
BDirectory::SetTo(const BDirectory* folder, const char* path)
{
	std::string hostPath;
	status_t status = folder != nullptr && path != nullptr
		? folder->HostPathFor(path, &hostPath) : B_BAD_VALUE;
	if (path != nullptr && path[0] == '/') {
		hostPath = platform::HostPath(path);
		status = B_OK;
	}
	if (status != B_OK) {
		Unset();
		return fStatus = status;
	}
	SetToHost(hostPath, kFolderFlags);
	return CheckFolder();
}


status_t
BDirectory::HostPathFor(const char* path, std::string* hostPath) const
{
	if (path == nullptr)
		return B_BAD_VALUE;
	if (path[0] == '/') {
		*hostPath = platform::HostPath(path);
		return B_OK;
	}
	std::string folder;
	if (status_t status = CurrentHostPath(&folder); status != B_OK)
		return status;
	*hostPath = path[0] == '\0' ? folder : platform::JoinPath(folder, path);
	return B_OK;
}


status_t
BDirectory::GetEntry(BEntry* entry) const
{
	if (entry == nullptr)
		return B_BAD_VALUE;
	std::string hostPath;
	if (status_t status = CurrentHostPath(&hostPath); status != B_OK)
		return status;
	return entry->SetTo(platform::PlatformPath(hostPath).c_str());
}


bool
BDirectory::IsRootDirectory() const
{
	if (fStatus != B_OK)
		return false;
	const platform::VolumeInfo* volume = platform::VolumeByDevice(fVolume);
	return volume != nullptr && volume->rootInode == fInode;
}


status_t
BDirectory::FindEntry(const char* path, BEntry* entry, bool traverse) const
{
	if (entry == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	std::string hostPath;
	if (status_t status = HostPathFor(path, &hostPath); status != B_OK)
		return status;
	status_t status = entry->SetTo(platform::PlatformPath(hostPath).c_str(), traverse);
	if (status == B_OK && !entry->Exists()) {
		entry->Unset();
		return B_ENTRY_NOT_FOUND;
	}
	return status;
}


bool
BDirectory::Contains(const char* path, int32 nodeFlags) const
{
	std::string hostPath;
	if (fStatus != B_OK || HostPathFor(path, &hostPath) != B_OK)
		return false;
	BEntry entry(platform::PlatformPath(hostPath).c_str());
	return Contains(&entry, nodeFlags);
}


bool
BDirectory::Contains(const BEntry* entry, int32 nodeFlags) const
{
	std::string folder;
	if (entry == nullptr || entry->InitCheck() != B_OK || CurrentHostPath(&folder) != B_OK)
		return false;
	struct stat st;
	const std::string& path = entry->HostPathForPlatform();
	if (platform::StatPath(path, &st, false) != B_OK)
		return false;
	int32 flavor = S_ISDIR(st.st_mode) ? B_DIRECTORY_NODE
		: S_ISLNK(st.st_mode) ? B_SYMLINK_NODE : B_FILE_NODE;
	if ((flavor & nodeFlags) == 0)
		return false;
	std::string prefix = folder == "/" ? folder : folder + "/";
	return path.compare(0, prefix.size(), prefix) == 0 && path.size() > prefix.size();
}


const char*
BDirectory::NextName(status_t* status)
{
	*status = B_OK;
	if (!fDir) {
		platform::UniqueFd fd(openat(fFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
		if (!fd.IsValid()) {
			*status = platform::StatusFromErrno(errno);
			return nullptr;
		}
		fDir.reset(fdopendir(fd.Get()));
		if (!fDir) {
			*status = platform::StatusFromErrno(errno);
			return nullptr;
		}
		fd.Release();	// the DIR owns it now
	}
	for (;;) {
		errno = 0;
		struct dirent* entry = readdir(fDir.get());
		if (entry == nullptr) {
			*status = errno != 0 ? platform::StatusFromErrno(errno) : B_ENTRY_NOT_FOUND;
			return nullptr;
		}
		if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
			return entry->d_name;
	}
}


status_t
BDirectory::GetNextEntry(BEntry* entry, bool traverse)
{
	if (entry == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	status_t status;
	const char* name = NextName(&status);
	if (name == nullptr) {
		entry->Unset();
		return status;
	}
	std::string folder;
	if (status_t pathStatus = CurrentHostPath(&folder); pathStatus != B_OK)
		return pathStatus;
	return entry->SetToChild(folder, name, traverse);
}


status_t
BDirectory::GetNextRef(entry_ref* ref)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	status_t status;
	const char* name = NextName(&status);
	if (name == nullptr)
		return status;
	entry_ref next(fVolume, fInode, name);
	if (next.name == nullptr)
		return B_NO_MEMORY;
	*ref = std::move(next);
	return B_OK;
}


int32
BDirectory::GetNextDirents(struct dirent* buffer, size_t bufferSize, int32 count)
{
	if (buffer == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	char* out = reinterpret_cast<char*>(buffer);
	size_t used = 0;
	int32 filled = 0;
	while (filled < count) {
		long position = fDir ? telldir(fDir.get()) : -1;
		status_t status;
		const char* name = NextName(&status);
		if (name == nullptr)
			return filled > 0 || status == B_ENTRY_NOT_FOUND ? filled : status;
		size_t length = strlen(name);
		size_t record = (offsetof(struct dirent, d_name) + length + 1 + 7) & ~size_t(7);
		if (used + record > bufferSize) {
			// Give the name back for the next call.
			if (position >= 0)
				seekdir(fDir.get(), position);
			else
				Rewind();
			return filled > 0 ? filled : B_BAD_VALUE;
		}
		struct dirent* target = reinterpret_cast<struct dirent*>(out + used);
		memset(target, 0, offsetof(struct dirent, d_name));
		target->d_reclen = (unsigned short)record;
		struct stat st;
		target->d_ino = fstatat(fFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 ? st.st_ino : 0;
		memcpy(target->d_name, name, length + 1);
		used += record;
		filled++;
	}
	return filled;
}


status_t
BDirectory::Rewind()
{
	if (fStatus != B_OK)
		return fStatus;
	if (fDir)
		rewinddir(fDir.get());
	return B_OK;
}


int32
BDirectory::CountEntries() const
{
	if (fStatus != B_OK)
		return fStatus;
	platform::UniqueFd fd(openat(fFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
	if (!fd.IsValid())
		return platform::StatusFromErrno(errno);
	std::unique_ptr<DIR, DirCloser> dir(fdopendir(fd.Get()));
	if (!dir)
		return platform::StatusFromErrno(errno);
	fd.Release();
	int32 count = 0;
	while (struct dirent* entry = readdir(dir.get())) {
		if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
			count++;
	}
	return count;
}


status_t
BDirectory::CreateFile(const char* path, BFile* file, bool failIfExists)
{
	if (fStatus != B_OK)
		return fStatus;
	std::string hostPath;
	if (status_t status = HostPathFor(path, &hostPath); status != B_OK)
		return status;
	BFile local;
	BFile* target = file != nullptr ? file : &local;
	uint32 mode = B_READ_WRITE | B_CREATE_FILE | (failIfExists ? B_FAIL_IF_EXISTS : B_ERASE_FILE);
	return target->SetTo(platform::PlatformPath(hostPath).c_str(), mode);
}


status_t
BDirectory::CreateDirectory(const char* path, BDirectory* folder)
{
	if (fStatus != B_OK)
		return fStatus;
	std::string hostPath;
	if (status_t status = HostPathFor(path, &hostPath); status != B_OK)
		return status;
	if (status_t status = platform::MakeFolderAt(hostPath, 0755); status != B_OK)
		return status;
	if (folder == nullptr)
		return B_OK;
	return folder->SetTo(platform::PlatformPath(hostPath).c_str());
}


status_t
BDirectory::CreateSymLink(const char* path, const char* linkToPath, BSymLink* link)
{
	if (fStatus != B_OK)
		return fStatus;
	if (linkToPath == nullptr || linkToPath[0] == '\0')
		return B_BAD_VALUE;
	std::string hostPath;
	if (status_t status = HostPathFor(path, &hostPath); status != B_OK)
		return status;
	std::string target = linkToPath[0] == '/' ? platform::HostPath(linkToPath) : linkToPath;
	if (status_t status = platform::MakeSymLinkAt(target, hostPath); status != B_OK)
		return status;
	if (link == nullptr)
		return B_OK;
	return link->SetTo(platform::PlatformPath(hostPath).c_str());
}


status_t
create_directory(const char* path, mode_t mode)
{
	if (path == nullptr || path[0] == '\0')
		return B_BAD_VALUE;
	std::string hostPath = platform::HostPath(path);
	if (hostPath[0] != '/') {
		std::string current;
		if (status_t status = platform::CurrentHostFolder(&current); status != B_OK)
			return status;
		hostPath = platform::JoinPath(current, hostPath);
	}
	for (size_t slash = hostPath.find('/', 1); ; slash = hostPath.find('/', slash + 1)) {
		std::string part = hostPath.substr(0, slash);
		status_t status = !part.empty() && part.back() != '/'
			? platform::MakeFolderAt(part, mode) : B_OK;
		if (status != B_OK) {
			struct stat st;
			if (status != B_FILE_EXISTS)
				return status;
			if (platform::StatPath(part, &st, true) != B_OK || !S_ISDIR(st.st_mode))
				return slash == std::string::npos ? B_FILE_EXISTS : B_NOT_A_DIRECTORY;
		}
		if (slash == std::string::npos)
			return B_OK;
	}
}
