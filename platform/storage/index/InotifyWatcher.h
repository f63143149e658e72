// InotifyWatcher: the host's change events for every watched folder of every
// volume, through one inotify instance, turned into FolderEvents with the
// halves of each rename paired. The index service's thread waits and reads;
// any thread may add and remove watches.
#pragma once

#include "FolderEvent.h"
#include "FolderWatcher.h"

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>

#include <sys/types.h>

namespace platform {

class InotifyWatcher final : public FolderWatcher {
public:
	InotifyWatcher();
	~InotifyWatcher() override;

	bool IsWorking() const { return fEvents >= 0; }

	int AddWatch(const std::string& hostPath, dev_t device) override;
	void RemoveWatch(int watch) override;
	// The volume a watch belongs to, or -1.
	dev_t DeviceOf(int watch) const;
	// Forgets a watch the host ended itself (its folder is gone).
	void WatchEnded(int watch);
	// The volume of a watch removed or ended a short while ago, or -1.
	dev_t FormerDeviceOf(int watch) const;

	// Waits until events are ready, Wake is called or the timeout passes
	// (milliseconds; -1 for none); true when events are ready.
	bool Wait(int timeout);
	void Wake();
	// Whether events are ready now, leaving a wake-up for Wait.
	bool HasEvents() const;
	// Reads every event ready now, with a moment for a rename's second half.
	void Read(FolderEventBatch& batch);
	// The host's own list of this instance's watches: watch -> inode.
	std::map<int, uint64> HostWatchesForTesting() const;

private:
	bool ReadReady(FolderEventBatch& batch, std::unordered_map<uint32, size_t>& openMoves);

	int fEvents = -1;
	int fWakeUp = -1;
	std::string fPending;	// a tail that ends inside an event
	mutable std::mutex fLock;
	std::unordered_map<int, dev_t> fDeviceOfWatch;
	static constexpr size_t kFormerWatches = 4096;
	std::deque<std::pair<int, dev_t>> fFormerDevices;

	void Retire(std::unordered_map<int, dev_t>::iterator watch);
};

}	// namespace platform
