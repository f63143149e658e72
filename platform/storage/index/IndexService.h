// IndexService: the process's one owner of the volume indexes. It builds a
// query volume's index the first time anything asks, runs the one thread
// that keeps every index current from the host's change events, and turns
// each batch of changes into node monitor messages and live query updates.
// All queries and node monitors share it: N queries on a volume cost one walk.
//
// One lock guards the indexes, the live queries and the watchers; messages
// are sent with it held (sending only appends to the target's queue), so a
// live query unregistered under the lock sends nothing afterwards.
#pragma once

#include "FolderWatcher.h"
#include "VolumeIndex.h"

#include "monitor/NodeWatchers.h"
#include "query/LiveQuery.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>
#include <vector>

namespace platform {

class IndexService final : public FolderWatcher {
public:
	static IndexService& Default();

	std::mutex& Lock() { return fLock; }

	// With the lock held through `lock`: the index of a query volume, built
	// first if need be (the lock is released while walking), or null for a
	// device that is not a query volume or whose folder is gone.
	VolumeIndex* IndexFor(dev_t device, std::unique_lock<std::mutex>& lock);

	// With the lock held. The query's members must be its current matches.
	void AddQuery(LiveQuery* query);
	void RemoveQuery(LiveQuery* query);
	NodeWatchers& Watchers() { return fWatchers; }

	// Whether the entry at slot (never the root) matches.
	static bool Matches(const VolumeIndex& index, uint32 slot, const Predicate& predicate);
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
	int64 Now() const;

	int AddWatch(const std::string& hostPath, dev_t device) override;
	void RemoveWatch(int watch) override;

private:
	IndexService();

	void StartThread();
	// At exit, before the statics the thread uses are destroyed.
	void Stop();
	void Run();
	void Wake();
	// With the lock held: applies the events read, dispatches the changes.
	void HandleEvents(std::string& pending, std::unique_lock<std::mutex>& lock);
	void Rescan(std::unique_lock<std::mutex>& lock);
	void CheckDates();
	int64 NextDateChange() const;
	// Walks a new index of the volume; the lock must not be held.
	std::unique_ptr<VolumeIndex> Walk(dev_t device, const std::string& hostRoot);
	void DropVolume(dev_t device);

	void Dispatch(VolumeIndex& index, const IndexChanges& changes, bool everything);
	void Evaluate(VolumeIndex& index, LiveQuery& query, uint64 node);
	void EvaluateAll(VolumeIndex& index, LiveQuery& query);
	void SendUpdate(LiveQuery& query, int32 opcode, uint64 folder, uint64 node,
		const std::string* name);

	std::mutex fLock;
	std::condition_variable fChanged;
	std::map<dev_t, std::unique_ptr<VolumeIndex>> fVolumes;
	std::set<dev_t> fBuilding;
	int fWalks = 0;
	std::vector<LiveQuery*> fQueries;
	NodeWatchers fWatchers;

	// Entries whose folder had moved on when their event came: asked
	// again after each batch until the folder's path is known.
	struct Retry {
		dev_t device;
		uint64 folder;
		std::string leaf;
		int rounds;
	};
	std::vector<Retry> fRetries;

	std::mutex fWatchLock;
	std::unordered_map<int, dev_t> fDeviceOfWatch;

	int fEvents = -1;
	int fWakeUp = -1;
	std::once_flag fStarted;
	std::thread fThread;
	std::atomic<bool> fWarnedLimit{false};
	std::atomic<uint64> fOverflows{0};
	std::atomic<int64> fTestTime{0};
	bool fStopping = false;
};

}	// namespace platform
