// IndexService: the process's one owner of the volume indexes. It builds a
// query volume's index the first time anything asks and runs the one thread
// that keeps every index current: the watcher's events go to the applier,
// and the changes it finds to the publishers (live queries, node watchers).
// All queries and node monitors share it: N queries on a volume cost one walk.
//
// One lock guards the indexes, the live queries and the node watchers; the
// entry points below take it, their callers never do.
#pragma once

#include "EventApplier.h"
#include "InotifyWatcher.h"
#include "VolumeIndex.h"

#include "monitor/NodeWatchers.h"
#include "query/LiveQueries.h"
#include "query/QueryClock.h"

#include <EntryRef.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace platform {

class IndexService {
public:
	static IndexService& Default();

	// Queries: fills refs and nodes with the matches of the volume's index
	// (built first if need be); with a live query, that query's members too,
	// and the query is live until StopQuery. B_UNSUPPORTED for a device that
	// is not a query volume or whose folder is gone.
	[[nodiscard]] status_t Fetch(dev_t device, Predicate& predicate, LiveQuery* live,
		std::vector<entry_ref>& refs, std::vector<ino_t>& nodes);
	void StopQuery(LiveQuery* query);

	// Node monitoring, as watch_node and stop_watching.
	[[nodiscard]] status_t WatchNode(const node_ref& node, uint32 flags,
		const BMessenger& target);
	void StopWatching(const BMessenger& target);
	bool HasNodeWatches();

	// Prepares a predicate for evaluation against the indexes.
	static void Prepare(Predicate& predicate);

	// Times the host's event queue overflowed and was recovered by a
	// rescan (tests and benchmarks read it).
	uint64 Overflows() const { return fOverflows.load(); }

	// Benchmarks: drops every index (and its watches), so that the next use
	// walks again; the heap bytes and entry count of one volume's index.
	void ForgetIndexesForTesting();
	size_t IndexBytes(dev_t device, size_t* entries);
	// Tests: the clock relative dates are read from (seconds; 0: the real
	// one). Setting it re-evaluates the live queries whose dates it moved.
	void SetTimeForTesting(int64 now);

private:
	IndexService();

	// With the lock held through `lock`: the index of a query volume, built
	// first if need be (the lock is released while walking), or null.
	VolumeIndex* IndexFor(dev_t device, std::unique_lock<std::mutex>& lock);
	VolumeIndex* Find(dev_t device) const;

	void StartThread();
	// At exit, before the statics the thread uses are destroyed.
	void Stop();
	void Run();
	void HandleEvents(FolderEventBatch& batch, std::unique_lock<std::mutex>& lock);
	// Walks the volumes again and tells what differs.
	void Rescan(std::unique_lock<std::mutex>& lock, const std::vector<dev_t>& devices);
	// After each wake: volumes whose folder went or came back, folders the
	// host would not watch before; each reported on standard error.
	void Maintain(std::unique_lock<std::mutex>& lock);
	bool NeedsLooking() const;
	// Walks a new index of the volume; the lock must not be held.
	std::unique_ptr<VolumeIndex> Walk(dev_t device, const std::string& hostRoot);
	void DropVolume(dev_t device);
	void Dispatch(VolumeIndex& index, const IndexChanges& changes, bool everything);

	std::mutex fLock;
	std::condition_variable fChanged;
	std::map<dev_t, std::unique_ptr<VolumeIndex>> fVolumes;
	std::set<dev_t> fBuilding;
	int fWalks = 0;

	InotifyWatcher fWatcher;
	EventApplier fApplier;
	LiveQueries fQueries;
	NodeWatchers fWatchers;
	QueryClock fClock;

	std::once_flag fStarted;
	std::thread fThread;
	std::map<dev_t, size_t> fReportedUnwatched;
	std::atomic<uint64> fOverflows{0};
	bool fStopping = false;
};

}	// namespace platform
