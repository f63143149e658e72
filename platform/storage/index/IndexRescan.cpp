#include "IndexRescan.h"

#include "EntryReader.h"
#include "VolumeIndex.h"

#include <FolderMap.h>

#include <sys/stat.h>

namespace platform {

namespace {

// Where a mover waits for its new place: a name no entry can have.
std::string
AsideName(uint32 slot)
{
	return "/" + std::to_string(slot);
}

}	// namespace


IndexRescan::IndexRescan(VolumeIndex& index, const std::atomic<bool>* cancel)
	:
	VolumeWalk(index, cancel),
	fMet(std::make_unique<std::atomic<uint8>[]>(index.Entries().SlotLimit())),
	fSlotLimit(index.Entries().SlotLimit())
{
	fMet[EntryTable::kRoot].store(kMet, std::memory_order_relaxed);
	auto root = std::make_unique<Finding>();
	root->known = EntryTable::kRoot;
	fFindings.push_back(std::move(root));
	fEntered.emplace(index.Entries().At(EntryTable::kRoot).facts);
}


IndexRescan::~IndexRescan() = default;


IndexRescan::NodeKey::NodeKey(const EntryFacts& facts)
	:
	inode(facts.inode),
	created(facts.created),
	createdNanoseconds(facts.createdNanoseconds)
{
}


size_t
IndexRescan::NodeHash::operator()(const NodeKey& key) const
{
	return std::hash<uint64>()(key.inode * 0x9e3779b97f4a7c15ull
		^ uint64(key.created) ^ (uint64(key.createdNanoseconds) << 32));
}


bool
IndexRescan::Walk()
{
	Run();
	return !Cancelled();
}


bool
IndexRescan::ReadChild(const Folder& folder, const Listing& listing, int fd, const char* leaf,
	Child* child)
{
	EntryRecord& record = child->record;
	if (EntryReader::ReadAt(fd, leaf, false, &record) != B_OK || !fIndex.Holds(record))
		return false;
	const EntryTable& entries = fIndex.Entries();
	const uint32 known = listing.replaced ? kNone : folder.slot;
	const uint32 slot = known != kNone ? entries.FindChild(known, leaf) : kNone;
	if (slot != kNone && SameNode(entries.At(slot).facts, record.facts)) {
		fMet[slot].store(kMet, std::memory_order_relaxed);
		child->slot = slot;
		const EntryFacts& facts = entries.At(slot).facts;
		if (facts.statusChanged == record.facts.statusChanged && facts.size == record.facts.size) {
			if (!FactsDiffer(facts, record.facts)) {
				// As the index has it: kept only for a folder, to be walked.
				child->unchanged = true;
				return S_ISDIR(record.facts.mode);
			}
			record.attributes = entries.Attributes(slot);
			return true;
		}
	} else if (TakeKnownAttributes(record))
		return true;
	if (S_ISLNK(record.facts.mode))
		return true;
	return EntryReader::ReadAttributesAt(fd, leaf, &record.attributes) != B_ENTRY_NOT_FOUND;
}


bool
IndexRescan::TakeKnownAttributes(EntryRecord& record) const
{
	const EntryTable& entries = fIndex.Entries();
	for (const uint32 slot : fIndex.LinksOf(record.facts)) {
		const EntryFacts& known = entries.At(slot).facts;
		if (known.statusChanged == record.facts.statusChanged && known.size == record.facts.size) {
			record.attributes = entries.Attributes(slot);
			return true;
		}
	}
	return false;
}


uint32
IndexRescan::KnownFolder(const EntryFacts& facts) const
{
	// A folder has one entry.
	const std::vector<uint32> links = fIndex.LinksOf(facts);
	return links.empty() ? kNone : links.front();
}


uint32
IndexRescan::EnterFinding(const Folder& parent, const Listing& listing, const Child& child,
	uint32 known)
{
	const uint32 id = uint32(fFindings.size());
	auto finding = std::make_unique<Finding>();
	finding->known = known;
	finding->parent = parent.id;
	finding->leaf = child.leaf;
	fFindings.push_back(std::move(finding));
	Enter(parent, listing, child, known, id);
	return id;
}


void
IndexRescan::Take(const Folder& folder, Listing& listing)
{
	Finding& found = *fFindings[folder.id];
	// Met at its place when its parent was listed, and gone from there when
	// it was to be listed itself: not met after all. Where it went, it is
	// found as having moved, or read by the changes' own events.
	if (found.metHere && (listing.replaced || (!listing.opened && listing.gone)))
		fMet[found.known].store(0, std::memory_order_relaxed);
	if (!listing.opened)
		return;
	if (listing.replaced) {
		found.replaced = true;
		found.known = kNone;
		found.now = std::move(listing.now);
		// Entered under another name already: taken here as a folder the
		// walk did not enter.
		if (!fEntered.emplace(found.now.facts).second)
			return;
	}
	found.listed = true;
	found.watch = listing.watch;
	fListed.emplace(listing.replaced ? found.now.facts : folder.facts);
	for (Child& child : listing.children) {
		// A folder met before (a second view of it, or met again after a
		// move) is not entered twice.
		const bool enter = S_ISDIR(child.record.facts.mode)
			&& fEntered.emplace(child.record.facts).second;
		if (child.slot != kNone) {
			if (enter)
				fFindings[EnterFinding(folder, listing, child, child.slot)]->metHere = true;
			if (!child.unchanged)
				found.changed.push_back(Changed{child.slot, std::move(child.record)});
			continue;
		}
		Placed placed;
		if (S_ISDIR(child.record.facts.mode))
			placed.known = KnownFolder(child.record.facts);
		if (enter)
			placed.finding = EnterFinding(folder, listing, child, placed.known);
		placed.leaf = std::move(child.leaf);
		placed.record = std::move(child.record);
		found.placed.push_back(std::move(placed));
	}
}


bool
IndexRescan::Walked(uint32 finding) const
{
	return finding != kNone && fFindings[finding]->listed && !fFindings[finding]->replaced;
}


void
IndexRescan::ClaimMovers(std::vector<Placed*>& movers)
{
	// A node found where the index does not have it, and not met where the
	// index has it, moved: a folder is known by its node alone (and moves
	// when walked here, its entries met in it), a file by any of its links
	// not met. A node met at its place as well moved while the walk went
	// on, when it has no name to spare and its place no longer holds it.
	const EntryTable& entries = fIndex.Entries();
	const auto free = [this](uint32 slot) {
		return slot < fSlotLimit && fMet[slot].load(std::memory_order_relaxed) == 0;
	};
	const auto movedOn = [&](uint32 slot) {
		EntryRecord now;
		return fMet[slot].load(std::memory_order_relaxed) == kMet
			&& (EntryReader::Read(fIndex.HostPath(slot), false, &now) != B_OK
				|| !SameNode(now.facts, entries.At(slot).facts));
	};
	for (const std::unique_ptr<Finding>& finding : fFindings) {
		for (Placed& placed : finding->placed) {
			const EntryFacts& facts = placed.record.facts;
			uint32 mover = kNone;
			if (S_ISDIR(facts.mode)) {
				if (placed.known != kNone && Walked(placed.finding)
					&& (free(placed.known) || movedOn(placed.known)))
					mover = placed.known;
			} else {
				std::vector<uint32> links = fIndex.LinksOf(facts);
				std::erase_if(links, [&](uint32 link) {
					return link >= fSlotLimit
						|| fMet[link].load(std::memory_order_relaxed) == kMoving;
				});
				for (const uint32 link : links) {
					if (free(link)) {
						mover = link;
						break;
					}
				}
				if (mover == kNone && links.size() >= std::max<uint32>(facts.links, 1)) {
					for (const uint32 link : links) {
						if (movedOn(link)) {
							mover = link;
							break;
						}
					}
				}
			}
			if (mover == kNone)
				continue;
			fMet[mover].store(kMoving, std::memory_order_relaxed);
			placed.mover = mover;
			movers.push_back(&placed);
		}
	}
}


void
IndexRescan::Apply(IndexChanges& changes)
{
	EntryTable& entries = fIndex.Entries();
	std::vector<Placed*> movers;
	ClaimMovers(movers);
	// Movers leave first, each for a name no entry can have, so that the
	// trees they leave may go and the places they go to are free.
	for (Placed* placed : movers) {
		placed->fromFolder = fIndex.FolderInode(placed->mover);
		placed->fromName = entries.Leaf(placed->mover);
		entries.Relink(placed->mover, EntryTable::kRoot, AsideName(placed->mover));
	}
	// The host gives a node one watch, whatever its entries: one that a
	// folder listed by the walk has stays with it, whichever entry had it
	// (its entry may go, and the folder come in again as another).
	std::unordered_set<int> listedWatches;
	for (const std::unique_ptr<Finding>& finding : fFindings) {
		if (finding->listed && finding->watch >= 0)
			listedWatches.insert(finding->watch);
	}
	std::vector<int> kept;
	for (const auto& [watch, folder] : fIndex.Watches()) {
		if (listedWatches.count(watch) != 0 && folder < fSlotLimit
			&& fMet[folder].load(std::memory_order_relaxed) == 0)
			kept.push_back(watch);
	}
	for (const int watch : kept)
		fIndex.WatchGone(watch);
	// What the walk did not meet is gone, with its tree.
	std::vector<std::pair<uint32, uint64>> gone;
	for (uint32 slot = 1; slot < fSlotLimit; slot++) {
		if (entries.IsUsed(slot) && fMet[slot].load(std::memory_order_relaxed) == 0)
			gone.emplace_back(slot, entries.At(slot).serial);
	}
	for (const auto& [slot, serial] : gone) {
		if (entries.IsUsed(slot) && entries.At(slot).serial == serial)
			fIndex.RemoveTree(slot, changes);
	}
	// Parents before the folders in them.
	for (const std::unique_ptr<Finding>& finding : fFindings)
		ApplyFinding(*finding, changes);
	// A mover whose new place is not in the index after all (its folder was
	// replaced meanwhile, or it would hold itself) goes from where it was.
	for (Placed* placed : movers) {
		const uint32 mover = placed->mover;
		if (placed->moved) {
			if (fIndex.IsFolder(mover))
				FolderMap::Default().Moved(fIndex.Device(), ino_t(entries.At(mover).facts.inode),
					fIndex.HostPath(mover));
			continue;
		}
		if (!entries.IsUsed(mover) || entries.At(mover).parent != EntryTable::kRoot
			|| entries.Leaf(mover) != AsideName(mover))
			continue;	// placed after all, by a folder read meanwhile
		fIndex.RemoveTree(mover, changes);
		changes.back().fromFolder = placed->fromFolder;
		changes.back().name = placed->fromName;
	}
	// A node met under more names than it has moved while it was walked.
	fIndex.ForgetNamesLeftDuringTheWalk(changes);
}


void
IndexRescan::ApplyFinding(Finding& finding, IndexChanges& changes)
{
	EntryTable& entries = fIndex.Entries();
	if (finding.replaced) {
		const uint32 parent = fFindings[finding.parent]->slot;
		if (parent == kNone)
			return;
		const uint32 old = entries.FindChild(parent, finding.leaf);
		if (old != EntryTable::kNone)
			fIndex.RemoveTree(old, changes);
		if (!finding.listed) {
			PlaceUnwalked(parent, finding.leaf, std::move(finding.now), changes);
			return;
		}
		finding.slot = fIndex.Create(parent, finding.leaf, std::move(finding.now), changes);
	} else if (finding.known != kNone)
		finding.slot = finding.known;
	if (finding.slot == kNone)
		return;
	if (finding.listed)
		fIndex.SetWatch(finding.slot, finding.watch);
	for (Changed& changed : finding.changed) {
		// Not if it went from its place after all.
		if (fMet[changed.slot].load(std::memory_order_relaxed) == kMet)
			ApplyChange(changed.slot, std::move(changed.record), changes);
	}
	for (Placed& placed : finding.placed)
		Place(finding, placed, changes);
}


void
IndexRescan::PlaceUnwalked(uint32 folder, const std::string& leaf, EntryRecord&& record,
	IndexChanges& changes)
{
	if (fListed.count(NodeKey(record.facts)) != 0) {
		// Listed under another name: one of the two is left by the node
		// (VolumeIndex::ForgetNamesLeftDuringTheWalk), or both hold it.
		fIndex.Create(folder, leaf, std::move(record), changes);
		return;
	}
	// Met here while the walk went elsewhere for it, and listed nowhere (it
	// moved meanwhile): read as the events read a new folder, with
	// everything in it.
	fIndex.AddTree(folder, leaf, std::move(record), changes);
}


void
IndexRescan::ApplyChange(uint32 slot, EntryRecord&& record, IndexChanges& changes)
{
	// Each link was read on its own: no sharing with the others.
	EntryTable& entries = fIndex.Entries();
	IndexChange change = fIndex.ChangeTo(slot, record.facts, record.attributes);
	if (record.attributes == entries.Attributes(slot))
		entries.UpdateFacts(slot, record.facts);
	else
		entries.Update(slot, std::move(record));
	if (change.statChanged || !change.attributes.empty())
		changes.push_back(std::move(change));
}


void
IndexRescan::Place(Finding& finding, Placed& placed, IndexChanges& changes)
{
	EntryTable& entries = fIndex.Entries();
	// Each place the walk found taken was freed above; one taken again (a
	// folder found twice while it moved) is left to the events that follow.
	if (entries.FindChild(finding.slot, placed.leaf) != EntryTable::kNone)
		return;
	const bool isFolder = S_ISDIR(placed.record.facts.mode);
	if (placed.mover == kNone && isFolder && !Walked(placed.finding)) {
		PlaceUnwalked(finding.slot, placed.leaf, std::move(placed.record), changes);
		return;
	}
	if (placed.mover == kNone) {
		const uint32 slot = fIndex.Create(finding.slot, placed.leaf, std::move(placed.record),
			changes);
		if (placed.finding != kNone)
			fFindings[placed.finding]->slot = slot;
		return;
	}
	if (fIndex.IsBelow(finding.slot, placed.mover))
		return;
	// Told from where it was before it stepped aside.
	IndexChange change = fIndex.Relink(placed.mover, finding.slot, placed.leaf);
	change.fromFolder = placed.fromFolder;
	change.fromName = placed.fromName;
	changes.push_back(std::move(change));
	placed.moved = true;
	ApplyChange(placed.mover, std::move(placed.record), changes);
}

}	// namespace platform
