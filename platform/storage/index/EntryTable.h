// EntryTable: the entries of one volume, compactly: one slot per entry with
// its stat facts, linked to its folder and its siblings, its leaf and packed
// attributes in an arena, found by (folder, leaf) and by inode through two
// open-addressing tables of slot numbers. Slot 0 is the volume's root folder.
//
// Entries live in blocks that never move, so a reference to one stays good
// while others are added. A leaf or attributes view lasts only until the
// next change to the table: a change may move every piece to a new arena.
//
// Not thread-safe: the index service guards it with its lock.
#pragma once

#include "AttributeLists.h"
#include "ByteArena.h"
#include "EntryRecord.h"

#include <SupportDefs.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class EntryTable {
public:
	static constexpr uint32 kNone = UINT32_MAX;
	static constexpr uint32 kRoot = 0;

	struct Entry {
		EntryFacts facts;
		// Tells this entry from an earlier one that had its slot: a slot
		// is reused as soon as it is free. Kept across renames and moves;
		// 0 for a free slot.
		uint64 serial = 0;
		uint32 parent = kNone;
		uint32 firstChild = kNone;
		uint32 nextSibling = kNone;
		uint32 previousSibling = kNone;
		// In the table's arena: see Leaf and Attributes.
		uint32 leafReference = ByteArena::kEmpty;
		uint32 attributesReference = ByteArena::kEmpty;
		uint32 attributesSize = 0;
		uint16 leafSize = 0;
	};

	explicit EntryTable(const EntryRecord& root);

	const Entry& At(uint32 slot) const { return Slot(slot); }
	bool IsUsed(uint32 slot) const { return slot < fSlotLimit && Slot(slot).serial != 0; }
	// The root's leaf is empty.
	std::string_view Leaf(uint32 slot) const
	{
		const Entry& entry = Slot(slot);
		return fBytes.View(entry.leafReference, entry.leafSize);
	}
	// Packed, see EntryRecord.h.
	std::string_view Attributes(uint32 slot) const
	{
		const Entry& entry = Slot(slot);
		return fBytes.View(entry.attributesReference, entry.attributesSize);
	}
	// Entries in use, the root included.
	size_t Count() const { return fCount; }
	uint32 SlotLimit() const { return fSlotLimit; }

	uint32 FindChild(uint32 parent, std::string_view leaf) const;
	// Some entry with that inode (the root included), or kNone.
	uint32 FindInode(uint64 inode) const;
	// Every entry with that inode (hard links), in no particular order.
	void FindAllInode(uint64 inode, std::vector<uint32>& slots) const;

	// The leaf must be free in the folder.
	uint32 Insert(uint32 parent, std::string_view leaf, EntryRecord&& record);
	// Asks the processor for the cells an Insert of such an entry will
	// probe first, so that a run of inserts waits for memory once, not once
	// each.
	void PrepareInsert(uint32 parent, std::string_view leaf, uint64 inode) const;
	void Update(uint32 slot, EntryRecord&& record);
	void UpdateFacts(uint32 slot, const EntryFacts& facts);
	// The new place must be free and must not lie below the entry itself.
	void Relink(uint32 slot, uint32 parent, std::string_view leaf);
	// The entry must have no children.
	void Erase(uint32 slot);

	// The entries that carry each attribute name (lists that may hold
	// slots that no longer do).
	const AttributeLists& AttributeCarriers() const { return fAttributes; }

	// Approximate heap bytes, for the memory benchmark.
	size_t MemoryBytes() const;

private:
	class SlotSet {
	public:
		void Clear(size_t capacity);
		size_t Capacity() const { return fCells.size(); }
		// Where a probe for hash starts, and the cell after i.
		size_t Start(uint64 hash) const;
		size_t Next(size_t i) const { return i + 1 == fCells.size() ? 0 : i + 1; }
		// Asks the processor for the cell a probe for hash starts at.
		void Prefetch(uint64 hash) const { __builtin_prefetch(&fCells[Start(hash)], 1); }
		size_t Load() const { return fUsed; }
		template<typename Equal>
		uint32 Find(uint64 hash, Equal equal) const;
		void Insert(uint64 hash, uint32 slot);
		void Erase(uint64 hash, uint32 slot);
		const std::vector<uint32>& Cells() const { return fCells; }

		static constexpr uint32 kEmpty = 0;
		static constexpr uint32 kDeleted = UINT32_MAX;

	private:
		// Cells hold slot + 1, kEmpty or kDeleted.
		std::vector<uint32> fCells;
		size_t fUsed = 0;	// live cells and deleted markers
	};

	uint64 NameHash(uint32 parent, std::string_view leaf) const;
	uint64 InodeHash(uint64 inode) const;
	void Link(uint32 slot, uint32 parent);
	void Unlink(uint32 slot);
	void GrowIfNeeded();
	void Rehash(size_t capacity);

	// Blocks of 1 << kBlockShift entries: no slack beyond the last block,
	// and nothing copied as the table grows.
	static constexpr uint32 kBlockShift = 10;
	static constexpr uint32 kBlockMask = (1u << kBlockShift) - 1;
	const Entry& Slot(uint32 slot) const { return fBlocks[slot >> kBlockShift][slot & kBlockMask]; }
	Entry& Slot(uint32 slot) { return fBlocks[slot >> kBlockShift][slot & kBlockMask]; }
	uint32 NewSlot();

	void SetLeaf(Entry& entry, std::string_view leaf);
	void SetAttributes(Entry& entry, std::string_view attributes);
	void CompactBytesIfNeeded();
	void CompactAttributesIfNeeded();

	std::vector<std::unique_ptr<Entry[]>> fBlocks;
	uint32 fSlotLimit = 0;
	ByteArena fBytes;
	AttributeLists fAttributes;
	std::vector<uint32> fFree;
	size_t fCount = 0;
	uint64 fLastSerial = 0;
	SlotSet fByName;
	SlotSet fByInode;
};

}	// namespace platform
