#include "EventApplier.h"

#include "IndexTrace.h"
#include "VolumeIndex.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace platform {

namespace {

// How long an entry waits for its folder to be found: a folder that stays
// away that long has left the volume without our seeing it. Counted in
// time, not batches: a busy host makes many batches a second.
constexpr auto kRetryWait = std::chrono::seconds(60);

}	// namespace


EventApplier::EventApplier(Volumes volumes, DeviceOfWatch deviceOf,
	DeviceOfWatch formerDeviceOf, WatchEnded watchEnded)
	:
	fVolumes(std::move(volumes)),
	fDeviceOf(std::move(deviceOf)),
	fFormerDeviceOf(std::move(formerDeviceOf)),
	fWatchEnded(std::move(watchEnded))
{
}


void
EventApplier::Refresh(VolumeIndex& index, uint32 folder, const std::string& leaf,
	IndexChanges& changes)
{
	if (!index.Refresh(folder, leaf, true, changes)) {
		const EntryTable::Entry& entry = index.Entries().At(folder);
		fRetries.push_back(Retry{index.Device(), entry.facts.inode, entry.serial, leaf,
			std::chrono::steady_clock::now()});
	}
}


void
EventApplier::Apply(const std::vector<FolderEvent>& events,
	std::map<dev_t, IndexChanges>& changes)
{
	using Name = std::pair<int, std::string>;	// watch, leaf
	struct Source {
		dev_t device;
		uint32 folder;
		std::string leaf;
		Name name;
	};
	std::map<uint32, Source> moves;	// cookie -> first half of a pair
	std::vector<std::pair<dev_t, uint32>> touched;
	// Reading an entry reads its state now (attributes included), so one
	// read per name serves every event for it up to the next rename or
	// deletion.
	std::set<Name> refreshed;
	// Volumes where something happened that can no longer be read where it
	// happened (a folder gone since): a node with links elsewhere may have
	// changed.
	std::set<dev_t> unsure;
	// Names made in the batch (created, linked or moved in from outside),
	// and whether each may have been gone before its entry was read: what
	// was done through such a name to a node the index knows by another
	// shows nowhere else. Only a sweep of every file's status finds it.
	std::map<Name, bool> made;
	const auto gone = [&](const Name& name) {
		if (auto found = made.find(name); found != made.end())
			found->second = true;
	};

	// Each volume keeps the folders it opens to the end of the batch.
	std::vector<VolumeIndex*> keeping;
	const auto resolve = [&](int watch, VolumeIndex** index, uint32* folder) {
		*index = fVolumes(fDeviceOf(watch));
		if (*index == nullptr)
			return false;
		if (std::find(keeping.begin(), keeping.end(), *index) == keeping.end()) {
			(*index)->KeepFolders(true);
			keeping.push_back(*index);
		}
		*folder = (*index)->FolderOfWatch(watch);
		return *folder != EntryTable::kNone;
	};
	const auto forget = [&](const Source& source) {
		if (VolumeIndex* from = fVolumes(source.device))
			from->Forget(source.folder, source.leaf, changes[source.device]);
	};

	for (const FolderEvent& event : events) {
		VolumeIndex* index;
		uint32 folder;
		if (IndexTraced()) {
			VolumeIndex* where = fVolumes(fDeviceOf(event.watch));
			const uint32 at = where != nullptr ? where->FolderOfWatch(event.watch) : EntryTable::kNone;
			fprintf(stderr, "EV %d %s/%s cookie=%u%s\n", int(event.kind),
				at != EntryTable::kNone ? where->HostPath(at).c_str() : "?", event.name.c_str(),
				event.cookie, event.paired ? " paired" : "");
		}
		if (event.kind == FolderEvent::Kind::kWatchGone) {
			// The folder of this watch is gone (its parent reports the entry).
			if (VolumeIndex* volume = fVolumes(fDeviceOf(event.watch)))
				volume->WatchGone(event.watch);
			fWatchEnded(event.watch);
			continue;
		}
		if (!resolve(event.watch, &index, &folder)) {
			// Moved into a folder nobody watches any more: gone from ours.
			auto source = moves.find(event.cookie);
			if (event.kind == FolderEvent::Kind::kMovedTo && source != moves.end()) {
				forget(source->second);
				gone(source->second.name);
				moves.erase(source);
			}
			// News of a folder that has left: lost, but for what it did to
			// nodes linked from elsewhere.
			const dev_t former = fFormerDeviceOf(event.watch);
			if (former != dev_t(-1) && event.kind != FolderEvent::Kind::kMovedFrom)
				unsure.insert(former);
			continue;
		}
		const dev_t device = index->Device();
		touched.emplace_back(device, folder);
		switch (event.kind) {
			case FolderEvent::Kind::kChanged:
				// A folder made is unwatched until read: a link may have
				// come and gone in it unseen. Its status cannot tell, as
				// the host stamps a folder made and changed within a
				// clock tick alike.
				if (event.created && event.folder)
					fToSweep.insert(device);
				else if (event.created)
					made.try_emplace({event.watch, event.name}, false);
				if (refreshed.emplace(event.watch, event.name).second)
					Refresh(*index, folder, event.name, changes[device]);
				break;
			case FolderEvent::Kind::kMovedFrom:
				refreshed.clear();
				if (event.paired) {
					moves[event.cookie] = Source{device, folder, event.name,
						{event.watch, event.name}};
					break;
				}
				// Moved out of every watched folder: gone now, before any
				// entry that takes its name later in the batch.
				gone({event.watch, event.name});
				index->Forget(folder, event.name, changes[device]);
				break;
			case FolderEvent::Kind::kDeleted:
				// The one event that proves a name gone; a name missing at
				// any other event has been renamed or deleted, and the
				// event saying which is still to come.
				refreshed.erase({event.watch, event.name});
				gone({event.watch, event.name});
				index->Forget(folder, event.name, changes[device]);
				break;
			case FolderEvent::Kind::kMovedTo: {
				refreshed.clear();
				// What had the name is replaced; a name made here goes on
				// at its new place.
				const Name to{event.watch, event.name};
				gone(to);
				auto source = moves.find(event.cookie);
				if (source == moves.end()) {
					if (event.folder)
						fToSweep.insert(device);	// as a folder made here
					else
						made.try_emplace(to, false);
					Refresh(*index, folder, event.name, changes[device]);
					break;
				}
				if (auto moved = made.find(source->second.name); moved != made.end()) {
					made[to] = made[to] || moved->second;
					made.erase(source->second.name);
				}
				if (source->second.device == device) {
					if (!index->Move(source->second.folder, source->second.leaf, folder,
							event.name, changes[device])) {
						const EntryTable::Entry& entry = index->Entries().At(folder);
						fRetries.push_back(Retry{device, entry.facts.inode, entry.serial,
							event.name, std::chrono::steady_clock::now()});
					}
				} else {
					forget(source->second);
					Refresh(*index, folder, event.name, changes[device]);
				}
				moves.erase(source);
				break;
			}
			case FolderEvent::Kind::kWatchGone:
				break;
		}
	}
	// Halves whose other half was never applied.
	for (const auto& [cookie, source] : moves) {
		forget(source);
		gone(source.name);
	}
	for (const auto& [name, maybeGone] : made) {
		VolumeIndex* index;
		uint32 folder;
		if (!resolve(name.first, &index, &folder)) {
			if (const dev_t former = fFormerDeviceOf(name.first); former != dev_t(-1))
				fToSweep.insert(former);
		} else if (maybeGone
			|| index->Entries().FindChild(folder, name.second) == EntryTable::kNone)
			fToSweep.insert(index->Device());
	}
	RetryWaiting(changes, touched, unsure);
	for (const dev_t device : unsure) {
		if (VolumeIndex* index = fVolumes(device))
			index->RefreshLinkedNodes(changes[device]);
	}

	// A folder's own times change with its content, without an event.
	std::set<std::pair<dev_t, uint32>> folders(touched.begin(), touched.end());
	for (const auto& [device, folder] : folders) {
		VolumeIndex* index = fVolumes(device);
		if (index != nullptr && folder != EntryTable::kRoot)
			index->RefreshFacts(folder, changes[device]);
	}
	for (VolumeIndex* index : keeping)
		index->KeepFolders(false);
}


