// NodeWatchers: who watches which node with which flags, and the turning of
// index changes into B_NODE_MONITOR messages for them.
//
// A lock of its own, so that stopping a watch never waits for the index
// service's work on a batch of events; Gone reads the index, under the
// service's lock. A watch of a node that disappears goes quiet but stays
// until stopped, so that B_STOP_WATCHING after the removal still succeeds; a
// target found gone when sending loses its watches.
#pragma once

#include "index/IndexChange.h"

#include <EntryRef.h>
#include <Messenger.h>

#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace platform {

class VolumeIndex;

class NodeWatchers {
public:
	[[nodiscard]] status_t Watch(const node_ref& node, uint32 flags, const BMessenger& target);
	[[nodiscard]] status_t Stop(const node_ref& node, const BMessenger& target);
	void StopAll(const BMessenger& target);
	bool IsEmpty() const;
	// Whether target watches node for flag.
	bool Watches(const node_ref& node, uint32 flag, const BMessenger& target) const;

	// Sends the messages of one change of the volume.
	void Deliver(dev_t device, const IndexChange& change);
	// After the messages of a node's last removal in a batch: where the
	// index holds no link of it, its watches go quiet, an inode reused later
	// being another node. Not at an earlier removal, since another link of
	// the node may still move or go later in the batch.
	void Gone(dev_t device, const IndexChange& removal, const VolumeIndex& index);
	// Forgets every watch of a volume's nodes (its index was replaced by
	// one of another folder).
	void ForgetVolume(dev_t device);

private:
	struct Entry {
		BMessenger target;
		uint32 flags = 0;
		bool quiet = false;
	};

	// With the lock held.
	void Collect(const node_ref& node, uint32 flag, std::vector<BMessenger>& targets) const;
	void Send(const std::vector<BMessenger>& targets, BMessage& message);
	void StopAllLocked(const BMessenger& target);

	// The nodes a target watches, so that stopping all its watches visits
	// its own: a window of 100 views closing visited every watch of every
	// view for each. Stopped ones may stay listed (live counts those that
	// did not), and go when they outnumber the others.
	struct TargetNodes {
		std::vector<node_ref> nodes;
		size_t live = 0;
	};
	void Listed(const node_ref& node, const BMessenger& target);
	bool WatchedBy(const node_ref& node, const BMessenger& target) const;
	void Unlisted(const BMessenger& target);

	mutable std::mutex fLock;
	// Hashed: a fetch watches each of its matches, a million at start-up.
	std::unordered_map<node_ref, std::vector<Entry>> fWatches;
	std::map<BMessenger, TargetNodes> fByTarget;
};

}	// namespace platform
