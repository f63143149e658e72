// Counted B_WATCH_NAME watches for one target: a node is watched while
// anything holds it (an announced entry, or a folder above one) and the
// watch ends when the last holder lets go.
#pragma once

#include <EntryRef.h>
#include <Messenger.h>

#include <map>

namespace querytool {

class NodeWatches {
public:
	explicit NodeWatches(BMessenger target) : fTarget(target) {}

	// The node is watched once this returns (unless the watch was refused,
	// which is said once on stderr: renames there cannot be followed).
	void Hold(const node_ref& node);
	void Release(const node_ref& node);

private:
	BMessenger fTarget;
	std::map<node_ref, int32> fHolders;
	bool fWarned = false;
};

}	// namespace querytool
