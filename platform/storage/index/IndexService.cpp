#include "IndexService.h"

#include "AttributeNames.h"
#include "IndexWalk.h"
#include "IndexedEntry.h"

#include <AppDefs.h>
#include <Message.h>
#include <NodeMonitor.h>
#include <StoragePrivate.h>

#include <algorithm>
#include <climits>
#include <ctime>
#include <unordered_set>

namespace platform {

IndexService&
IndexService::Default()
{
	// Never destroyed: its thread serves the process until exit.
	static IndexService* service = new IndexService;
	return *service;
}


VolumeIndex*
IndexService::IndexFor(dev_t device, std::unique_lock<std::mutex>& lock)
{
	const VolumeInfo* info = VolumeByDevice(device);
	if (info == nullptr || !info->knowsQuery)
		return nullptr;
	std::call_once(fStarted, [this] { StartThread(); });

	while (true) {
		fChanged.wait(lock, [&] { return fBuilding.count(device) == 0; });
		auto found = fVolumes.find(device);
		if (found == fVolumes.end())
			break;
		// The volume table was rebuilt with another folder under this id.
		if (found->second->HostRoot() == info->hostRoot)
			return found->second.get();
		DropVolume(device);
	}

	const std::string hostRoot = info->hostRoot;
	fBuilding.insert(device);
	fWalks++;
	lock.unlock();
	std::unique_ptr<VolumeIndex> index = Walk(device, hostRoot);
	lock.lock();
	fWalks--;
	fBuilding.erase(device);
	VolumeIndex* result = index.get();
	if (index != nullptr)
		fVolumes[device] = std::move(index);
	fChanged.notify_all();
	Wake();
	return result;
}


std::unique_ptr<VolumeIndex>
IndexService::Walk(dev_t device, const std::string& hostRoot)
{
	auto index = std::make_unique<VolumeIndex>(device, hostRoot, *this);
	if (index->InitRoot() != B_OK)
		return nullptr;
	IndexWalk(*index).Run();
	return index;
}


void
IndexService::DropVolume(dev_t device)
{
	auto found = fVolumes.find(device);
	if (found == fVolumes.end())
		return;
	for (const auto& [watch, folder] : found->second->Watches())
		RemoveWatch(watch);
	fVolumes.erase(found);
	fWatchers.ForgetVolume(device);
}


void
IndexService::ForgetIndexesForTesting()
{
	std::unique_lock lock(fLock);
	fChanged.wait(lock, [this] { return fBuilding.empty(); });
	while (!fVolumes.empty())
		DropVolume(fVolumes.begin()->first);
}


size_t
IndexService::IndexBytes(dev_t device, size_t* entries)
{
	std::lock_guard lock(fLock);
	auto found = fVolumes.find(device);
	*entries = found == fVolumes.end() ? 0 : found->second->Entries().Count();
	return found == fVolumes.end() ? 0 : found->second->Entries().MemoryBytes();
}


void
IndexService::SetTimeForTesting(int64 now)
{
	fTestTime = now;
	Wake();
}


int64
IndexService::Now() const
{
	const int64 now = fTestTime.load();
	return now != 0 ? now : int64(time(nullptr));
}


void
IndexService::Prepare(Predicate& predicate)
{
	predicate.ResolveAttributes(
		[](std::string_view name) { return AttributeNames::Default().Intern(name); });
	predicate.Bind(Default().Now());
}


bool
IndexService::Matches(const VolumeIndex& index, uint32 slot, const Predicate& predicate)
{
	return predicate.Matches(IndexedEntry(index.Entries().At(slot)));
}


void
IndexService::AddQuery(LiveQuery* query)
{
	query->nextChange = query->predicate.Bind(Now());
	fQueries.push_back(query);
	if (query->nextChange != INT64_MAX)
		Wake();
}


void
IndexService::RemoveQuery(LiveQuery* query)
{
	std::erase(fQueries, query);
}


void
IndexService::SendUpdate(LiveQuery& query, int32 opcode, uint64 folder, uint64 node,
	const std::string* name)
{
	BMessage message(B_QUERY_UPDATE);
	message.AddInt32("opcode", opcode);
	message.AddInt32("device", int32(query.device));
	message.AddInt64("directory", int64(folder));
	message.AddInt64("node", int64(node));
	if (name != nullptr)
		message.AddString("name", name->c_str());
	// A target that is gone just misses the update; the query stays until
	// its owner deletes it.
	(void)query.target.SendMessage(&message, static_cast<BHandler*>(nullptr));
}


void
IndexService::Evaluate(VolumeIndex& index, LiveQuery& query, uint64 node)
{
	std::vector<uint32> slots;
	index.Entries().FindAllInode(node, slots);
	uint32 matched = EntryTable::kNone;
	for (const uint32 slot : slots) {
		if (slot != EntryTable::kRoot && Matches(index, slot, query.predicate)) {
			matched = slot;
			break;
		}
	}
	auto member = query.members.find(node);
	if (matched != EntryTable::kNone) {
		const uint64 folder = index.FolderInode(matched);
		if (member == query.members.end()) {
			query.members.emplace(node, folder);
			SendUpdate(query, B_ENTRY_CREATED, folder, node, &index.Entries().At(matched).leaf);
		} else
			member->second = folder;
	} else if (member != query.members.end()) {
		// Where the node is now, if it is still anywhere.
		const uint64 folder = slots.empty() ? member->second : index.FolderInode(slots.front());
		query.members.erase(member);
		SendUpdate(query, B_ENTRY_REMOVED, folder, node, nullptr);
	}
}


void
IndexService::EvaluateAll(VolumeIndex& index, LiveQuery& query)
{
	const EntryTable& entries = index.Entries();
	std::unordered_map<uint64, uint32> now;
	for (uint32 slot = 1; slot < entries.SlotLimit(); slot++) {
		if (entries.IsUsed(slot) && Matches(index, slot, query.predicate))
			now.emplace(entries.At(slot).facts.inode, slot);
	}
	for (auto member = query.members.begin(); member != query.members.end();) {
		if (now.count(member->first) == 0) {
			const uint64 node = member->first;
			const uint64 folder = member->second;
			member = query.members.erase(member);
			SendUpdate(query, B_ENTRY_REMOVED, folder, node, nullptr);
		} else
			++member;
	}
	for (const auto& [node, slot] : now) {
		const uint64 folder = index.FolderInode(slot);
		auto [member, added] = query.members.emplace(node, folder);
		if (added)
			SendUpdate(query, B_ENTRY_CREATED, folder, node, &entries.At(slot).leaf);
		else
			member->second = folder;
	}
}


void
IndexService::Dispatch(VolumeIndex& index, const IndexChanges& changes, bool everything)
{
	const dev_t device = index.Device();
	for (const IndexChange& change : changes)
		fWatchers.Deliver(device, change, index);

	std::vector<uint64> touched;
	if (!everything) {
		std::unordered_set<uint64> seen;
		for (const IndexChange& change : changes) {
			if (seen.insert(change.node).second)
				touched.push_back(change.node);
		}
	}
	for (LiveQuery* query : fQueries) {
		if (query->device != device)
			continue;
		if (everything) {
			EvaluateAll(index, *query);
			continue;
		}
		for (const uint64 node : touched)
			Evaluate(index, *query, node);
	}
}


int64
IndexService::NextDateChange() const
{
	int64 next = INT64_MAX;
	for (const LiveQuery* query : fQueries)
		next = std::min(next, query->nextChange);
	return next;
}


void
IndexService::CheckDates()
{
	const int64 now = Now();
	for (LiveQuery* query : fQueries) {
		if (query->nextChange > now)
			continue;
		query->nextChange = query->predicate.Bind(now);
		auto index = fVolumes.find(query->device);
		if (index != fVolumes.end())
			EvaluateAll(*index->second, *query);
	}
}


void
IndexService::Rescan(std::unique_lock<std::mutex>& lock)
{
	std::vector<std::pair<dev_t, std::string>> volumes;
	for (const auto& [device, index] : fVolumes)
		volumes.emplace_back(device, index->HostRoot());
	for (const auto& [device, hostRoot] : volumes) {
		fWalks++;
		lock.unlock();
		std::unique_ptr<VolumeIndex> fresh = Walk(device, hostRoot);
		lock.lock();
		fWalks--;
		auto found = fVolumes.find(device);
		if (found == fVolumes.end() || found->second->HostRoot() != hostRoot)
			continue;	// replaced meanwhile
		if (fresh == nullptr) {
			DropVolume(device);
			continue;
		}
		IndexChanges changes;
		found->second->Diff(*fresh, changes);
		// Folders that the walk did not meet again lose their watch.
		for (const auto& [watch, folder] : found->second->Watches()) {
			if (fresh->FolderOfWatch(watch) == EntryTable::kNone)
				RemoveWatch(watch);
		}
		found->second = std::move(fresh);
		Dispatch(*found->second, changes, true);
	}
	fChanged.notify_all();
}

}	// namespace platform