std::set<dev_t>
EventApplier::TakeVolumesToSweep()
{
	std::set<dev_t> volumes;
	volumes.swap(fToSweep);
	return volumes;
}


void
EventApplier::TryWaiting(std::map<dev_t, IndexChanges>& changes)
{
	std::vector<std::pair<dev_t, uint32>> touched;
	std::set<dev_t> unsure;
	RetryWaiting(changes, touched, unsure);
	for (const dev_t device : unsure) {
		if (VolumeIndex* index = fVolumes(device))
			index->RefreshLinkedNodes(changes[device]);
	}
}


void
EventApplier::RetryWaiting(std::map<dev_t, IndexChanges>& changes,
	std::vector<std::pair<dev_t, uint32>>& touched, std::set<dev_t>& unsure)
{
	std::vector<Retry> retries;
	retries.swap(fRetries);
	std::vector<uint32> slots;
	for (Retry& retry : retries) {
		VolumeIndex* index = fVolumes(retry.device);
		if (index == nullptr)
			continue;
		slots.clear();
		index->Entries().FindAllInode(retry.folder, slots);
		uint32 folder = EntryTable::kNone;
		for (const uint32 slot : slots) {
			if (index->Entries().At(slot).serial == retry.serial && index->IsFolder(slot))
				folder = slot;
		}
		if (folder == EntryTable::kNone) {
			// The folder itself is gone, and with it what happened there:
			// a node linked from elsewhere may have changed.
			unsure.insert(retry.device);
			continue;
		}
		touched.emplace_back(retry.device, folder);
		if (IndexTraced())
			fprintf(stderr, "RT %s/%s\n", index->HostPath(folder).c_str(), retry.leaf.c_str());
		if (!index->Refresh(folder, retry.leaf, true, changes[retry.device])
			&& std::chrono::steady_clock::now() - retry.since < kRetryWait)
			fRetries.push_back(std::move(retry));
	}
}

}	// namespace platform
