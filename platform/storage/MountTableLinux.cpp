// The mount table from /proc/self/mountinfo.

#include "MountTable.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include <linux/magic.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

namespace platform {

namespace {

// mountinfo writes space, tab, newline and backslash as \ooo.
std::string
Unescape(const std::string& field)
{
	std::string result;
	for (size_t i = 0; i < field.size(); i++) {
		if (field[i] == '\\' && i + 3 < field.size()
			&& field[i + 1] >= '0' && field[i + 1] <= '3' && field[i + 2] >= '0'
			&& field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
			result += char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8
				+ (field[i + 3] - '0'));
			i += 3;
		} else
			result += field[i];
	}
	return result;
}

bool
IsUnder(std::string_view path, std::string_view root)
{
	if (root == "/")
		return !path.empty() && path[0] == '/';
	return path.size() >= root.size() && path.compare(0, root.size(), root) == 0
		&& (path.size() == root.size() || path[root.size()] == '/');
}

struct FileSystemName {
	uint32 magic;
	const char* name;
};

constexpr FileSystemName kFileSystemNames[] = {
	{EXT4_SUPER_MAGIC, "ext4"}, {0x58465342, "xfs"}, {BTRFS_SUPER_MAGIC, "btrfs"},
	{TMPFS_MAGIC, "tmpfs"}, {uint32(RAMFS_MAGIC), "ramfs"}, {OVERLAYFS_SUPER_MAGIC, "overlay"},
	{0xF2F52010, "f2fs"}, {0x2FC12FC1, "zfs"}, {NFS_SUPER_MAGIC, "nfs"},
	{0x65735546, "fuse"}, {MSDOS_SUPER_MAGIC, "vfat"},
};

}	// namespace


MountEntry
MountTable::Describe(const std::string& hostPath, dev_t device)
{
	MountEntry entry;
	entry.device = device;
	struct statfs info;
	if (statfs(hostPath.c_str(), &info) == 0) {
		for (const FileSystemName& known : kFileSystemNames) {
			if (uint32(info.f_type) == known.magic)
				entry.fsType = known.name;
		}
	}
	std::ifstream uevent("/sys/dev/block/" + std::to_string(major(device)) + ":"
		+ std::to_string(minor(device)) + "/uevent");
	std::string line;
	while (std::getline(uevent, line)) {
		if (line.rfind("DEVNAME=", 0) == 0)
			entry.source = "/dev/" + line.substr(8);
	}
	return entry;
}


void
MountTable::Refresh()
{
	fEntries.clear();
	fReadAt = std::chrono::steady_clock::now();
	std::ifstream input("/proc/self/mountinfo");
	std::string line;
	while (std::getline(input, line)) {
		std::istringstream fields(line);
		std::string id, parent, numbers, root, point, options, field;
		if (!(fields >> id >> parent >> numbers >> root >> point >> options))
			continue;
		while (fields >> field && field != "-") {
		}
		MountEntry entry;
		if (!(fields >> entry.fsType >> entry.source))
			continue;
		entry.mountPoint = Unescape(point);
		entry.source = Unescape(entry.source);
		unsigned major = 0, minor = 0;
		if (sscanf(numbers.c_str(), "%u:%u", &major, &minor) == 2)
			entry.device = makedev(major, minor);
		fEntries.push_back(std::move(entry));
	}
}


void
MountTable::RefreshIfOld()
{
	if (std::chrono::steady_clock::now() - fReadAt > std::chrono::seconds(2))
		Refresh();
}


const MountEntry*
MountTable::MountFor(std::string_view hostPath) const
{
	const MountEntry* best = nullptr;
	for (const MountEntry& entry : fEntries) {
		if (IsUnder(hostPath, entry.mountPoint)
			&& (best == nullptr || entry.mountPoint.size() >= best->mountPoint.size()))
			best = &entry;
	}
	return best;
}

}	// namespace platform
