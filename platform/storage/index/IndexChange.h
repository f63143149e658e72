// IndexChange: one change the index saw, in the order it happened, for the
// node monitor and the live queries to turn into messages.
#pragma once

#include <SupportDefs.h>

#include <string>
#include <vector>

namespace platform {

struct IndexChange {
	enum class Kind : uint8 { kCreated, kRemoved, kMoved, kChanged };

	Kind kind = Kind::kChanged;
	// The entry: its slot and serial (see EntryTable); a removed entry's
	// slot may already hold another one.
	uint32 slot = 0;
	uint64 serial = 0;
	uint64 node = 0;
	uint64 fromFolder = 0;		// folder inode before: removed, moved
	uint64 toFolder = 0;		// folder inode after: created, moved
	std::string name;			// leaf after: created, moved; before: removed
	std::string fromName;		// leaf before: moved
	bool statChanged = false;	// changed (a move may carry one too)
	std::vector<uint32> attributes;	// interned names of changed attributes
	// A change of a node told once per link: node monitoring, which watches
	// nodes, hears of it through the link the host reported.
	bool otherLink = false;
};

using IndexChanges = std::vector<IndexChange>;

}	// namespace platform
