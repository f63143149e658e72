// EntryTable: the entries of one volume, compactly: one slot per entry with
// its stat facts, leaf and packed attributes, linked to its folder and its
// siblings, found by (folder, leaf) and by inode through two open-addressing
// tables of slot numbers. Slot 0 is the volume's root folder.
//
// Not thread-safe: the index service guards it with its lock.
#pragma once

#include "AttributeLists.h"
#include "EntryRecord.h"

#include <SupportDefs.h>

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
		// is reused as soon as it is free. Kept across renames and moves.
		uint64 serial = 0;
		uint32 parent = kNone;
		uint32 firstChild = kNone;
		uint32 nextSibling = kNone;
		uint32 previousSibling = kNone;
		bool used = false;
		std::string leaf;
		std::string attributes;	// packed, see EntryRecord.h
	};

	explicit EntryTable(const EntryRecord& root);

	const Entry& At(uint32 slot) const { return fEntries[slot]; }
	bool IsUsed(uint32 slot) const { return slot < fEntries.size() && fEntries[slot].used; }
	// Entries in use, the root included.
	size_t Count() const { return fCount; }
	uint32 SlotLimit() const { return uint32(fEntries.size()); }

	uint32 FindChild(uint32 parent, std::string_view leaf) const;
	// Some entry with that inode (the root included), or kNone.
	uint32 FindInode(uint64 inode) const;
	// Every entry with that inode (hard links), in no particular order.
	void FindAllInode(uint64 inode, std::vector<uint32>& slots) const;

	// The leaf must be free in the folder.
	uint32 Insert(uint32 parent, std::string_view leaf, EntryRecord&& record);
	void Update(uint32 slot, EntryRecord&& record);
	void UpdateFacts(uint32 slot, const EntryFacts& facts);
	// The new place must be free and must not lie below the entry itself.
	void Relink(uint32 slot, uint32 parent, std::string_view leaf);
	// The entry must have no children.
	void Erase(uint32 slot);

	// The entries that carry each attribute name (lists that may hold
	// slots that no longer do).
	const AttributeLists& Attributes() const { return fAttributes; }

	// Approximate heap bytes, for the memory benchmark.
	size_t MemoryBytes() const;

private:
	class SlotSet {
	public:
		void Clear(size_t capacity);
		size_t Capacity() const { return fCells.size(); }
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

	void CompactAttributesIfNeeded();

	std::vector<Entry> fEntries;
	AttributeLists fAttributes;
	std::vector<uint32> fFree;
	size_t fCount = 0;
	uint64 fLastSerial = 0;
	SlotSet fByName;
	SlotSet fByInode;
};

}	// namespace platform
