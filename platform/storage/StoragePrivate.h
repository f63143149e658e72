// The storage kit's internals: the path namespace, the volume table, the
// folder map, refs for host paths and the attribute primitives on extended
// attributes. Shared by the public classes, the index, queries and node
// monitoring; the system never includes this header.
//
// Path namespace. The platform path "/boot" is the host folder $HOLLISK_BOOT
// (default ${XDG_DATA_HOME:-$HOME/.local/share}/hollisk/boot, created at
// first use and made canonical with realpath). Every other absolute path is a
// host path, unchanged, so the host's own /boot is hidden behind the boot
// volume. Relative paths pass through unchanged (they mean the host's working
// folder on both sides).
//
// Volumes. Device 1 is the boot volume; devices 2, 3, ... are the host
// folders of HOLLISK_VOLUMES (colon-separated, canonical, in that order). A
// root that does not exist, is not a folder, repeats or nests inside another
// root (or holds one) is refused with a line on stderr and takes no id. These
// "roster" volumes all know queries, attributes and the MIME database, and
// are persistent unless their folder lies on tmpfs or ramfs.
// A path inside no roster volume belongs to an implicit volume: one per host
// mount point (so one per host device, except that each bind mount is its own
// volume), rooted at that mount point, with ids from kImplicitDeviceBase up in
// order of first use. Implicit volumes know attributes but not queries or
// MIME, are not in the roster, and BVolume::SetTo accepts their ids.
// A mount lying inside a roster volume's folder belongs to its own implicit
// volume, so inodes of two host devices never share a device id.
//
// Refs. An entry_ref names (volume of the folder, folder inode, leaf). A
// volume root's ref names it from its parent folder in the platform
// namespace: "/boot" is (volume of host "/", inode of "/", "boot"); the
// host root "/" itself is (its volume, its inode, "."). Node refs are
// (volume id, host inode).
//
// Threads: everything here may be called from any thread.
#pragma once

#include <EntryRef.h>
#include <SupportDefs.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <ctime>

#include <sys/stat.h>
#include <sys/types.h>

namespace platform {

// ---- Path namespace --------------------------------------------------------

// The canonical host folder of the boot volume (created if missing).
std::string BootHostRoot();
// "/boot/x" -> "<boot host root>/x"; any other path unchanged.
std::string HostPath(std::string_view platformPath);
// "<boot host root>/x" -> "/boot/x"; any other path unchanged.
std::string PlatformPath(std::string_view hostPath);

// Re-reads HOLLISK_BOOT, HOLLISK_VOLUMES and XDG_DATA_HOME, rebuilds the
// volume table and clears the folder map (the folder resolver stays). For
// tests that switch to their own temporary boot volume; VolumeInfo pointers
// handed out before stay readable but describe the old table.
void ResetStorageForTesting();

// ---- Volumes ---------------------------------------------------------------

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
// (roster roots first, then the host mount holding it); nullptr for a
// relative path.
const VolumeInfo* VolumeForHostPath(std::string_view hostPath);
// As above, also checking the node's host device against the mount table,
// so a mount inside a roster volume gets its own implicit volume.
const VolumeInfo* VolumeForHostNode(std::string_view hostPath, dev_t hostDevice);
// The roster: boot volume first, then HOLLISK_VOLUMES in order.
std::vector<VolumeInfo> RosterVolumes();
// The roster volumes that know queries (today: all of them).
std::vector<VolumeInfo> QueryVolumes();

// ---- Folder map ------------------------------------------------------------

// Folder inode -> host path for every folder the platform has walked, watched
// or resolved. Moved() keeps descendants current; Lookup() checks that the
// path still holds that inode and otherwise asks the resolver (registered by
// the index, which knows every folder it watches) before giving up with
// B_ENTRY_NOT_FOUND.
class FolderMap {
public:
	using Resolver = std::function<bool(dev_t, ino_t, std::string*)>;

	static FolderMap& Default();

	// Ignored unless the path holds that folder right now, so a path found
	// before a move cannot undo the Moved() that followed it.
	void Remember(dev_t device, ino_t node, std::string hostPath);
	void Forget(dev_t device, ino_t node);
	// The folder now lives at newHostPath; folders remembered below its old
	// path move with it.
	void Moved(dev_t device, ino_t node, std::string newHostPath);
	// A volume's root is always found. A remembered path that no longer
	// holds the folder is kept (a Moved() may still be on its way) but not
	// returned.
	[[nodiscard]] status_t Lookup(dev_t device, ino_t node, std::string* hostPath);
	// Called without the map's lock held; it may call Remember.
	void SetResolver(Resolver resolver);
	void Clear();

