// fs_info and fs_stat_dev: the facts of a volume, as a record.
#pragma once

#include <OS.h>
#include <StorageDefs.h>
#include <SupportDefs.h>

#include <sys/types.h>

enum : uint32 {
	B_FS_IS_READONLY = 0x00000001,
	B_FS_IS_REMOVABLE = 0x00000002,
	B_FS_IS_PERSISTENT = 0x00000004,
	B_FS_IS_SHARED = 0x00000008,
	B_FS_HAS_MIME = 0x00010000,
	B_FS_HAS_ATTR = 0x00020000,
	B_FS_HAS_QUERY = 0x00040000,
};

struct fs_info {
	dev_t dev;
	ino_t root;
	uint32 flags;
	off_t block_size;
	off_t io_size;
	off_t total_blocks;
	off_t free_blocks;
	off_t total_nodes;
	off_t free_nodes;
	char device_name[B_DEV_NAME_LENGTH];	// the host's source device
	char volume_name[B_FILE_NAME_LENGTH];	// the root folder's leaf: "boot"
	char fsh_name[B_OS_NAME_LENGTH];		// the host's file-system type
};

// B_OK, or B_BAD_VALUE for an unknown device or a null info.
status_t fs_stat_dev(dev_t device, fs_info* info);
// The volume a platform path lies on, or a negative status.
dev_t dev_for_path(const char* path);
