#include "VolumeIndex.h"

#include "EntryReader.h"

#include "HostPaths.h"
#include "IndexThreads.h"

#include <FolderMap.h>
#include <PathNamespace.h>
#include <VolumeTable.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool
FactsDiffer(const EntryFacts& a, const EntryFacts& b)
{
	return a.mode != b.mode || a.size != b.size || a.modified != b.modified
		|| a.owner != b.owner || a.group != b.group;
}


void
DiffAttributes(std::string_view before, std::string_view after, std::vector<uint32>& changed)
{
	PackedAttributes old(before), current(after);
	uint32 oldName = 0, newName = 0;
	type_code oldType = 0, newType = 0;
	std::string_view oldData, newData;
	bool hasOld = old.Next(&oldName, &oldType, &oldData);
	bool hasNew = current.Next(&newName, &newType, &newData);
	while (hasOld || hasNew) {
		if (hasOld && (!hasNew || oldName < newName)) {
			changed.push_back(oldName);
			hasOld = old.Next(&oldName, &oldType, &oldData);
		} else if (hasNew && (!hasOld || newName < oldName)) {
			changed.push_back(newName);
			hasNew = current.Next(&newName, &newType, &newData);
		} else {
			if (oldType != newType || oldData != newData)
				changed.push_back(newName);
			hasOld = old.Next(&oldName, &oldType, &oldData);
			hasNew = current.Next(&newName, &newType, &newData);
		}
	}
}


IndexChange
VolumeIndex::ChangeOf(uint32 slot, IndexChange::Kind kind) const
{
	IndexChange change;
	change.kind = kind;
	change.slot = slot;
	change.serial = fEntries.At(slot).serial;
	change.node = fEntries.At(slot).facts.inode;
	return change;
}


IndexChange
VolumeIndex::ChangeTo(uint32 slot, const EntryFacts& facts, std::string_view attributes) const
{
	IndexChange change = ChangeOf(slot, IndexChange::Kind::kChanged);
	change.statChanged = FactsDiffer(fEntries.At(slot).facts, facts);
	DiffAttributes(fEntries.Attributes(slot), attributes, change.attributes);
	return change;
}


VolumeIndex::VolumeIndex(dev_t device, std::string hostRoot, FolderWatcher& watcher)
	:
	fDevice(device),
	fHostRoot(std::move(hostRoot)),
	fWatcher(watcher),
	fEntries(EntryRecord{})
{
}


VolumeIndex::~VolumeIndex() = default;


status_t
VolumeIndex::InitRoot()
{
	EntryRecord root;
	const status_t status = EntryReader::Read(fHostRoot, true, &root);
	if (status == B_OK)
		TakeRoot(std::move(root));
	return status;
}


status_t
VolumeIndex::ReadRootAgain(IndexChanges& changes)
{
	EntryRecord root;
	const status_t status = EntryReader::Read(fHostRoot, true, &root);
	if (status != B_OK)
		return status;
	if (!fEmptiedOut && !SameNode(root.facts, fEntries.At(EntryTable::kRoot).facts))
		EmptyOut(changes);
	else if (!fEmptiedOut) {
		IndexChange change = ChangeTo(EntryTable::kRoot, root.facts, root.attributes);
		if (change.statChanged || !change.attributes.empty())
			changes.push_back(std::move(change));
	}
	fEmptiedOut = false;
	TakeRoot(std::move(root));
	return B_OK;
}


void
VolumeIndex::TakeRoot(EntryRecord&& root)
{
	fHostDevice = root.hostDevice;
	fEntries.Update(EntryTable::kRoot, std::move(root));
	fInnerRoots.clear();
	for (const VolumeInfo& volume : VolumesInside(fHostRoot))
		fInnerRoots.emplace(uint64(volume.hostDevice), uint64(volume.rootInode));
}


bool
VolumeIndex::Holds(const EntryRecord& record) const
{
	return record.hostDevice == fHostDevice
		&& (fInnerRoots.empty() || !S_ISDIR(record.facts.mode)
			|| fInnerRoots.count({record.hostDevice, record.facts.inode}) == 0);
}


std::string
VolumeIndex::HostPath(uint32 slot) const
{
	std::vector<std::string_view> leaves;
	for (uint32 current = slot; current != EntryTable::kRoot && current != EntryTable::kNone;
			current = fEntries.At(current).parent)
		leaves.push_back(fEntries.Leaf(current));
	std::string path = fHostRoot;
	for (auto leaf = leaves.rbegin(); leaf != leaves.rend(); ++leaf) {
		path += '/';
		path += *leaf;
	}
	return path;
}


