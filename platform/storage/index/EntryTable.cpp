#include "EntryTable.h"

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


template<typename Equal>
uint32
EntryTable::SlotSet::Find(uint64 hash, Equal equal) const
{
	const size_t mask = fCells.size() - 1;
	for (size_t i = hash & mask;; i = (i + 1) & mask) {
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
	const size_t mask = fCells.size() - 1;
	for (size_t i = hash & mask;; i = (i + 1) & mask) {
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
	const size_t mask = fCells.size() - 1;
	for (size_t i = hash & mask;; i = (i + 1) & mask) {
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
	Entry entry;
	entry.facts = root.facts;
	entry.attributes = root.attributes;
	entry.used = true;
	fEntries.push_back(std::move(entry));
	fCount = 1;
	fByInode.Insert(InodeHash(root.facts.inode), kRoot);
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
		const Entry& entry = fEntries[slot];
		return entry.parent == parent && entry.leaf == leaf;
	});
}


uint32
EntryTable::FindInode(uint64 inode) const
{
	return fByInode.Find(InodeHash(inode),
		[&](uint32 slot) { return fEntries[slot].facts.inode == inode; });
}


void
EntryTable::FindAllInode(uint64 inode, std::vector<uint32>& slots) const
{
	const std::vector<uint32>& cells = fByInode.Cells();
	const size_t mask = cells.size() - 1;
	for (size_t i = InodeHash(inode) & mask;; i = (i + 1) & mask) {
		const uint32 cell = cells[i];
		if (cell == SlotSet::kEmpty)
			return;
		if (cell != SlotSet::kDeleted && fEntries[cell - 1].facts.inode == inode)
			slots.push_back(cell - 1);
	}
}


void
EntryTable::GrowIfNeeded()
{
	// Keep both tables at most half full (markers included).
	if ((fByName.Load() + 1) * 2 > fByName.Capacity()
		|| (fByInode.Load() + 1) * 2 > fByInode.Capacity()) {
		size_t capacity = 64;
		while (capacity < (fCount + 1) * 4)
			capacity *= 2;
		Rehash(capacity);
	}
}


void
EntryTable::Rehash(size_t capacity)
{
	fByName.Clear(capacity);
	fByInode.Clear(capacity);
	for (uint32 slot = 0; slot < fEntries.size(); slot++) {
		const Entry& entry = fEntries[slot];
		if (!entry.used)
			continue;
		if (slot != kRoot)
			fByName.Insert(NameHash(entry.parent, entry.leaf), slot);
		fByInode.Insert(InodeHash(entry.facts.inode), slot);
	}
}


void
EntryTable::Link(uint32 slot, uint32 parent)
{
	Entry& entry = fEntries[slot];
	Entry& folder = fEntries[parent];
	entry.parent = parent;
	entry.previousSibling = kNone;
	entry.nextSibling = folder.firstChild;
	if (folder.firstChild != kNone)
		fEntries[folder.firstChild].previousSibling = slot;
	folder.firstChild = slot;
}


void
EntryTable::Unlink(uint32 slot)
{
	Entry& entry = fEntries[slot];
	if (entry.previousSibling != kNone)
		fEntries[entry.previousSibling].nextSibling = entry.nextSibling;
	else
		fEntries[entry.parent].firstChild = entry.nextSibling;
	if (entry.nextSibling != kNone)
		fEntries[entry.nextSibling].previousSibling = entry.previousSibling;
	entry.previousSibling = entry.nextSibling = kNone;
}


uint32
EntryTable::Insert(uint32 parent, std::string_view leaf, EntryRecord&& record)
{
	GrowIfNeeded();
	uint32 slot;
	if (!fFree.empty()) {
		slot = fFree.back();
		fFree.pop_back();
	} else {
		slot = uint32(fEntries.size());
		fEntries.emplace_back();
	}
	Entry& entry = fEntries[slot];
	entry.used = true;
	entry.serial = ++fLastSerial;
	entry.facts = record.facts;
	entry.leaf.assign(leaf);
	entry.leaf.shrink_to_fit();
	entry.attributes = std::move(record.attributes);
	entry.attributes.shrink_to_fit();
	fAttributes.Changed(slot, {}, entry.attributes);
	entry.firstChild = kNone;
	Link(slot, parent);
	fByName.Insert(NameHash(parent, leaf), slot);
	fByInode.Insert(InodeHash(entry.facts.inode), slot);
	fCount++;
	CompactAttributesIfNeeded();
	return slot;
}


void
EntryTable::Update(uint32 slot, EntryRecord&& record)
{
	Entry& entry = fEntries[slot];
	UpdateFacts(slot, record.facts);
	fAttributes.Changed(slot, entry.attributes, record.attributes);
	entry.attributes = std::move(record.attributes);
	entry.attributes.shrink_to_fit();
	CompactAttributesIfNeeded();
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
				&& PackedAttributes::Find(fEntries[listed].attributes, name, &type, &data);
		});
	}
}


void
EntryTable::UpdateFacts(uint32 slot, const EntryFacts& facts)
{
	Entry& entry = fEntries[slot];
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
	Entry& entry = fEntries[slot];
	fByName.Erase(NameHash(entry.parent, entry.leaf), slot);
	Unlink(slot);
	entry.leaf.assign(leaf);
	entry.leaf.shrink_to_fit();
	Link(slot, parent);
	GrowIfNeeded();
	fByName.Insert(NameHash(parent, entry.leaf), slot);
}


void
EntryTable::Erase(uint32 slot)
{
	Entry& entry = fEntries[slot];
	fByName.Erase(NameHash(entry.parent, entry.leaf), slot);
	fByInode.Erase(InodeHash(entry.facts.inode), slot);
	Unlink(slot);
	fAttributes.Changed(slot, entry.attributes, {});
	entry = Entry();
	fFree.push_back(slot);
	fCount--;
	CompactAttributesIfNeeded();
}


size_t
EntryTable::MemoryBytes() const
{
	size_t bytes = fEntries.capacity() * sizeof(Entry) + fFree.capacity() * sizeof(uint32)
		+ (fByName.Capacity() + fByInode.Capacity()) * sizeof(uint32)
		+ fAttributes.MemoryBytes();
	for (const Entry& entry : fEntries) {
		// Heap blocks of strings beyond their inline buffer, with the
		// allocator's header.
		if (entry.leaf.capacity() > 15)
			bytes += entry.leaf.capacity() + 1 + 16;
		if (entry.attributes.capacity() > 15)
			bytes += entry.attributes.capacity() + 1 + 16;
	}
	return bytes;
}

}	// namespace platform

