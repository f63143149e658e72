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
	uint64 node = 0;
	uint64 fromFolder = 0;		// folder inode before: removed, moved
	uint64 toFolder = 0;		// folder inode after: created, moved
	std::string name;			// leaf after: created, moved
	bool statChanged = false;	// changed (a move may carry one too)
	std::vector<uint32> attributes;	// interned names of changed attributes
};

using IndexChanges = std::vector<IndexChange>;

}	// namespace platform