uint64
VolumeIndex::FolderInode(uint32 slot) const
{
	const uint32 parent = fEntries.At(slot).parent;
	return parent == EntryTable::kNone ? 0 : fEntries.At(parent).facts.inode;
}


bool
VolumeIndex::IsFolder(uint32 slot) const
{
	return fEntries.IsUsed(slot) && S_ISDIR(fEntries.At(slot).facts.mode);
}


uint32
VolumeIndex::FolderOfWatch(int watch) const
{
	auto found = fFolderByWatch.find(watch);
	return found == fFolderByWatch.end() ? EntryTable::kNone : found->second;
}


void
VolumeIndex::SetWatch(uint32 folder, int watch)
{
	if (watch == FolderWatcher::kNoRoom) {
		fUnwatched.insert(folder);
		fLost.erase(folder);
	} else if (watch < 0) {
		// Its path led nowhere: it moved on (its move is still to be
		// applied) or went. Tried again at its next place.
		fLost.insert(folder);
	}
	if (watch < 0)
		return;
	fUnwatched.erase(folder);
	fLost.erase(folder);
	// The host gives a node one watch: a folder slot that had this one
	// held the same folder before it was found here, and has it no more.
	auto [owner, added] = fFolderByWatch.try_emplace(watch, folder);
	if (!added && owner->second != folder) {
		auto previous = fWatchOfFolder.find(owner->second);
		if (previous != fWatchOfFolder.end() && previous->second == watch)
			fWatchOfFolder.erase(previous);
		owner->second = folder;
	}
	auto mine = fWatchOfFolder.find(folder);
	if (mine != fWatchOfFolder.end() && mine->second != watch) {
		auto stale = fFolderByWatch.find(mine->second);
		if (stale != fFolderByWatch.end() && stale->second == folder)
			fFolderByWatch.erase(stale);
	}
	fWatchOfFolder[folder] = watch;
}


void
VolumeIndex::WatchGone(int watch)
{
	auto found = fFolderByWatch.find(watch);
	if (found == fFolderByWatch.end())
		return;
	auto back = fWatchOfFolder.find(found->second);
	if (back != fWatchOfFolder.end() && back->second == watch)
		fWatchOfFolder.erase(back);
	fFolderByWatch.erase(found);
}


bool
VolumeIndex::Open(uint32 folder, OpenedFolder* opened, bool* elsewhere) const
{
	if ((opened->fd = KeptFolderFd(folder)) != nullptr)
		return true;
	// Opened first and checked after: once open, the descriptor is that
	// folder wherever it moves, and everything is done through it.
	if (elsewhere != nullptr)
		*elsewhere = true;
	UniqueFd fd;
	const status_t status = OpenPath(HostPath(folder),
		O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0, &fd);
	if (status != B_OK) {
		// Its path leads nowhere (it moved on) or to no folder; anything
		// else (no right to read it) will not change by waiting.
		if (elsewhere != nullptr)
			*elsewhere = status == B_ENTRY_NOT_FOUND || status == B_NOT_A_DIRECTORY
				|| status == B_LINK_LIMIT;
		return false;
	}
	EntryRecord record;
	if (EntryReader::ReadAt(fd.Get(), "", false, &record) != B_OK
		|| !SameNode(record.facts, fEntries.At(folder).facts))
		return false;
	opened->fd = std::make_shared<const UniqueFd>(std::move(fd));
	if (fKeepingFolders) {
		// A share of the descriptors, the rest left to the program and the walks.
		static const size_t kMostKept = DescriptorShare(16, 8, 256);
		if (fKeptFolders.size() >= kMostKept)
			fKeptFolders.pop_front();
		fKeptFolders.push_back(KeptFolder{folder, fEntries.At(folder).serial, opened->fd});
	}
	return true;
}


std::shared_ptr<const UniqueFd>
VolumeIndex::KeptFolderFd(uint32 folder) const
{
	if (!fKeepingFolders || !fEntries.IsUsed(folder))
		return nullptr;
	// A slot used again since is another folder.
	const uint64 serial = fEntries.At(folder).serial;
	for (auto kept = fKeptFolders.rbegin(); kept != fKeptFolders.rend(); ++kept) {
		if (kept->slot == folder && kept->serial == serial)
			return kept->fd;
	}
	return nullptr;
}


