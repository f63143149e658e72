#include "EntryTable.h"

#include <algorithm>
#include <functional>

namespace platform {

namespace {

uint64
Mix(uint64 value)
{
	value ^= value >> 33;
	value *= 0xff51afd7ed558ccdULL;
	value ^= value >> 33;
	value *= 0xc4ceb9fe1a85ec53ULL;
	value ^= value >> 33;
	return value;
}

}	// namespace


void
EntryTable::SlotSet::Clear(size_t capacity)
{
	fCells.assign(capacity, kEmpty);
	fUsed = 0;
}


size_t
EntryTable::SlotSet::Start(uint64 hash) const
{
	// Any capacity, not only powers of two: the high bits of the hash
	// scaled to the table.
	return size_t((unsigned __int128)hash * fCells.size() >> 64);
}


template<typename Equal>
uint32
EntryTable::SlotSet::Find(uint64 hash, Equal equal) const
{
	for (size_t i = Start(hash);; i = Next(i)) {
		const uint32 cell = fCells[i];
		if (cell == kEmpty)
			return kNone;
		if (cell != kDeleted && equal(cell - 1))
			return cell - 1;
	}
}


void
EntryTable::SlotSet::Insert(uint64 hash, uint32 slot)
{
	for (size_t i = Start(hash);; i = Next(i)) {
		if (fCells[i] == kEmpty) {
			fCells[i] = slot + 1;
			fUsed++;
			return;
		}
		if (fCells[i] == kDeleted) {
			// Reusing a marker keeps the load unchanged.
			fCells[i] = slot + 1;
			return;
		}
	}
}


void
EntryTable::SlotSet::Erase(uint64 hash, uint32 slot)
{
	for (size_t i = Start(hash);; i = Next(i)) {
		if (fCells[i] == kEmpty)
			return;
		if (fCells[i] == slot + 1) {
			fCells[i] = kDeleted;
			return;
		}
	}
}


EntryTable::EntryTable(const EntryRecord& root)
{
	fByName.Clear(64);
	fByInode.Clear(64);
	Entry& entry = Slot(NewSlot());
	entry.facts = root.facts;
	entry.serial = ++fLastSerial;
	SetAttributes(entry, root.attributes);
	fCount = 1;
	fByInode.Insert(InodeHash(root.facts.inode), kRoot);
}


uint32
EntryTable::NewSlot()
{
	if (!fFree.empty()) {
		const uint32 slot = fFree.back();
		fFree.pop_back();
		return slot;
	}
	if ((fSlotLimit & kBlockMask) == 0)
		fBlocks.push_back(std::make_unique<Entry[]>(size_t(1) << kBlockShift));
	return fSlotLimit++;
}


void
EntryTable::SetLeaf(Entry& entry, std::string_view leaf)
{
	fBytes.Release(entry.leafSize);
	entry.leafReference = fBytes.Add(leaf);
	entry.leafSize = uint16(leaf.size());
}


void
EntryTable::SetAttributes(Entry& entry, std::string_view attributes)
{
	fBytes.Release(entry.attributesSize);
	entry.attributesReference = fBytes.Add(attributes);
	entry.attributesSize = uint32(attributes.size());
}


void
EntryTable::CompactBytesIfNeeded()
{
	// Copying the live pieces costs about what was given back since the
	// last time, so the garbage never outweighs them for long.
	if (fBytes.GarbageBytes() < (size_t(1) << 20) || fBytes.GarbageBytes() < fBytes.LiveBytes())
		return;
	ByteArena compacted;
	for (uint32 slot = 0; slot < fSlotLimit; slot++) {
		Entry& entry = Slot(slot);
		if (entry.serial == 0)
			continue;
		entry.leafReference = compacted.Add(fBytes.View(entry.leafReference, entry.leafSize));
		entry.attributesReference
			= compacted.Add(fBytes.View(entry.attributesReference, entry.attributesSize));
	}
	fBytes = std::move(compacted);
}


uint64
EntryTable::NameHash(uint32 parent, std::string_view leaf) const
{
	return Mix(std::hash<std::string_view>()(leaf) ^ Mix(parent + 1));
}


uint64
EntryTable::InodeHash(uint64 inode) const
{
	return Mix(inode);
}


uint32
EntryTable::FindChild(uint32 parent, std::string_view leaf) const
{
	return fByName.Find(NameHash(parent, leaf), [&](uint32 slot) {
		const Entry& entry = Slot(slot);
		return entry.parent == parent && fBytes.View(entry.leafReference, entry.leafSize) == leaf;
	});
}


uint32
EntryTable::FindInode(uint64 inode) const
{
	return fByInode.Find(InodeHash(inode),
		[&](uint32 slot) { return Slot(slot).facts.inode == inode; });
}


void
EntryTable::FindAllInode(uint64 inode, std::vector<uint32>& slots) const
{
	const std::vector<uint32>& cells = fByInode.Cells();
	for (size_t i = fByInode.Start(InodeHash(inode));; i = fByInode.Next(i)) {
		const uint32 cell = cells[i];
		if (cell == SlotSet::kEmpty)
			return;
		if (cell != SlotSet::kDeleted && Slot(cell - 1).facts.inode == inode)
			slots.push_back(cell - 1);
	}
}


void
EntryTable::GrowIfNeeded()
{
	// Both tables between half and 70 % full (markers included): short
	// probes at some 13 bytes per entry for the two.
	if ((fByName.Load() + 1) * 10 > fByName.Capacity() * 7
		|| (fByInode.Load() + 1) * 10 > fByInode.Capacity() * 7)
		Rehash(std::max<size_t>(64, (fCount + 1) * 2));
}


void
EntryTable::Rehash(size_t capacity)
{
	fByName.Clear(capacity);
	fByInode.Clear(capacity);
	// In runs whose cells are asked for before any is written: the inserts
	// land all over the new cells, and a run waits for memory once, not
	// once for each entry (a million entries are placed three times over
	// while a first walk grows the table).
	constexpr uint32 kRun = 32;
	struct Placed {
		uint32 slot;
		uint64 nameHash;
		uint64 inodeHash;
	};
	Placed run[kRun];
	for (uint32 first = 0; first < fSlotLimit; first += kRun) {
		const uint32 end = std::min(fSlotLimit, first + kRun);
		uint32 count = 0;
		for (uint32 slot = first; slot < end; slot++) {
			const Entry& entry = Slot(slot);
			if (entry.serial == 0)
				continue;
			Placed& placed = run[count++];
			placed.slot = slot;
			placed.nameHash = slot != kRoot ? NameHash(entry.parent, Leaf(slot)) : 0;
			placed.inodeHash = InodeHash(entry.facts.inode);
			if (slot != kRoot)
				fByName.Prefetch(placed.nameHash);
			fByInode.Prefetch(placed.inodeHash);
		}
		for (uint32 i = 0; i < count; i++) {
			if (run[i].slot != kRoot)
				fByName.Insert(run[i].nameHash, run[i].slot);
			fByInode.Insert(run[i].inodeHash, run[i].slot);
		}
	}
}


void
EntryTable::Link(uint32 slot, uint32 parent)
{
	Entry& entry = Slot(slot);
	Entry& folder = Slot(parent);
	entry.parent = parent;
	entry.previousSibling = kNone;
	entry.nextSibling = folder.firstChild;
	if (folder.firstChild != kNone)
		Slot(folder.firstChild).previousSibling = slot;
	folder.firstChild = slot;
}


void
EntryTable::Unlink(uint32 slot)
{
	Entry& entry = Slot(slot);
	if (entry.previousSibling != kNone)
		Slot(entry.previousSibling).nextSibling = entry.nextSibling;
	else
		Slot(entry.parent).firstChild = entry.nextSibling;
	if (entry.nextSibling != kNone)
		Slot(entry.nextSibling).previousSibling = entry.previousSibling;
	entry.previousSibling = entry.nextSibling = kNone;
}


uint32
EntryTable::Insert(uint32 parent, std::string_view leaf, EntryRecord&& record)
{
	GrowIfNeeded();
	const uint32 slot = NewSlot();
	Entry& entry = Slot(slot);
	entry.serial = ++fLastSerial;
	entry.facts = record.facts;
	SetLeaf(entry, leaf);
	SetAttributes(entry, record.attributes);
	fAttributes.Changed(slot, {}, record.attributes);
	entry.firstChild = kNone;
	Link(slot, parent);
	fByName.Insert(NameHash(parent, leaf), slot);
	fByInode.Insert(InodeHash(entry.facts.inode), slot);
	fCount++;
	CompactAttributesIfNeeded();
	CompactBytesIfNeeded();
	return slot;
}


void
EntryTable::PrepareInsert(uint32 parent, std::string_view leaf, uint64 inode) const
{
	fByName.Prefetch(NameHash(parent, leaf));
	fByInode.Prefetch(InodeHash(inode));
}


void
EntryTable::Update(uint32 slot, EntryRecord&& record)
{
	UpdateFacts(slot, record.facts);
	fAttributes.Changed(slot, Attributes(slot), record.attributes);
	SetAttributes(Slot(slot), record.attributes);
	CompactAttributesIfNeeded();
	CompactBytesIfNeeded();
}


void
EntryTable::CompactAttributesIfNeeded()
{
	// Only once the entries say what they carry now.
	if (fAttributes.NeedsCompacting()) {
		fAttributes.Compact([this](uint32 listed, uint32 name) {
			type_code type;
			std::string_view data;
			return IsUsed(listed)
				&& PackedAttributes::Find(Attributes(listed), name, &type, &data);
		});
	}
}


void
EntryTable::UpdateFacts(uint32 slot, const EntryFacts& facts)
{
	Entry& entry = Slot(slot);
	if (entry.facts.inode != facts.inode) {
		fByInode.Erase(InodeHash(entry.facts.inode), slot);
		GrowIfNeeded();
		fByInode.Insert(InodeHash(facts.inode), slot);
	}
	entry.facts = facts;
}


void
EntryTable::Relink(uint32 slot, uint32 parent, std::string_view leaf)
{
	Entry& entry = Slot(slot);
	fByName.Erase(NameHash(entry.parent, Leaf(slot)), slot);
	Unlink(slot);
	// The old leaf's bytes stay until the compaction below, so leaf may
	// be a view of it.
	SetLeaf(entry, leaf);
	Link(slot, parent);
	GrowIfNeeded();
	fByName.Insert(NameHash(parent, leaf), slot);
	CompactBytesIfNeeded();
}


void
EntryTable::Erase(uint32 slot)
{
	Entry& entry = Slot(slot);
	fByName.Erase(NameHash(entry.parent, Leaf(slot)), slot);
	fByInode.Erase(InodeHash(entry.facts.inode), slot);
	Unlink(slot);
	fAttributes.Changed(slot, Attributes(slot), {});
	fBytes.Release(entry.leafSize);
	fBytes.Release(entry.attributesSize);
	entry = Entry();
	fFree.push_back(slot);
	fCount--;
	CompactAttributesIfNeeded();
	CompactBytesIfNeeded();
}


size_t
EntryTable::MemoryBytes() const
{
	return fBlocks.capacity() * sizeof(fBlocks[0]) + fBlocks.size() * (sizeof(Entry) << kBlockShift)
		+ fFree.capacity() * sizeof(uint32)
		+ (fByName.Capacity() + fByInode.Capacity()) * sizeof(uint32)
		+ fBytes.MemoryBytes() + fAttributes.MemoryBytes();
}

}	// namespace platform
