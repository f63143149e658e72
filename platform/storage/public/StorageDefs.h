// Limits, open modes and node flavours shared by the storage classes; also
// makes unlink() take platform paths.
#pragma once

#include <SupportDefs.h>

#include <fcntl.h>
#include <unistd.h>

#define B_DEV_NAME_LENGTH 128
#define B_FILE_NAME_LENGTH 256
// A buffer size for paths to show, not a limit: the kit takes host paths of
// any length, and the calls that copy a path into a caller's buffer give
// B_NAME_TOO_LONG rather than a cut one.
#define B_PATH_NAME_LENGTH 1024
#define B_ATTR_NAME_LENGTH 256
#define B_MIME_TYPE_LENGTH 240
#define B_MAX_SYMLINKS 16

// Open modes of BFile, the host's flags under the platform's names.
enum : uint32 {
	B_READ_ONLY = O_RDONLY,
	B_WRITE_ONLY = O_WRONLY,
	B_READ_WRITE = O_RDWR,
	B_FAIL_IF_EXISTS = O_EXCL,
	B_CREATE_FILE = O_CREAT,
	B_ERASE_FILE = O_TRUNC,
	B_OPEN_AT_END = O_APPEND,
};

// Node flavours, for BDirectory::Contains.
enum node_flavor {
	B_FILE_NODE = 0x01,
	B_SYMLINK_NODE = 0x02,
	B_DIRECTORY_NODE = 0x04,
	B_ANY_NODE = 0x07,
};

// unlink with a platform path: "/boot/..." names the boot volume's host
// folder. Returns 0, or -1 with errno set, like the host's call it wraps.
int platform_unlink(const char* path);
#define unlink(path) platform_unlink(path)