void
VolumeIndex::KeepFolders(bool keep)
{
	fKeepingFolders = keep;
	if (!keep)
		fKeptFolders.clear();
}


void
VolumeIndex::List(const OpenedFolder& opened, std::vector<std::string>* leaves)
{
	const int listing = dup(opened.Fd());
	if (listing < 0)
		return;
	DIR* directory = fdopendir(listing);
	if (directory == nullptr) {
		close(listing);
		return;
	}
	// The duplicate shares its position with a kept descriptor listed before.
	rewinddir(directory);
	while (const dirent* child = readdir(directory)) {
		if (strcmp(child->d_name, ".") != 0 && strcmp(child->d_name, "..") != 0)
			leaves->push_back(child->d_name);
	}
	closedir(directory);
}


void
VolumeIndex::RetryWatches(IndexChanges& changes)
{
	// Folders above first, so a folder read again finds its parent current.
	bool progress = true;
	while (progress && (!fUnwatched.empty() || !fLost.empty())) {
		progress = false;
		std::vector<std::pair<size_t, uint32>> order;
		const auto add = [&](uint32 slot) {
			size_t depth = 0;
			for (uint32 above = slot; above != EntryTable::kRoot; above = fEntries.At(above).parent)
				depth++;
			order.emplace_back(depth, slot);
		};
		for (const uint32 slot : fUnwatched)
			add(slot);
		for (const uint32 slot : fLost)
			add(slot);
		std::sort(order.begin(), order.end());
		for (const auto& [depth, folder] : order) {
			if ((fUnwatched.count(folder) == 0 && fLost.count(folder) == 0) || !IsFolder(folder))
				continue;	// forgotten by the reading of a folder above
			OpenedFolder opened;
			bool elsewhere = false;
			const int watch = Open(folder, &opened, &elsewhere)
				? fWatcher.AddWatch(opened.Name(), fDevice) : -1;
			if (watch == FolderWatcher::kNoRoom)
				return;	// still out of watches
			if (watch < 0) {
				// Tried again for as long as it is where the index does not
				// know yet; a folder that cannot be read is left alone.
				if (!elsewhere)
					fLost.erase(folder);
				continue;
			}
			SetWatch(folder, watch);
			Reread(folder, opened, changes);
			progress = true;
		}
	}
}


void
VolumeIndex::Reread(uint32 folder, const OpenedFolder& opened, IndexChanges& changes)
{
	// What changed while nobody watched: every name listed is read again,
	// every entry no longer listed is forgotten.
	std::vector<std::string> leaves;
	List(opened, &leaves);
	const std::set<std::string, std::less<>> listed(leaves.begin(), leaves.end());
	std::vector<std::string> gone;
	for (uint32 child = fEntries.At(folder).firstChild; child != EntryTable::kNone;
			child = fEntries.At(child).nextSibling) {
		if (listed.find(fEntries.Leaf(child)) == listed.end())
			gone.emplace_back(fEntries.Leaf(child));
	}
	for (const std::string& leaf : gone)
		Forget(folder, leaf, changes);
	for (const std::string& leaf : listed)
		(void)Refresh(folder, leaf, true, changes);
}


void
VolumeIndex::EmptyOut(IndexChanges& changes)
{
	while (fEntries.At(EntryTable::kRoot).firstChild != EntryTable::kNone)
		RemoveTree(fEntries.At(EntryTable::kRoot).firstChild, changes);
	for (const auto& [watch, folder] : fFolderByWatch)
		fWatcher.RemoveWatch(watch);
	fFolderByWatch.clear();
	fWatchOfFolder.clear();
	fUnwatched.clear();
	fLost.clear();
	fEmptiedOut = true;
}


bool
VolumeIndex::IsBelow(uint32 slot, uint32 ancestor) const
{
	for (uint32 current = slot; current != EntryTable::kNone;
			current = fEntries.At(current).parent) {
		if (current == ancestor)
			return true;
	}
	return false;
}


bool
VolumeIndex::FolderIsWhereKnown(uint32 folder) const
{
	EntryRecord record;
	return EntryReader::Read(HostPath(folder), false, &record) == B_OK
		&& SameNode(record.facts, fEntries.At(folder).facts);
}


