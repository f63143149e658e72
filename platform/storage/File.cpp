#include <File.h>

#include <Directory.h>
#include <Entry.h>

#include "PathNamespace.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint32 kKnownModes = O_ACCMODE | O_CREAT | O_TRUNC | O_EXCL | O_APPEND;

}	// namespace


BFile::BFile() = default;


BFile::BFile(const entry_ref* ref, uint32 openMode)
{
	SetTo(ref, openMode);
}


BFile::BFile(const BEntry* entry, uint32 openMode)
{
	SetTo(entry, openMode);
}


BFile::BFile(const char* path, uint32 openMode)
{
	SetTo(path, openMode);
}


BFile::BFile(const BDirectory* folder, const char* path, uint32 openMode)
{
	SetTo(folder, path, openMode);
}


BFile::BFile(const BFile& other)
	:
	BNode(other),
	BPositionIO(),
	fMode(other.fMode)
{
}


BFile::~BFile() = default;


BFile&
BFile::operator=(const BFile& other)
{
	if (this != &other) {
		BNode::operator=(other);
		fMode = other.fMode;
	}
	return *this;
}


status_t
BFile::CheckFile(uint32 openMode)
{
	if (fStatus != B_OK)
		return fStatus;
	struct stat st;
	if (fstat(fFd, &st) != 0) {
		status_t status = platform::StatusFromErrno(errno);
		Unset();
		return fStatus = status;
	}
	if (!S_ISREG(st.st_mode)) {
		Unset();
		return fStatus = S_ISDIR(st.st_mode) ? B_IS_A_DIRECTORY : B_BAD_VALUE;
	}
	fMode = openMode;
	return B_OK;
}


status_t
BFile::SetTo(const entry_ref* ref, uint32 openMode)
{
	if ((openMode & ~kKnownModes) != 0)
		return fStatus = B_BAD_VALUE;
	SetToRefWith(ref, int(openMode) | O_NONBLOCK);
	return CheckFile(openMode);
}


status_t
BFile::SetTo(const BEntry* entry, uint32 openMode)
{
	if ((openMode & ~kKnownModes) != 0)
		return fStatus = B_BAD_VALUE;
	SetToEntryWith(entry, int(openMode) | O_NONBLOCK);
	return CheckFile(openMode);
}


status_t
BFile::SetTo(const char* path, uint32 openMode)
{
	if ((openMode & ~kKnownModes) != 0)
		return fStatus = B_BAD_VALUE;
	SetToPathWith(path, int(openMode) | O_NONBLOCK);
	return CheckFile(openMode);
}


status_t
BFile::SetTo(const BDirectory* folder, const char* path, uint32 openMode)
{
	if (path != nullptr && path[0] == '/')
		return SetTo(path, openMode);
	if (folder == nullptr || path == nullptr || folder->InitCheck() != B_OK) {
		Unset();
		return fStatus = B_BAD_VALUE;
	}
	std::string folderPath;
	if (status_t status = folder->CurrentHostPath(&folderPath); status != B_OK) {
		Unset();
		return fStatus = status;
	}
	if ((openMode & ~kKnownModes) != 0)
		return fStatus = B_BAD_VALUE;
	SetToHost(platform::JoinPath(folderPath, path), int(openMode) | O_NONBLOCK);
	return CheckFile(openMode);
}


bool
BFile::IsReadable() const
{
	return fStatus == B_OK && (fMode & O_ACCMODE) != O_WRONLY;
}


bool
BFile::IsWritable() const
{
	return fStatus == B_OK && (fMode & O_ACCMODE) != O_RDONLY;
}


ssize_t
BFile::Read(void* buffer, size_t size)
{
	if (fStatus != B_OK)
		return fStatus;
	ssize_t result = read(fFd, buffer, size);
	return result < 0 ? platform::StatusFromErrno(errno) : result;
}


ssize_t
BFile::Write(const void* buffer, size_t size)
{
	if (fStatus != B_OK)
		return fStatus;
	ssize_t result = write(fFd, buffer, size);
	return result < 0 ? platform::StatusFromErrno(errno) : result;
}


ssize_t
BFile::ReadAt(off_t position, void* buffer, size_t size)
{
	if (fStatus != B_OK)
		return fStatus;
	if (position < 0)
		return B_BAD_VALUE;
	ssize_t result = pread(fFd, buffer, size, position);
	return result < 0 ? platform::StatusFromErrno(errno) : result;
}


ssize_t
BFile::WriteAt(off_t position, const void* buffer, size_t size)
{
	if (fStatus != B_OK)
		return fStatus;
	if (position < 0)
		return B_BAD_VALUE;
	ssize_t result = pwrite(fFd, buffer, size, position);
	return result < 0 ? platform::StatusFromErrno(errno) : result;
}


off_t
BFile::Seek(off_t position, uint32 seekMode)
{
	if (fStatus != B_OK)
		return fStatus;
	if (seekMode != SEEK_SET && seekMode != SEEK_CUR && seekMode != SEEK_END)
		return B_BAD_VALUE;
	off_t result = lseek(fFd, position, int(seekMode));
	return result < 0 ? platform::StatusFromErrno(errno) : result;
}


off_t
BFile::Position() const
{
	if (fStatus != B_OK)
		return fStatus;
	off_t result = lseek(fFd, 0, SEEK_CUR);
	return result < 0 ? platform::StatusFromErrno(errno) : result;
}


status_t
BFile::SetSize(off_t size)
{
	if (fStatus != B_OK)
		return fStatus;
	if (size < 0)
		return B_BAD_VALUE;
	if (ftruncate(fFd, size) != 0)
		return platform::StatusFromErrno(errno);
	return B_OK;
}


status_t
BFile::GetSize(off_t* size) const
{
	return BNode::GetSize(size);
}