	FolderMap();
	~FolderMap();
	FolderMap(const FolderMap&) = delete;
	FolderMap& operator=(const FolderMap&) = delete;

private:
	struct Data;
	std::unique_ptr<Data> fData;
};

inline void
SetFolderResolver(FolderMap::Resolver resolver)
{
	FolderMap::Default().SetResolver(std::move(resolver));
}

// ---- Refs ------------------------------------------------------------------

[[nodiscard]] status_t HostPathForRef(const entry_ref& ref, std::string* hostPath);
// The folder must exist; the leaf need not (unless traverseLeaf meets a link,
// which is then followed to its final target). Remembers the folder.
[[nodiscard]] status_t RefForHostPath(std::string_view hostPath, entry_ref* ref,
	bool traverseLeaf);
// The same for a folder and leaf that CanonicalEntryPath produced.
[[nodiscard]] status_t RefForCanonicalEntry(const std::string& folder,
	const std::string& leaf, entry_ref* ref);
// Splits an absolute or relative host path into its canonical folder and its
// leaf, resolving links in the folder part (and in the leaf when asked);
// "." and ".." leaves resolve to a real name.
[[nodiscard]] status_t CanonicalEntryPath(std::string_view hostPath, bool traverseLeaf,
	std::string* folder, std::string* leaf);
node_ref NodeRefFor(const struct stat& st, dev_t volume);
// The volume id a node with this stat at this canonical host path lives on.
dev_t VolumeIdFor(std::string_view hostPath, const struct stat& st);

// ---- Attributes ------------------------------------------------------------
//
// Attribute NAME is the extended attribute "user.NAME" holding exactly its
// bytes; its type code is in the companion "user.beos.type.NAME" (4 bytes,
// big-endian) unless it is B_STRING_TYPE, which is what no companion means.
// Companions and names outside "user." never show in listings, so an
// attribute may not itself be called "beos.type.something".
//
// Targets are an open fd (not O_PATH) when fd >= 0, else a host path;
// follow = false works on a link itself, where Linux allows no user
// attributes: reads find nothing, writes give B_UNSUPPORTED. A node open
// only as O_PATH is reached through "/proc/self/fd/N" with follow = true.
//
// Errors: a missing attribute is B_ENTRY_NOT_FOUND; "user.NAME" (or its
// companion, for a typed value) longer than XATTR_NAME_MAX is B_NAME_TOO_LONG;
// a value the file system cannot hold is B_FILE_TOO_LARGE and leaves the old
// value and type as they were; a file system without attributes gives
// B_UNSUPPORTED; the rest via StatusFromErrno.

struct AttrTarget {
	std::string path;
	bool follow = true;
	int fd = -1;
};

[[nodiscard]] status_t ReadAttrType(const AttrTarget& target, const char* name,
	type_code* type);
// The whole value; B_ENTRY_NOT_FOUND when missing.
[[nodiscard]] status_t ReadAttrData(const AttrTarget& target, const char* name,
	std::string* data);
[[nodiscard]] status_t ReadAttrSize(const AttrTarget& target, const char* name,
	off_t* size);
// Replaces the whole value and its type: data first, then the type, and the
// old value and type come back if either step fails.
[[nodiscard]] status_t WriteAttrData(const AttrTarget& target, const char* name,
	type_code type, std::string_view data);
[[nodiscard]] status_t RemoveAttrData(const AttrTarget& target, const char* name);
// Attribute names, companions and non-user names left out, in the host's order.
[[nodiscard]] status_t ListAttrNames(const AttrTarget& target,
	std::vector<std::string>* names);

// ---- Nodes -----------------------------------------------------------------

// An owned file descriptor, closed on destruction.
class UniqueFd {
public:
	UniqueFd() = default;
	explicit UniqueFd(int fd) : fFd(fd) {}
	UniqueFd(UniqueFd&& other) noexcept : fFd(other.Release()) {}
	UniqueFd& operator=(UniqueFd&& other) noexcept
	{
		if (this != &other)
			Reset(other.Release());
		return *this;
	}
	~UniqueFd() { Reset(); }

	int Get() const { return fFd; }
	bool IsValid() const { return fFd >= 0; }
	int Release() { int fd = fFd; fFd = -1; return fd; }
	void Reset(int fd = -1);

private:
	int fFd = -1;
};

// stat plus the birth time where the host keeps one (else 0). flags as for
// statx: AT_SYMLINK_NOFOLLOW, AT_EMPTY_PATH with an fd and "".
[[nodiscard]] status_t StatWithBirth(int folderFd, const char* path, int flags,
	struct stat* st, time_t* birthTime);
// The host path an open fd names now (it follows renames), at any depth for
// a folder; B_ENTRY_NOT_FOUND once the node is gone, B_NAME_TOO_LONG for
// another node deeper than the host names (it has no way up to its folder).
// Calls on paths of any length are in HostPaths.h.
[[nodiscard]] status_t HostPathOfFd(int fd, std::string* hostPath);
// "folder" + "/" + leaf, without doubling a slash.
std::string JoinPath(std::string_view folder, std::string_view leaf);

}	// namespace platform