std::vector<uint32>
VolumeIndex::LinksOf(const EntryFacts& facts, uint32 except) const
{
	std::vector<uint32> links;
	fEntries.FindAllInode(facts.inode, links);
	std::erase_if(links, [&](uint32 link) {
		return link == except || link == EntryTable::kRoot
			|| !SameNode(fEntries.At(link).facts, facts);
	});
	return links;
}


uint32
VolumeIndex::SameFolderElsewhere(const EntryFacts& facts, bool* stillThere) const
{
	for (const uint32 slot : LinksOf(facts)) {
		if (IsFolder(slot)) {
			*stillThere = FolderIsWhereKnown(slot);
			return slot;
		}
	}
	return EntryTable::kNone;
}


void
VolumeIndex::UpdateNode(uint32 slot, EntryRecord&& record, IndexChange&& change,
	IndexChanges& changes)
{
	const bool changed = change.statChanged || !change.attributes.empty();
	if (changed) {
		fEntries.Update(slot, std::move(record));
		changes.push_back(std::move(change));
	} else
		fEntries.UpdateFacts(slot, record.facts);
	// Even unchanged here, the node may have changed since another of its
	// links was read.
	ShareWithLinks(slot, changes);
}


bool
VolumeIndex::Store(uint32 slot, EntryRecord&& record, IndexChanges& changes)
{
	const EntryTable::Entry& entry = fEntries.At(slot);
	if (!SameNode(record.facts, entry.facts))
		return false;
	IndexChange change = ChangeTo(slot, record.facts, record.attributes);
	UpdateNode(slot, std::move(record), std::move(change), changes);
	return true;
}


bool
VolumeIndex::ReadAgain(uint32 slot, IndexChanges& changes)
{
	EntryRecord record;
	return EntryReader::Read(HostPath(slot), true, &record) == B_OK
		&& Store(slot, std::move(record), changes);
}


void
VolumeIndex::RefreshOtherLinks(uint32 slot, IndexChanges& changes)
{
	if (S_ISDIR(fEntries.At(slot).facts.mode))
		return;
	for (const uint32 link : LinksOf(fEntries.At(slot).facts, slot)) {
		if (ReadAgain(link, changes))
			return;
	}
}


void
VolumeIndex::RememberUnlinked(uint32 folder, uint32 slot)
{
	// Only a node that keeps other links can be changed through this one
	// unseen. The host's link count may not tell: read after the unlink,
	// it no longer counts this one.
	const EntryTable::Entry& entry = fEntries.At(slot);
	if (LinksOf(entry.facts, slot).empty())
		return;
	// Enough for every link a busy host unlinks while it is still written;
	// the oldest are the least likely to be.
	constexpr size_t kLimit = 4096;
	auto key = std::make_pair(fEntries.At(folder).serial, std::string(fEntries.Leaf(slot)));
	if (fUnlinked.insert_or_assign(key, entry.facts).second)
		fUnlinkedOrder.push_back(std::move(key));
	while (fUnlinkedOrder.size() > kLimit) {
		fUnlinked.erase(fUnlinkedOrder.front());
		fUnlinkedOrder.pop_front();
	}
}


void
VolumeIndex::RefreshUnlinked(uint32 folder, std::string_view leaf, IndexChanges& changes)
{
	auto found = fUnlinked.find(std::make_pair(fEntries.At(folder).serial, std::string(leaf)));
	if (found == fUnlinked.end())
		return;
	for (const uint32 link : LinksOf(found->second)) {
		if (ReadAgain(link, changes))
			return;
	}
	// No link of the node left to tell of it (its order entry goes with
	// the bound).
	fUnlinked.erase(found);
}


void
VolumeIndex::RefreshLinkedNodes(IndexChanges& changes)
{
	for (uint32 slot = 1; slot < fEntries.SlotLimit(); slot++) {
		if (!fEntries.IsUsed(slot))
			continue;
		const EntryFacts& facts = fEntries.At(slot).facts;
		if (!S_ISDIR(facts.mode) && facts.links != 1)
			(void)ReadAgain(slot, changes);
	}
}


