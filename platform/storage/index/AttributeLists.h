// AttributeLists: for each attribute name, the entries that carry it, so that
// a query whose every term names an attribute reads only those entries, not
// the whole volume.
//
// A list may hold slots that no longer carry the name (the entry lost it or
// went, and the slot may be taken again), and a slot twice (it lost the name
// and got it back): they are dropped lazily, once they make up half of all
// lists, so whoever reads a list checks each slot itself (the predicate
// does) and skips a slot met before.
//
// Not thread-safe: part of an EntryTable.
#pragma once

#include <SupportDefs.h>

#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

class AttributeLists {
public:
	// The packed attributes of an entry at slot, before and after a change
	// (empty for none).
	void Changed(uint32 slot, std::string_view before, std::string_view after);

	// How many slots the list of name holds (an upper bound of its entries).
	size_t Size(uint32 name) const;
	// Calls visit for each slot in the list of name.
	void Visit(uint32 name, const std::function<void(uint32 slot)>& visit) const;

	// Drops the slots that no longer carry a name, with carries(slot, name)
	// saying whether one does; called by the table when lists have grown
	// stale.
	void Compact(const std::function<bool(uint32 slot, uint32 name)>& carries);
	bool NeedsCompacting() const { return fStale > 1024 && fStale > fLive; }

	size_t MemoryBytes() const;

private:
	struct List {
		std::vector<uint32> slots;
	};

	std::unordered_map<uint32, List> fLists;
	size_t fLive = 0;
	size_t fStale = 0;
};

}	// namespace platform
