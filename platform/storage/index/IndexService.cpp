#include "IndexService.h"

#include "AttributeNames.h"
#include "IndexTrace.h"
#include "IndexRescan.h"
#include "IndexWalk.h"

#include "query/QueryMatching.h"

#include <FolderMap.h>
#include <NodeMonitor.h>
#include <SendOwned.h>
#include <VolumeTable.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <unordered_set>

#include <pthread.h>
#include <sys/stat.h>

namespace {

// How often the service looks again at volumes that need it (a folder it
// could not watch, a volume whose folder is gone), in milliseconds.
constexpr int kLookAgainMilliseconds = 500;
// How long a volume read again while it changed must be quiet before it is
// read once more.
constexpr auto kSettleTime = std::chrono::seconds(1);

}	// namespace

namespace platform {

IndexService&
IndexService::Default()
{
	// Never destroyed: its thread serves the process until exit.
	static IndexService* service = new IndexService;
	return *service;
}


IndexService::IndexService()
	:
	fApplier([this](dev_t device) { return Find(device); },
		[this](int watch) { return fWatcher.DeviceOf(watch); },
		[this](int watch) { return fWatcher.FormerDeviceOf(watch); },
		[this](int watch) { fWatcher.WatchEnded(watch); })
{
	SetFolderResolver([this](dev_t device, ino_t node, std::string* hostPath) {
		std::lock_guard lock(fLock);
		const VolumeIndex* index = Find(device);
		if (index == nullptr)
			return false;
		std::vector<uint32> slots;
		index->Entries().FindAllInode(uint64(node), slots);
		for (const uint32 slot : slots) {
			if (index->IsFolder(slot)) {
				*hostPath = index->HostPath(slot);
				return true;
			}
		}
		return false;
	});
}


VolumeIndex*
IndexService::Find(dev_t device) const
{
	auto found = fVolumes.find(device);
	return found == fVolumes.end() ? nullptr : found->second.get();
}


VolumeIndex*
IndexService::Ready(dev_t device, std::string* hostRoot)
{
	const VolumeInfo* info = VolumeByDevice(device);
	if (info == nullptr || !info->knowsQuery)
		return nullptr;
	std::call_once(fStarted, [this] { StartThread(); });
	*hostRoot = info->hostRoot;
	VolumeIndex* index = Find(device);
	// The volume table was rebuilt with another folder under this id.
	if (index != nullptr && index->HostRoot() != info->hostRoot && fBuilding.count(device) == 0
		&& fRescanning.count(device) == 0) {
		DropVolume(device);
		index = nullptr;
	}
	if (index == nullptr)
		StartBuilding(device, info->hostRoot);
	return index;
}


void
IndexService::StartBuilding(dev_t device, const std::string& hostRoot)
{
	if (fBuilding.count(device) != 0 || fStopping)
		return;
	fBuilding.insert(device);
	fWalks++;
	fBuilders.emplace_back([this, device, hostRoot] {
		std::unique_ptr<VolumeIndex> index = Walk(device, hostRoot);
		std::unique_lock lock(fLock);
		fWalks--;
		fBuilding.erase(device);
		// The volume table was rebuilt with another folder under this id
		// while the walk went on: what waits for the volume waits for that
		// folder's walk.
		if (index != nullptr)
			fVolumes[device] = std::move(index);
		const VolumeInfo* info = VolumeByDevice(device);
		if (info != nullptr && info->hostRoot != hostRoot) {
			DropVolume(device);
			StartBuilding(device, info->hostRoot);
			fChanged.notify_all();
			return;
		}
		fEarlyWatches.Settle(device, Find(device), fWatchers);
		fChanged.notify_all();
		fWatcher.Wake();
		CompleteFetches(device, lock);
	});
}


// In groups, those someone waits for first, each request told as soon as
// its group is filled, the lock given way in between: a group reads about
// as many entries as the index holds, shared among the index's threads, so
// a view waiting for its matches waits for its own group, and the volume's
// events and every other call into the service for one group at most.
void
IndexService::CompleteFetches(dev_t device, std::unique_lock<YieldingMutex>& lock)
{
	while (true) {
		std::vector<FetchRequest*> waiting;
		for (FetchRequest* request : fPending) {
			if (request->device == device)
				waiting.push_back(request);
		}
		const VolumeIndex* index = Find(device);
		// Left to the walk that is to build the index again (this one's was
		// dropped while the lock was given way).
		if (waiting.empty() || (index == nullptr && fBuilding.count(device) != 0))
			return;
		std::stable_partition(waiting.begin(), waiting.end(),
			[](const FetchRequest* request) { return request->waiters > 0; });
		const size_t budget = index != nullptr ? index->Entries().SlotLimit() : 0;
		std::vector<FetchRequest*> group;
		size_t cost = 0;
		for (FetchRequest* request : waiting) {
			const size_t more = index != nullptr ? PlanMatch(*index, *request->predicate).cost
				: 0;
			if (!group.empty() && cost + more > budget)
				break;
			group.push_back(request);
			cost += more;
		}
		std::erase_if(fPending, [&](const FetchRequest* request) {
			return std::find(group.begin(), group.end(), request) != group.end();
		});
		if (index != nullptr)
			Fill(*index, group);
		for (FetchRequest* request : group) {
			// Told through the flag itself: a waiter woken through the lock
			// would find it taken again for the next group.
			request->done = true;
			request->done.notify_all();
		}
		fChanged.notify_all();
		fLock.GiveWay(lock);
	}
}


void
IndexService::Fill(const VolumeIndex& index, std::span<FetchRequest* const> requests)
{
	std::vector<const Predicate*> predicates;
	for (const FetchRequest* request : requests)
		predicates.push_back(request->predicate);
	// Each request's own lists are filled on the thread that found its
	// matches.
	MatchEach(index, predicates, [&](size_t i, std::vector<uint32>& matches) {
		FetchRequest& request = *requests[i];
		request.refs.reserve(matches.size());
		request.nodes.reserve(matches.size());
		if (request.live != nullptr)
			request.live->members.Reserve(matches.size());
		for (const uint32 slot : matches) {
			const EntryTable::Entry& entry = index.Entries().At(slot);
			const uint64 folder = index.FolderInode(slot);
			const std::string leaf(index.Entries().Leaf(slot));
			request.refs.emplace_back(request.device, ino_t(folder), leaf.c_str());
			request.nodes.push_back(ino_t(entry.facts.inode));
			if (request.live != nullptr) {
				request.live->members.Add(slot,
					LiveQuery::Member{entry.serial, entry.facts.inode, folder, leaf});
			}
		}
	});
	// Watches and live queries are the service's own, shared by every request:
	// started here, on the thread that holds the lock.
	for (FetchRequest* request : requests) {
		// As WatchNode does with a built index.
		if (request->watchTarget.IsValid() && (request->watchFlags & B_WATCH_ALL) != 0) {
			for (const ino_t node : request->nodes) {
				(void)fWatchers.Watch(node_ref(request->device, node),
					request->watchFlags & B_WATCH_ALL, request->watchTarget);
			}
		}
		if (request->live != nullptr) {
			fQueries.Add(request->live, fClock.Now());
			if (request->live->nextChange != INT64_MAX)
				fWatcher.Wake();
		}
	}
}


status_t
IndexService::Fetch(FetchRequest* request)
{
	std::lock_guard lock(fLock);
	std::string hostRoot;
	const VolumeIndex* index = Ready(request->device, &hostRoot);
	if (index == nullptr) {
		struct stat st;
		if (hostRoot.empty() || lstat(hostRoot.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
			return B_UNSUPPORTED;
		// Answered once the volume's index is built.
		fPending.push_back(request);
		return B_OK;
	}
	Fill(*index, std::span(&request, 1));
	request->done = true;
	return B_OK;
}


void
IndexService::WaitFetched(FetchRequest* request)
{
	{
		std::lock_guard lock(fLock);
		if (request->done.load())
			return;
		request->waiters++;
	}
	request->done.wait(false);
}


void
IndexService::EndFetch(FetchRequest* request)
{
	std::lock_guard lock(fLock);
	std::erase(fPending, request);
	if (request->live != nullptr)
		fQueries.Remove(request->live);
}


status_t
IndexService::WatchNode(const node_ref& node, uint32 flags, const BMessenger& target)
{
	// Without the service's lock: a window stopping the watches of removed
	// matches must not wait for the batch of events that removed them.
	if (flags == B_STOP_WATCHING)
		return fWatchers.Stop(node, target);
	std::unique_lock lock(fLock);
	if (!target.IsValid())
		return B_BAD_VALUE;
	if ((flags & B_WATCH_ALL) == 0)
		return B_OK;	// mounting is not watched here
	// Nodes are followed through their volume's index, so it must be in
	// place for what changes from now on to be told; a folder's content is
	// listed now instead, and what changes meanwhile told once the index is
	// in place. The node itself is not looked up otherwise: a node whose
	// creation the index has not seen yet can be watched at once.
	std::string hostRoot;
	if (Ready(node.device, &hostRoot) != nullptr)
		return fWatchers.Watch(node, flags & B_WATCH_ALL, target);
	if (hostRoot.empty())
		return B_UNSUPPORTED;
	if ((flags & B_WATCH_DIRECTORY) != 0) {
		// Without the lock: the folder map may ask the index.
		lock.unlock();
		std::string folderPath;
		EarlyFolderWatches::Listing listing;
		const bool listed
			= FolderMap::Default().Lookup(node.device, node.node, &folderPath) == B_OK
			&& EarlyFolderWatches::List(folderPath, node, &listing);
		lock.lock();
		if (listed) {
			const status_t status = fWatchers.Watch(node, flags & B_WATCH_ALL, target);
			if (status != B_OK)
				return status;
			fEarlyWatches.Add(node, target, std::move(listing));
			// Built while the folder was listed: told at once.
			if (fBuilding.count(node.device) == 0)
				fEarlyWatches.Settle(node.device, Find(node.device), fWatchers);
			return B_OK;
		}
	}
	fChanged.wait(lock, [&] { return fBuilding.count(node.device) == 0; });
	if (Find(node.device) == nullptr)
		return B_UNSUPPORTED;
	return fWatchers.Watch(node, flags & B_WATCH_ALL, target);
}


void
IndexService::StopWatching(const BMessenger& target)
{
	fWatchers.StopAll(target);
}


bool
IndexService::HasNodeWatches()
{
	return !fWatchers.IsEmpty();
}


std::unique_ptr<VolumeIndex>
IndexService::Walk(dev_t device, const std::string& hostRoot)
{
	auto index = std::make_unique<VolumeIndex>(device, hostRoot, fWatcher);
	if (index->InitRoot() != B_OK)
		return nullptr;
	IndexWalk(*index, &fCancelWalks).Run();
	// None of it is told: the index is not published yet.
	IndexChanges untold;
	index->ForgetNamesLeftDuringTheWalk(untold);
	return index;
}


void
IndexService::DropVolume(dev_t device)
{
	auto found = fVolumes.find(device);
	if (found == fVolumes.end())
		return;
	for (const auto& [watch, folder] : found->second->Watches())
		fWatcher.RemoveWatch(watch);
	fVolumes.erase(found);
	fWatchers.ForgetVolume(device);
}


std::string
IndexService::WatchProblemsForTesting()
{
	std::lock_guard lock(fLock);
	const std::map<int, uint64> host = fWatcher.HostWatchesForTesting();
	std::string problems;
	for (const auto& [device, index] : fVolumes) {
		const EntryTable& entries = index->Entries();
		std::map<uint32, int> watchOf;
		for (const auto& [watch, folder] : index->Watches())
			watchOf[folder] = watch;
		for (uint32 slot = 0; slot < entries.SlotLimit(); slot++) {
			if (!entries.IsUsed(slot) || !index->IsFolder(slot))
				continue;
			auto watch = watchOf.find(slot);
			if (watch == watchOf.end()) {
				problems += "no watch: " + index->HostPath(slot) + "\n";
				continue;
			}
			auto kernel = host.find(watch->second);
			if (kernel == host.end())
				problems += "watch " + std::to_string(watch->second) + " gone on the host: "
					+ index->HostPath(slot) + "\n";
			else if (kernel->second != entries.At(slot).facts.inode)
				problems += "watch " + std::to_string(watch->second) + " is of inode "
					+ std::to_string(kernel->second) + ", not " + index->HostPath(slot) + "\n";
		}
	}
	return problems;
}


void
IndexService::ForgetIndexesForTesting()
{
	std::unique_lock lock(fLock);
	fChanged.wait(lock, [this] { return fBuilding.empty() && fRescanning.empty(); });
	while (!fVolumes.empty())
		DropVolume(fVolumes.begin()->first);
}


size_t
IndexService::IndexBytes(dev_t device, size_t* entries)
{
	std::lock_guard lock(fLock);
	const VolumeIndex* index = Find(device);
	*entries = index == nullptr ? 0 : index->Entries().Count();
	return index == nullptr ? 0 : index->Entries().MemoryBytes();
}


void
IndexService::SetTimeForTesting(int64 now)
{
	fClock.SetForTesting(now);
	fWatcher.Wake();
}


void
IndexService::Prepare(Predicate& predicate)
{
	predicate.ResolveAttributes(
		[](std::string_view name) { return AttributeNames::Default().Intern(name); });
	predicate.Bind(Default().fClock.Now());
}


void
IndexService::StartThread()
{
	if (!fWatcher.IsWorking())
		return;
	fThread = std::thread([this] { Run(); });
	pthread_setname_np(fThread.native_handle(), "storage index");
	// Handlers registered now run before the destructors of statics made
	// earlier, such as the folder map the thread keeps current.
	std::atexit([] { Default().Stop(); });
}


void
IndexService::Stop()
{
	std::vector<std::thread> builders;
	{
		std::lock_guard lock(fLock);
		fStopping = true;
		builders.swap(fBuilders);
	}
	fCancelWalks = true;
	fWatcher.Wake();
	if (fThread.joinable() && fThread.get_id() != std::this_thread::get_id())
		fThread.join();
	for (std::thread& builder : builders) {
		if (builder.joinable())
			builder.join();
	}
}


void
IndexService::Run()
{
	while (true) {
		int timeout = -1;
		{
			std::lock_guard lock(fLock);
			const int64 next = fQueries.NextDateChange();
			if (next != INT64_MAX && fClock.IsReal())
				timeout = int(std::min<int64>(fClock.MillisecondsUntil(next) + 5, INT_MAX));
			if (NeedsLooking() && (timeout < 0 || timeout > kLookAgainMilliseconds))
				timeout = kLookAgainMilliseconds;
			if (!fSweeping.empty())
				timeout = 0;
		}
		const bool ready = fWatcher.Wait(timeout);

		std::unique_lock lock(fLock);
		if (fStopping)
			return;
		// Events of a folder being walked wait in the host's queue until
		// its index is in place.
		fChanged.wait(lock, [this] { return fWalks == 0; });
		if (ready) {
			FolderEventBatch batch;
			fWatcher.Read(batch);
			HandleEvents(batch, lock);
		}
		Maintain(lock);
		fQueries.CheckDates(fClock.Now(), [this](dev_t device) { return Find(device); });
	}
}


void
IndexService::HandleEvents(FolderEventBatch& batch, std::unique_lock<YieldingMutex>& lock)
{
	std::map<dev_t, IndexChanges> changes;
	// After an overflow every volume is walked again and compared with its
	// index, which finds whatever the batch's events say (a move as a move,
	// by its node): reading their entries first would be for nothing. Only
	// the watches that ended are taken note of.
	if (batch.overflow) {
		std::erase_if(batch.events, [](const FolderEvent& event) {
			return event.kind != FolderEvent::Kind::kWatchGone;
		});
	}
	fApplier.Apply(batch.events, changes);
	fToSweep.merge(fApplier.TakeVolumesToSweep());
	for (auto& [device, list] : changes) {
		VolumeIndex* index = Find(device);
		if (index != nullptr && !list.empty())
			Dispatch(*index, list);
		if (auto settling = fToSettle.find(device); settling != fToSettle.end())
			settling->second = std::chrono::steady_clock::now() + kSettleTime;
	}
	if (batch.overflow) {
		fOverflows++;
		std::vector<dev_t> devices;
		for (const auto& [device, index] : fVolumes)
			devices.push_back(device);
		Rescan(lock, devices);
	}
}


bool
IndexService::NeedsLooking() const
{
	if (fApplier.Waiting() > 0 || !fToSweep.empty() || !fSweeping.empty()
		|| !fToSettle.empty())
		return true;
	for (const auto& [device, index] : fVolumes) {
		if (index->IsEmptiedOut() || index->WaitsForWatches())
			return true;
	}
	return false;
}


void
IndexService::Maintain(std::unique_lock<YieldingMutex>& lock)
{
	if (fApplier.Waiting() > 0) {
		std::map<dev_t, IndexChanges> waited;
		fApplier.TryWaiting(waited);
		for (auto& [device, list] : waited) {
			if (VolumeIndex* index = Find(device); index != nullptr && !list.empty())
				Dispatch(*index, list);
		}
	}
	// A stat of every file: busy hosts make folders, and make and remove
	// names, all the time, so a sweep waits for a tick, and for ten times as
	// long as the last one took, which keeps sweeping to a tenth of this
	// thread's time at most. It goes a few thousand files at a time, the
	// lock given way between.
	const auto now = std::chrono::steady_clock::now();
	if (fSweeping.empty() && !fToSweep.empty() && now >= fNextSweep) {
		for (const dev_t device : fToSweep)
			fSweeping[device] = 0;
		fToSweep.clear();
		fSweepTook = {};
	}
	if (!fSweeping.empty()) {
		const auto sweeping = fSweeping.begin();
		if (VolumeIndex* index = Find(sweeping->first)) {
			IndexChanges swept;
			sweeping->second = index->SweepStatus(sweeping->second, VolumeIndex::kSweepStep, swept);
			if (!swept.empty())
				Dispatch(*index, swept);
		} else
			sweeping->second = EntryTable::kNone;
		if (sweeping->second == EntryTable::kNone)
			fSweeping.erase(sweeping);
		const auto end = std::chrono::steady_clock::now();
		fSweepTook += end - now;
		if (fSweeping.empty()) {
			fSweeps++;
			fNextSweep = end + std::max<std::chrono::steady_clock::duration>(
				std::chrono::milliseconds(kLookAgainMilliseconds), 10 * fSweepTook);
		}
	}
	std::vector<dev_t> back;
	for (auto& [device, index] : fVolumes) {
		const std::string& root = index->HostRoot();
		if (index->IsEmptiedOut()) {
			struct stat st;
			if (lstat(root.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
				back.push_back(device);
			continue;
		}
		IndexChanges changes;
		if (!index->RootIsWhereKnown()) {
			fprintf(stderr, "storage: the folder of volume \"%s\" is gone: its queries"
				" find nothing until it is back\n", root.c_str());
			index->EmptyOut(changes);
		} else if (index->WaitsForWatches())
			index->RetryWatches(changes);

		const size_t unwatched = index->CountUnwatched();
		size_t& reported = fReportedUnwatched[device];
		if (unwatched > 0 && reported == 0) {
			fprintf(stderr, "storage: %zu folders of volume \"%s\" are not watched (out of"
				" inotify watches): changes in them are missed until watches are free."
				" Raise the limit, for example with"
				" \"sysctl fs.inotify.max_user_watches=524288\"\n", unwatched, root.c_str());
		} else if (unwatched == 0 && reported > 0)
			fprintf(stderr, "storage: every folder of volume \"%s\" is watched again\n",
				root.c_str());
		reported = unwatched;
		if (!changes.empty())
			Dispatch(*index, changes);
	}
	for (auto settling = fToSettle.begin(); settling != fToSettle.end();) {
		if (settling->second > now) {
			++settling;
			continue;
		}
		if (Find(settling->first) != nullptr
			&& std::find(back.begin(), back.end(), settling->first) == back.end())
			back.push_back(settling->first);
		settling = fToSettle.erase(settling);
	}
	if (!back.empty())
		Rescan(lock, back);
}


void
IndexService::Dispatch(VolumeIndex& index, const IndexChanges& changes)
{
	const dev_t device = index.Device();
	if (IndexTraced()) {
		const EntryTable& entries = index.Entries();
		for (const IndexChange& change : changes) {
			const bool used = entries.IsUsed(change.slot)
				&& entries.At(change.slot).serial == change.serial;
			fprintf(stderr, "CH %d node=%llu slot=%u serial=%llu %s at %s size=%lld\n",
				int(change.kind), (unsigned long long)change.node, change.slot,
				(unsigned long long)change.serial, change.name.c_str(),
				used ? index.HostPath(change.slot).c_str() : "-",
				used ? (long long)entries.At(change.slot).facts.size : -1LL);
		}
	}
	// A target asleep is woken once for the batch (or each 64 messages), not
	// for every message.
	HeldWakeups held;
	const LiveQueries::HearsMoves hearsMoves = [this](const node_ref& node,
		const BMessenger& target) { return fWatchers.Watches(node, B_WATCH_NAME, target); };
	// Which removals are the last of their node in the batch.
	std::vector<bool> lastRemoval(changes.size());
	std::unordered_set<uint64> removedLater;
	for (size_t i = changes.size(); i-- > 0;) {
		if (changes[i].kind == IndexChange::Kind::kRemoved)
			lastRemoval[i] = removedLater.insert(changes[i].node).second;
	}
	for (size_t i = 0; i < changes.size(); i++) {
		const IndexChange& change = changes[i];
		if (!change.otherLink)
			fWatchers.Deliver(device, change);
		if (change.kind != IndexChange::Kind::kRemoved)
			continue;
		fQueries.Removed(device, change, hearsMoves);
		if (lastRemoval[i])
			fWatchers.Gone(device, change, index);
	}
	fQueries.Publish(index, changes, hearsMoves);
}


void
IndexService::Rescan(std::unique_lock<YieldingMutex>& lock, const std::vector<dev_t>& devices)
{
	for (const dev_t device : devices) {
		VolumeIndex* index = Find(device);
		if (index == nullptr)
			continue;
		IndexChanges changes;
		if (index->ReadRootAgain(changes) != B_OK) {
			// The volume's folder is gone: empty until it is back.
			if (!index->IsEmptiedOut())
				index->EmptyOut(changes);
			Dispatch(*index, changes);
			continue;
		}
		// Only entries whose status changed are read whole: an overflow
		// costs a listing and a stat per entry, not every attribute again.
		// The volume is not dropped meanwhile (see Ready).
		IndexRescan rescan(*index, &fCancelWalks);
		fWalks++;
		fRescanning.insert(device);
		lock.unlock();
		const bool walked = rescan.Walk();
		lock.lock();
		fWalks--;
		fRescanning.erase(device);
		// Changes made while the walk went on are told by their events,
		// which come next. Where they raced with the walk (a folder moved
		// between its listing and its parent's, a link made and written in
		// a folder that then left the volume) the events may not tell all:
		// the volume is read once more when it has been quiet a while.
		if (walked && fWatcher.HasEvents())
			fToSettle[device] = std::chrono::steady_clock::now() + kSettleTime;
		if (walked)
			rescan.Apply(changes);
		// Told entry by entry, as the changes of a batch are: a rescan
		// tells every change it makes.
		Dispatch(*index, changes);
	}
	fChanged.notify_all();
}

}	// namespace platform