uint32
VolumeIndex::SweepStatus(uint32 from, size_t files, IndexChanges& changes)
{
	size_t looked = 0;
	for (uint32 folder = from; folder < fEntries.SlotLimit(); folder++) {
		if (looked >= files)
			return folder;
		if (!fEntries.IsUsed(folder) || !IsFolder(folder)
			|| fEntries.At(folder).firstChild == EntryTable::kNone)
			continue;
		OpenedFolder opened;
		if (!Open(folder, &opened))
			continue;	// moved on: its move is still to come, and read then
		for (uint32 child = fEntries.At(folder).firstChild; child != EntryTable::kNone;
				child = fEntries.At(child).nextSibling) {
			const EntryTable::Entry& entry = fEntries.At(child);
			if (!S_ISREG(entry.facts.mode))
				continue;
			looked++;
			const std::string leaf(fEntries.Leaf(child));
			EntryRecord record;
			if (EntryReader::ReadAt(opened.Fd(), leaf.c_str(), false, &record) != B_OK
				|| !SameNode(record.facts, entry.facts)
				|| record.facts.statusChanged == entry.facts.statusChanged
				|| EntryReader::ReadAttributesAt(opened.Fd(), leaf.c_str(),
					&record.attributes) != B_OK)
				continue;
			(void)Store(child, std::move(record), changes);
		}
	}
	return EntryTable::kNone;
}


void
VolumeIndex::ShareWithLinks(uint32 slot, IndexChanges& changes)
{
	// Every link of a node shares its facts and attributes; the host
	// reports a change through one of them only.
	const EntryTable::Entry& entry = fEntries.At(slot);
	if (S_ISDIR(entry.facts.mode))
		return;
	const std::vector<uint32> links = LinksOf(entry.facts, slot);
	if (links.empty())
		return;
	// A copy: each update below may move the table's bytes.
	const std::string attributes(fEntries.Attributes(slot));
	for (const uint32 link : links) {
		IndexChange other = ChangeTo(link, entry.facts, attributes);
		if (!other.statChanged && other.attributes.empty())
			continue;
		other.otherLink = true;
		EntryRecord copy;
		copy.facts = entry.facts;
		copy.attributes = attributes;
		fEntries.Update(link, std::move(copy));
		changes.push_back(std::move(other));
	}
}


bool
VolumeIndex::Refresh(uint32 folder, std::string_view leaf, bool readAttributes,
	IndexChanges& changes)
{
	if (!IsFolder(folder))
		return true;
	if (!fUnlinked.empty())
		RefreshUnlinked(folder, leaf, changes);
	// The folder's path may lead elsewhere by now (it moved, and another
	// folder took its name): what is read there is not this folder's. Read
	// through the folder itself, once its path is checked to lead to it.
	OpenedFolder opened;
	if (!Open(folder, &opened)) {
		// Its other links can tell what was done to the entry's node now.
		const uint32 existing = fEntries.FindChild(folder, leaf);
		if (existing != EntryTable::kNone)
			RefreshOtherLinks(existing, changes);
		return false;
	}
	const std::string name(leaf);
	EntryRecord record;
	const status_t status = EntryReader::ReadAt(opened.Fd(), name.c_str(), readAttributes,
		&record);
	uint32 existing = fEntries.FindChild(folder, leaf);
	if (status == B_ENTRY_NOT_FOUND || status == B_NOT_A_DIRECTORY) {
		// Gone by now; what was done to its node through it shows through
		// the node's other links, whose folders heard nothing.
		if (existing != EntryTable::kNone)
			RefreshOtherLinks(existing, changes);
		return true;
	}
	if (status != B_OK || !Holds(record)) {
		// Unreadable, a mount of another device or another volume: not ours.
		if (existing != EntryTable::kNone)
			RemoveTree(existing, changes);
		return true;
	}

	if (existing != EntryTable::kNone && SameNode(fEntries.At(existing).facts, record.facts)) {
		if (!readAttributes)
			record.attributes = fEntries.Attributes(existing);
		(void)Store(existing, std::move(record), changes);
		return true;
	}

	if (existing != EntryTable::kNone)
		RemoveTree(existing, changes);

	if (!readAttributes
		&& EntryReader::ReadAttributesAt(opened.Fd(), name.c_str(), &record.attributes) != B_OK)
		return true;
	AddTree(folder, leaf, std::move(record), changes);
	return true;
}


