// Refs for host paths and back. An entry_ref names (volume of the folder,
// folder inode, leaf). A volume root's ref names it from its parent folder
// in the platform namespace: "/boot" is (volume of host "/", inode of "/",
// "boot"); the host root "/" itself is (its volume, its inode, "."). Node
// refs are (volume id, host inode).
//
// Threads: everything here may be called from any thread.
#pragma once

#include <EntryRef.h>
#include <SupportDefs.h>

#include <string>
#include <string_view>

#include <sys/stat.h>
#include <sys/types.h>

namespace platform {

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

}	// namespace platform
