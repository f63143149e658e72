// The volume table: which volume every host path belongs to, and the facts
// the platform keeps of each.
//
// Device 1 is the boot volume; devices 2, 3, ... are the host folders of
// HOLLISK_VOLUMES (colon-separated, canonical, in that order). A root that
// does not exist, is not a folder or repeats another root is refused with a
// line on stderr and takes no id (RefusedVolumes.h counts them). Roots may
// nest, as mounts do: a path belongs to the innermost volume holding it.
// These "roster" volumes all know queries, attributes and the MIME database,
// and are persistent unless their folder lies on tmpfs or ramfs.
// A path inside no roster volume belongs to an implicit volume: one per host
// mount point (so one per host device, except that each bind mount is its own
// volume), rooted at that mount point, with ids from kImplicitDeviceBase up in
// order of first use. Implicit volumes know attributes but not queries or
// MIME, are not in the roster, and BVolume::SetTo accepts their ids.
// A mount lying inside a roster volume's folder belongs to its own implicit
// volume, so inodes of two host devices never share a device id.
//
// Threads: everything here may be called from any thread.
#pragma once

#include <SupportDefs.h>

#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace platform {

constexpr dev_t kBootDevice = 1;
constexpr dev_t kImplicitDeviceBase = 1000;

struct VolumeInfo {
	dev_t device = -1;
	std::string hostRoot;		// canonical host folder
	std::string platformRoot;	// "/boot" for the boot volume, else hostRoot
	std::string name;			// leaf of the platform root ("boot"), "/" for the host root
	bool persistent = true;
	bool knowsQuery = false;
	ino_t rootInode = 0;
	dev_t hostDevice = 0;		// st_dev of the root folder
	// From /proc/self/mountinfo for the mount holding the root.
	std::string hostSource;		// e.g. "/dev/vda1", "tmpfs"
	std::string hostFsType;		// e.g. "ext4"
	bool knowsAttr = true;		// the host file system takes user attributes
};

// Any volume, roster or implicit; nullptr for an unknown id. The pointer
// stays valid for the life of the process.
const VolumeInfo* VolumeByDevice(dev_t device);
// The volume a canonical absolute host path belongs to by its text alone
// (the innermost roster root first, then the host mount holding it); nullptr
// for a relative path.
const VolumeInfo* VolumeForHostPath(std::string_view hostPath);
// As above, also checking the node's host device against the mount table,
// so a mount inside a roster volume gets its own implicit volume.
const VolumeInfo* VolumeForHostNode(std::string_view hostPath, dev_t hostDevice);
// The roster: boot volume first, then HOLLISK_VOLUMES in order.
std::vector<VolumeInfo> RosterVolumes();
// The roster volumes that know queries (today: all of them).
std::vector<VolumeInfo> QueryVolumes();
// The roster volumes whose folder lies inside hostRoot (not at it): what a
// volume there leaves out, as a file system leaves out what is mounted on it.
std::vector<VolumeInfo> VolumesInside(std::string_view hostRoot);

}	// namespace platform