void
VolumeIndex::RefreshFacts(uint32 slot, IndexChanges& changes)
{
	if (!fEntries.IsUsed(slot))
		return;
	EntryRecord record;
	const std::shared_ptr<const UniqueFd> kept = KeptFolderFd(slot);
	if ((kept != nullptr ? EntryReader::ReadAt(kept->Get(), "", false, &record)
			: EntryReader::Read(HostPath(slot), false, &record)) != B_OK
		|| !SameNode(record.facts, fEntries.At(slot).facts))
		return;
	if (FactsDiffer(fEntries.At(slot).facts, record.facts)) {
		IndexChange change = ChangeOf(slot, IndexChange::Kind::kChanged);
		change.statChanged = true;
		changes.push_back(std::move(change));
	}
	// The attributes were not read: the status time stays that of the last
	// read that had them, so a walk after an overflow reads them again.
	record.facts.statusChanged = fEntries.At(slot).facts.statusChanged;
	fEntries.UpdateFacts(slot, record.facts);
}


bool
VolumeIndex::Move(uint32 fromFolder, std::string_view fromLeaf, uint32 toFolder,
	std::string_view toLeaf, IndexChanges& changes)
{
	const uint32 slot = IsFolder(fromFolder) ? fEntries.FindChild(fromFolder, fromLeaf)
		: EntryTable::kNone;
	if (slot == EntryTable::kNone || !IsFolder(toFolder) || IsBelow(toFolder, slot)) {
		if (slot != EntryTable::kNone)
			RemoveTree(slot, changes);
		return Refresh(toFolder, toLeaf, true, changes);
	}
	// Names are read as they are now, so the entry under the old name may
	// be what that name came to hold later in the batch, not what moved.
	// Then what moved is whatever the new name holds, read afresh. Where
	// the new folder's path leads elsewhere by now, that is checked later.
	OpenedFolder target;
	const bool placed = Open(toFolder, &target);
	EntryRecord there;
	bool read = placed && EntryReader::ReadAt(target.Fd(), std::string(toLeaf).c_str(),
		true, &there) == B_OK;
	if (read && !SameNode(there.facts, fEntries.At(slot).facts)) {
		RemoveTree(slot, changes);
		return Refresh(toFolder, toLeaf, true, changes);
	}
	const uint32 replaced = fEntries.FindChild(toFolder, toLeaf);
	if (replaced == slot)
		return true;
	if (replaced != EntryTable::kNone && !IsFolder(slot)
		&& SameNode(fEntries.At(replaced).facts, fEntries.At(slot).facts)) {
		// The new name was read after the move, in an earlier batch: it
		// already stands for what moved, and the old name is what is stale.
		// Told as the old name's removal: telling the new name's removal and
		// then a move onto it would give a watcher two messages about one
		// name, one of the entry gone and one of the entry now there.
		RemoveTree(slot, changes);
		if (read)
			(void)Store(replaced, std::move(there), changes);
		return placed;
	}
	if (replaced != EntryTable::kNone)
		RemoveTree(replaced, changes);

	IndexChange change = Relink(slot, toFolder, toLeaf);

	// The entry may have changed on its way (read above through its new
	// folder, or by its new path where that folder could not be checked).
	// When it is not at its new name any more, it moved again or went: the
	// events that follow say which. Changes found now are reported before
	// the move: those made after it still have their own events to come, so
	// these most likely came first.
	if (!placed)
		read = EntryReader::Read(HostPath(slot), true, &there) == B_OK;
	if (read)
		(void)Store(slot, std::move(there), changes);
	const bool isFolder = IsFolder(slot);
	const uint64 node = change.node;
	changes.push_back(std::move(change));
	if (isFolder)
		FolderMap::Default().Moved(fDevice, ino_t(node), HostPath(slot));
	return placed;
}


uint32
VolumeIndex::Create(uint32 folder, std::string_view leaf, EntryRecord&& record,
	IndexChanges& changes)
{
	const uint32 slot = fEntries.Insert(folder, leaf, std::move(record));
	IndexChange change = ChangeOf(slot, IndexChange::Kind::kCreated);
	change.toFolder = fEntries.At(folder).facts.inode;
	change.name = std::string(leaf);
	changes.push_back(std::move(change));
	return slot;
}


IndexChange
VolumeIndex::Relink(uint32 slot, uint32 folder, std::string_view leaf)
{
	IndexChange change = ChangeOf(slot, IndexChange::Kind::kMoved);
	change.fromFolder = FolderInode(slot);
	change.fromName = fEntries.Leaf(slot);
	change.toFolder = fEntries.At(folder).facts.inode;
	change.name = std::string(leaf);
	fEntries.Relink(slot, folder, leaf);
	return change;
}


void
VolumeIndex::Forget(uint32 folder, std::string_view leaf, IndexChanges& changes)
{
	if (!IsFolder(folder))
		return;
	const uint32 slot = fEntries.FindChild(folder, leaf);
	if (slot != EntryTable::kNone)
		RemoveTree(slot, changes);
}


