// EarlyFolderWatches: folders watched before their volume's index is built.
// What such a folder holds when its watch starts is listed at once; when
// the index is in place, what differs from that listing is told to the
// watcher as entries created and removed, as if the index had been there
// all along. So watching a folder never waits for a walk of its volume.
//
// Not thread-safe: the index service keeps it under its lock (the listing
// is made without it).
#pragma once

#include "EntryRecord.h"

#include <EntryRef.h>
#include <Messenger.h>

#include <map>
#include <string>
#include <vector>

namespace platform {

class NodeWatchers;
class VolumeIndex;

class EarlyFolderWatches {
public:
	// A folder's entries by leaf.
	using Listing = std::map<std::string, EntryFacts>;

	// Lists the folder at hostPath now; false unless that path holds node.
	[[nodiscard]] static bool List(const std::string& hostPath, const node_ref& node,
		Listing* listing);

	void Add(const node_ref& node, const BMessenger& target, Listing&& listing);
	// The volume's index is built (index, or null when the walk failed):
	// tells every early watcher of its folders that still watches them what
	// differs, and forgets them.
	void Settle(dev_t device, const VolumeIndex* index, const NodeWatchers& watchers);

private:
	struct Watch {
		node_ref node;
		BMessenger target;
		Listing listing;
	};

	std::vector<Watch> fWatches;
};

}	// namespace platform
