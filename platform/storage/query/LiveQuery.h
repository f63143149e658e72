// LiveQuery: the state of one live query that the index service keeps
// current: its predicate, its target and the entries that match now.
#pragma once

#include "Predicate.h"
#include "SlotTable.h"

#include <Messenger.h>

#include <string>
#include <vector>

namespace platform {

struct LiveQuery {
	// A matching entry as last told to the target: each link of a node is
	// an entry of its own.
	struct Member {
		uint64 serial = 0;	// of the index entry, see EntryTable
		uint64 node = 0;
		uint64 folder = 0;
		std::string leaf;
	};

	dev_t device = -1;
	Predicate predicate;
	BMessenger target;
	// By the entry's slot in its volume's index.
	SlotTable<Member> members;
	// When a relative date in the predicate next changes (seconds).
	int64 nextChange = INT64_MAX;
	// What the predicate reads, to pass over the changes that cannot
	// concern it: the interned names of its attributes, sorted, and
	// whether it reads the name or a stat fact.
	std::vector<uint32> attributeNames;
	bool readsFacts = false;
};

}	// namespace platform