void
VolumeIndex::RemoveTree(uint32 top, IndexChanges& changes)
{
	// Children first, without recursion: descend to a leaf, remove it,
	// climb back to its parent.
	uint32 slot = top;
	while (true) {
		while (fEntries.At(slot).firstChild != EntryTable::kNone)
			slot = fEntries.At(slot).firstChild;
		// What was done to the node through this link before it went, the
		// node's other links still show.
		RefreshOtherLinks(slot, changes);
		const EntryTable::Entry& entry = fEntries.At(slot);
		const uint32 parent = entry.parent;
		if (!S_ISDIR(entry.facts.mode))
			RememberUnlinked(parent, slot);
		IndexChange change = ChangeOf(slot, IndexChange::Kind::kRemoved);
		change.fromFolder = fEntries.At(parent).facts.inode;
		change.name = fEntries.Leaf(slot);
		changes.push_back(std::move(change));
		if (S_ISDIR(entry.facts.mode)) {
			fUnwatched.erase(slot);
			fLost.erase(slot);
			auto watch = fWatchOfFolder.find(slot);
			if (watch != fWatchOfFolder.end()) {
				const int id = watch->second;
				fWatchOfFolder.erase(watch);
				// Unless the folder is watched as another slot now (found
				// there before this one went), the watch goes with it.
				auto owner = fFolderByWatch.find(id);
				if (owner != fFolderByWatch.end() && owner->second == slot) {
					fFolderByWatch.erase(owner);
					fWatcher.RemoveWatch(id);
				}
			}
			FolderMap::Default().Forget(fDevice, ino_t(entry.facts.inode));
		}
		fEntries.Erase(slot);
		if (slot == top)
			return;
		slot = parent;
	}
}


void
VolumeIndex::AddTree(uint32 folder, std::string_view leaf, EntryRecord&& record,
	IndexChanges& changes)
{
	struct Pending {
		uint32 folder;
		std::string leaf;
		EntryRecord record;
	};
	std::vector<Pending> stack;
	stack.push_back(Pending{folder, std::string(leaf), std::move(record)});
	while (!stack.empty()) {
		Pending item = std::move(stack.back());
		stack.pop_back();
		if (fEntries.FindChild(item.folder, item.leaf) != EntryTable::kNone)
			continue;
		const bool isFolder = S_ISDIR(item.record.facts.mode);
		// A folder is in one place only. Found elsewhere and no longer
		// there, it moved while we did not see the pair of events (into a
		// folder not watched yet, say): it moves here with everything below
		// it, which its watch has kept current. Still there, it is a second
		// view of it (a bind mount of a part of the volume), not entered
		// twice. A folder made anew with a deleted one's number is another
		// node, and is walked.
		bool seen = false;
		if (isFolder) {
			const uint32 other = SameFolderElsewhere(item.record.facts, &seen);
			if (other != EntryTable::kNone && !seen && !IsBelow(item.folder, other)) {
				changes.push_back(Relink(other, item.folder, item.leaf));
				fEntries.Update(other, std::move(item.record));
				FolderMap::Default().Moved(fDevice, ino_t(fEntries.At(other).facts.inode),
					HostPath(other));
				continue;
			}
		}
		const uint32 slot = Create(item.folder, item.leaf, std::move(item.record), changes);
		// A new link reads the node as it is now, its other links as it was.
		ShareWithLinks(slot, changes);
		if (!isFolder || seen)
			continue;

		// The folder read may have moved on, and another taken its path:
		// then it is watched and listed once its place is known.
		OpenedFolder opened;
		if (!Open(slot, &opened)) {
			SetWatch(slot, -1);
			continue;
		}
		// Watch before listing, so nothing created meanwhile is missed.
		SetWatch(slot, fWatcher.AddWatch(opened.Name(), fDevice));
		std::vector<std::string> leaves;
		List(opened, &leaves);
		for (std::string& leaf : leaves) {
			EntryRecord childRecord;
			if (EntryReader::ReadAt(opened.Fd(), leaf.c_str(), true, &childRecord) != B_OK
				|| !Holds(childRecord))
				continue;
			stack.push_back(Pending{slot, std::move(leaf), std::move(childRecord)});
		}
	}
}


