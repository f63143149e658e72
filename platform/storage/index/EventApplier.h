// EventApplier: brings the volume indexes up to date with a batch of folder
// events, in the order they happened, and says what changed in each.
//
// The host's events name a folder by its watch and an entry by its leaf,
// but report what happened a while ago: by the time a batch is applied the
// folders may have moved again. A folder is therefore always found through
// its watch (its identity), and read through its path only once that path
// is checked to lead to it; entries whose folder is not where the index has
// it yet are read again after the batch's moves are applied.
//
// Not thread-safe: the index service applies batches under its lock.
#pragma once

#include "FolderEvent.h"
#include "IndexChange.h"

#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <sys/types.h>

namespace platform {

class VolumeIndex;

class EventApplier {
public:
	// The index of a volume, or null.
	using Volumes = std::function<VolumeIndex*(dev_t device)>;
	// The volume of a watch, or -1; the volume of a watch removed a while
	// ago, or -1; and the end of a watch the host ended.
	using DeviceOfWatch = std::function<dev_t(int watch)>;
	using WatchEnded = std::function<void(int watch)>;

	EventApplier(Volumes volumes, DeviceOfWatch deviceOf, DeviceOfWatch formerDeviceOf,
		WatchEnded watchEnded);

	// Applies the events and appends each volume's changes to its list.
	void Apply(const std::vector<FolderEvent>& events, std::map<dev_t, IndexChanges>& changes);
	// Entries still waiting for their folder to be found, and another try
	// at them (with no batch to come, they would wait for the next one).
	size_t Waiting() const { return fRetries.size(); }
	void TryWaiting(std::map<dev_t, IndexChanges>& changes);
	// Volumes where a name was made and gone before it was read, or a
	// folder was unwatched for a while: either may have held a link through
	// which a node the index knows by another name was changed, which no
	// event tells. Only a sweep of every file's status finds it.
	std::set<dev_t> TakeVolumesToSweep();

private:
	struct Retry {
		dev_t device;
		uint64 folder;		// inode
		uint64 serial;		// of the folder's entry
		std::string leaf;
		std::chrono::steady_clock::time_point since;
	};

	void Refresh(VolumeIndex& index, uint32 folder, const std::string& leaf,
		IndexChanges& changes);
	void RetryWaiting(std::map<dev_t, IndexChanges>& changes,
		std::vector<std::pair<dev_t, uint32>>& touched, std::set<dev_t>& unsure);

	Volumes fVolumes;
	DeviceOfWatch fDeviceOf;
	DeviceOfWatch fFormerDeviceOf;
	WatchEnded fWatchEnded;
	std::vector<Retry> fRetries;
	std::set<dev_t> fToSweep;
};

}	// namespace platform
