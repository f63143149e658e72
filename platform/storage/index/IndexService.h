// IndexService: the process's one owner of the volume indexes. It builds a
// query volume's index the first time anything asks and runs the one thread
// that keeps every index current: the watcher's events go to the applier,
// and the changes it finds to the publishers (live queries, node watchers).
// All queries and node monitors share it: N queries on a volume cost one walk.
//
// One lock guards the indexes, the live queries and the node watchers; the
// entry points below take it, their callers never do. It yields: no call
// waits long behind a steady stream of the thread's batches of events, and
// these wait for one group of a browser's fetches at a time, not for all.
#pragma once

#include "EarlyFolderWatches.h"
#include "EventApplier.h"
#include "InotifyWatcher.h"
#include "VolumeIndex.h"
#include "YieldingMutex.h"

#include "monitor/NodeWatchers.h"
#include "query/LiveQueries.h"
#include "query/QueryClock.h"

#include <EntryRef.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <set>
#include <thread>
#include <vector>

namespace platform {

class IndexService {
public:
	static IndexService& Default();

	// One query: its matches, and with a live query that query's members,
	// as the volume's index has them once it is built.
	struct FetchRequest {
		dev_t device = -1;
		Predicate* predicate = nullptr;
		LiveQuery* live = nullptr;
		// Watches for every match, started as it is filled in.
		uint32 watchFlags = 0;
		BMessenger watchTarget;
		std::vector<entry_ref> refs;
		std::vector<ino_t> nodes;
		// The above are filled; read without the lock by their owner.
		std::atomic<bool> done{false};
		// Threads that waited in WaitFetched, under the lock: filled first.
		int waiters = 0;
	};

	// Returns at once: fills the request now if the index is built, or
	// starts building it and fills the request when it is (a live query is
	// live from then on, until EndFetch). B_UNSUPPORTED for a device that
	// is not a query volume or whose folder is gone.
	[[nodiscard]] status_t Fetch(FetchRequest* request);
	// Waits until the request is filled.
	void WaitFetched(FetchRequest* request);
	// Forgets the request; its live query sends nothing afterwards.
	void EndFetch(FetchRequest* request);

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
	// Sweeps of every file's status done (benchmarks read it).
	uint64 Sweeps() const { return fSweeps.load(); }

	// Benchmarks: drops every index (and its watches), so that the next use
	// walks again; the heap bytes and entry count of one volume's index.
	void ForgetIndexesForTesting();
	// Folders the index has no watch for, or whose watch the host has not
	// (or has for another folder): "" when every folder is watched as known.
	std::string WatchProblemsForTesting();
	size_t IndexBytes(dev_t device, size_t* entries);
	// Tests: the clock relative dates are read from (seconds; 0: the real
	// one). Setting it re-evaluates the live queries whose dates it moved.
	void SetTimeForTesting(int64 now);

private:
	IndexService();

	// With the lock held: the index of a query volume if it is built, and
	// its building started otherwise; hostRoot is left empty for a device
	// that is not a query volume.
	VolumeIndex* Ready(dev_t device, std::string* hostRoot);
	void StartBuilding(dev_t device, const std::string& hostRoot);
	// With the lock held in lock, which it gives way between groups of
	// requests.
	void CompleteFetches(dev_t device, std::unique_lock<YieldingMutex>& lock);
	void Fill(const VolumeIndex& index, std::span<FetchRequest* const> requests);
	VolumeIndex* Find(dev_t device) const;

	void StartThread();
	// At exit, before the statics the thread uses are destroyed.
	void Stop();
	void Run();
	void HandleEvents(FolderEventBatch& batch, std::unique_lock<YieldingMutex>& lock);
	// Reads the volumes again, each index brought up to date in place, and
	// tells what differs.
	void Rescan(std::unique_lock<YieldingMutex>& lock, const std::vector<dev_t>& devices);
	// After each wake: volumes whose folder went or came back, folders the
	// host would not watch before; each reported on standard error.
	void Maintain(std::unique_lock<YieldingMutex>& lock);
	bool NeedsLooking() const;
	// Walks a new index of the volume; the lock must not be held.
	std::unique_ptr<VolumeIndex> Walk(dev_t device, const std::string& hostRoot);
	void DropVolume(dev_t device);
	void Dispatch(VolumeIndex& index, const IndexChanges& changes);

	YieldingMutex fLock;
	std::condition_variable_any fChanged;
	std::map<dev_t, std::unique_ptr<VolumeIndex>> fVolumes;
	std::set<dev_t> fBuilding;
	// Volumes walked again by the service's thread, their index read by the
	// walk meanwhile: not to be dropped until it ends.
	std::set<dev_t> fRescanning;
	// Volumes whose files are to be stat'ed again (see EventApplier's
	// TakeVolumesToSweep), and when that may next be done; the volumes
	// being swept, each with the folder slot to go on from, and the time
	// the sweep has taken so far.
	std::set<dev_t> fToSweep;
	std::chrono::steady_clock::time_point fNextSweep;
	std::map<dev_t, uint32> fSweeping;
	std::chrono::steady_clock::duration fSweepTook{};
	// Volumes read again while they changed: read once more when they have
	// been quiet for a while (see Rescan).
	std::map<dev_t, std::chrono::steady_clock::time_point> fToSettle;
	int fWalks = 0;
	std::vector<std::thread> fBuilders;
	std::atomic<bool> fCancelWalks{false};
	std::vector<FetchRequest*> fPending;

	InotifyWatcher fWatcher;
	EventApplier fApplier;
	LiveQueries fQueries;
	NodeWatchers fWatchers;
	EarlyFolderWatches fEarlyWatches;
	QueryClock fClock;

	std::once_flag fStarted;
	std::thread fThread;
	std::map<dev_t, size_t> fReportedUnwatched;
	std::atomic<uint64> fOverflows{0};
	std::atomic<uint64> fSweeps{0};
	bool fStopping = false;
};

}	// namespace platform
