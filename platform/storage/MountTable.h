// MountTable: the host's mounts (mount point, source device, file-system
// type), read from the host's mount list and refreshed when asked.
#pragma once

#include <SupportDefs.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct MountEntry {
	std::string mountPoint;
	std::string source;
	std::string fsType;
	dev_t device = 0;
};

class MountTable {
public:
	void Refresh();
	// Refreshes when the last read is more than a couple of seconds old, so
	// mounts made while the process runs are found.
	void RefreshIfOld();
	// The mount whose point is the longest prefix of an absolute host path
	// (the later one when two share a point: it hides the earlier).
	const MountEntry* MountFor(std::string_view hostPath) const;
	const std::vector<MountEntry>& Entries() const { return fEntries; }

	// What can be told of the file system holding hostPath without the
	// table: a process inside a chroot is not shown the mounts above its
	// root. The source is the block device's node, the type its usual name.
	static MountEntry Describe(const std::string& hostPath, dev_t device);

private:
	std::vector<MountEntry> fEntries;
	std::chrono::steady_clock::time_point fReadAt;
};

}	// namespace platform
