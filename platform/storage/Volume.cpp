#include <Volume.h>

#include <Directory.h>
#include <fs_info.h>

#include "HostPaths.h"
#include "HostRefs.h"
#include "PathNamespace.h"
#include "VolumeTable.h"

#include <cerrno>
#include <cstring>

#include <sys/statvfs.h>

BVolume::BVolume() = default;


BVolume::BVolume(dev_t device)
{
	SetTo(device);
}


BVolume::~BVolume() = default;


status_t
BVolume::InitCheck() const
{
	return fStatus;
}


status_t
BVolume::SetTo(dev_t device)
{
	if (platform::VolumeByDevice(device) == nullptr) {
		Unset();
		return fStatus = B_BAD_VALUE;
	}
	fDevice = device;
	return fStatus = B_OK;
}


void
BVolume::Unset()
{
	fDevice = -1;
	fStatus = B_NO_INIT;
}


dev_t
BVolume::Device() const
{
	return fDevice;
}


status_t
BVolume::GetRootDirectory(BDirectory* folder) const
{
	if (folder == nullptr)
		return B_BAD_VALUE;
	const platform::VolumeInfo* volume = platform::VolumeByDevice(fDevice);
	if (fStatus != B_OK || volume == nullptr)
		return fStatus != B_OK ? fStatus : B_BAD_VALUE;
	return folder->SetTo(volume->platformRoot.c_str());
}


off_t
BVolume::Capacity() const
{
	fs_info info;
	if (status_t status = fs_stat_dev(fDevice, &info); status != B_OK)
		return status;
	return info.total_blocks * info.block_size;
}


off_t
BVolume::FreeBytes() const
{
	fs_info info;
	if (status_t status = fs_stat_dev(fDevice, &info); status != B_OK)
		return status;
	return info.free_blocks * info.block_size;
}


off_t
BVolume::BlockSize() const
{
	fs_info info;
	if (status_t status = fs_stat_dev(fDevice, &info); status != B_OK)
		return status;
	return info.block_size;
}


status_t
BVolume::GetName(char* name) const
{
	if (name == nullptr)
		return B_BAD_VALUE;
	const platform::VolumeInfo* volume = platform::VolumeByDevice(fDevice);
	if (fStatus != B_OK || volume == nullptr)
		return fStatus != B_OK ? fStatus : B_BAD_VALUE;
	strncpy(name, volume->name.c_str(), B_FILE_NAME_LENGTH - 1);
	name[B_FILE_NAME_LENGTH - 1] = '\0';
	return B_OK;
}


uint32
BVolume::Flags() const
{
	fs_info info;
	return fs_stat_dev(fDevice, &info) == B_OK ? info.flags : 0;
}


bool
BVolume::IsRemovable() const
{
	return (Flags() & B_FS_IS_REMOVABLE) != 0;
}


bool
BVolume::IsReadOnly() const
{
	return (Flags() & B_FS_IS_READONLY) != 0;
}


bool
BVolume::IsPersistent() const
{
	return (Flags() & B_FS_IS_PERSISTENT) != 0;
}


bool
BVolume::IsShared() const
{
	return (Flags() & B_FS_IS_SHARED) != 0;
}


bool
BVolume::KnowsMime() const
{
	return (Flags() & B_FS_HAS_MIME) != 0;
}


bool
BVolume::KnowsAttr() const
{
	return (Flags() & B_FS_HAS_ATTR) != 0;
}


bool
BVolume::KnowsQuery() const
{
	return (Flags() & B_FS_HAS_QUERY) != 0;
}


bool
BVolume::operator==(const BVolume& other) const
{
	return fStatus == other.fStatus && fDevice == other.fDevice;
}


status_t
fs_stat_dev(dev_t device, fs_info* info)
{
	if (info == nullptr)
		return B_BAD_VALUE;
	const platform::VolumeInfo* volume = platform::VolumeByDevice(device);
	if (volume == nullptr)
		return B_BAD_VALUE;
	struct statvfs host;
	if (statvfs(volume->hostRoot.c_str(), &host) != 0)
		return platform::StatusFromErrno(errno);
	memset(info, 0, sizeof(*info));
	info->dev = volume->device;
	info->root = volume->rootInode;
	info->flags = volume->knowsAttr ? uint32(B_FS_HAS_ATTR) : 0u;
	if (volume->persistent)
		info->flags |= B_FS_IS_PERSISTENT;
	if (volume->knowsQuery)
		info->flags |= B_FS_HAS_QUERY | B_FS_HAS_MIME;
	if ((host.f_flag & ST_RDONLY) != 0)
		info->flags |= B_FS_IS_READONLY;
	off_t fragment = off_t(host.f_frsize != 0 ? host.f_frsize : host.f_bsize);
	info->block_size = fragment;
	info->io_size = off_t(host.f_bsize);
	info->total_blocks = off_t(host.f_blocks);
	info->free_blocks = off_t(host.f_bavail);
	info->total_nodes = off_t(host.f_files);
	info->free_nodes = off_t(host.f_ffree);
	strncpy(info->device_name, volume->hostSource.c_str(), sizeof(info->device_name) - 1);
	strncpy(info->volume_name, volume->name.c_str(), sizeof(info->volume_name) - 1);
	strncpy(info->fsh_name, volume->hostFsType.c_str(), sizeof(info->fsh_name) - 1);
	return B_OK;
}


dev_t
dev_for_path(const char* path)
{
	if (path == nullptr || path[0] == '\0')
		return B_BAD_VALUE;
	std::string folder, leaf;
	if (status_t status = platform::CanonicalEntryPath(platform::HostPath(path), true,
			&folder, &leaf); status != B_OK)
		return status;
	std::string full = leaf == "." ? folder : platform::JoinPath(folder, leaf);
	struct stat st;
	if (status_t status = platform::StatPath(full, &st, true); status != B_OK)
		return status;
	return platform::VolumeIdFor(full, st);
}