void
VolumeIndex::ForgetNamesLeftDuringTheWalk(IndexChanges& changes)
{
	// The names of each node met under more than it has, found by threads
	// that each look through a range of the slots (a look-up by inode
	// each); a node's names are taken at its first.
	using Names = std::vector<uint32>;
	const unsigned threads = IndexThreads();
	std::vector<std::vector<Names>> found(threads);
	InSlotRanges(fEntries.SlotLimit(), threads, [&](unsigned part, uint32 first, uint32 end) {
		Names links;
		for (uint32 slot = first; slot < end; slot++) {
			if (!fEntries.IsUsed(slot))
				continue;
			const EntryFacts& facts = fEntries.At(slot).facts;
			links.clear();
			fEntries.FindAllInode(facts.inode, links);
			if (links.size() < 2)
				continue;
			std::erase_if(links, [&](uint32 link) {
				return link == EntryTable::kRoot || !SameNode(fEntries.At(link).facts, facts);
			});
			// A folder has one name; a file as many as its links, counted
			// where they were counted last (a link made while the walk
			// went on is counted only where it was read after).
			uint32 counted = 1;
			for (const uint32 link : links)
				counted = std::max(counted, fEntries.At(link).facts.links);
			const size_t names = S_ISDIR(facts.mode) ? 1 : counted;
			if (links.size() > names && slot == *std::min_element(links.begin(), links.end()))
				found[part].push_back(links);
		}
	});

	// Each entry to forget, with an entry of its node that stays (or kNone).
	std::vector<std::pair<uint32, uint32>> left;
	// A folder is entered under one of its names only. Where that name
	// goes, the entry with everything below it takes the place of the name
	// that stays.
	struct Place {
		uint32 folder;
		uint32 parent;
		std::string leaf;
	};
	std::vector<Place> taken;
	for (const std::vector<Names>& nodes : found) {
		for (const Names& links : nodes) {
			Names gone;
			uint32 stays = EntryTable::kNone;
			for (const uint32 link : links) {
				// Where the folder itself moved on, what its path holds says
				// nothing of the entry: its move's events tell.
				const uint32 folder = fEntries.At(link).parent;
				EntryRecord now;
				if (!FolderIsWhereKnown(folder)
					|| (EntryReader::Read(HostPath(link), false, &now) == B_OK
						&& SameNode(now.facts, fEntries.At(link).facts)))
					stays = link;
				else
					gone.push_back(link);
			}
			if (stays != EntryTable::kNone && IsFolder(stays)
				&& fEntries.At(stays).firstChild == EntryTable::kNone) {
				auto entered = std::find_if(gone.begin(), gone.end(), [this](uint32 link) {
					return fEntries.At(link).firstChild != EntryTable::kNone;
				});
				const uint32 parent = fEntries.At(stays).parent;
				if (entered != gone.end() && !IsBelow(parent, *entered)) {
					taken.push_back(Place{*entered, parent, std::string(fEntries.Leaf(stays))});
					std::swap(*entered, stays);
				}
			}
			for (const uint32 link : gone)
				left.emplace_back(link, stays);
		}
	}
	// The host gives a folder one watch, whatever its names: where the
	// name that goes has it, the name that stays takes it over.
	for (const auto& [slot, stays] : left) {
		auto watch = fWatchOfFolder.find(slot);
		if (stays != EntryTable::kNone && watch != fWatchOfFolder.end()) {
			auto owner = fFolderByWatch.find(watch->second);
			if (owner != fFolderByWatch.end() && owner->second == slot)
				SetWatch(stays, watch->second);
		}
	}
	// Whole trees: a folder's entries went with it.
	for (const auto& [slot, stays] : left) {
		if (fEntries.IsUsed(slot))
			RemoveTree(slot, changes);
	}
	for (const Place& place : taken) {
		if (!IsFolder(place.folder) || !IsFolder(place.parent)
			|| IsBelow(place.parent, place.folder)
			|| fEntries.FindChild(place.parent, place.leaf) != EntryTable::kNone)
			continue;
		changes.push_back(Relink(place.folder, place.parent, place.leaf));
	}
	// Forgetting a folder's name forgot the folder's path too.
	for (const auto& [slot, stays] : left) {
		if (stays != EntryTable::kNone && fEntries.IsUsed(stays) && IsFolder(stays))
			FolderMap::Default().Remember(fDevice, ino_t(fEntries.At(stays).facts.inode),
				HostPath(stays));
	}
}

}	// namespace platform
