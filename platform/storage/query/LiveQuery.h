// LiveQuery: the state of one live query that the index service keeps
// current: its predicate, its target and the nodes that match now, with the
// folder each was last seen in (the "directory" of a removal).
#pragma once

#include "Predicate.h"

#include <Messenger.h>

#include <unordered_map>

namespace platform {

struct LiveQuery {
	dev_t device = -1;
	Predicate predicate;
	BMessenger target;
	std::unordered_map<uint64, uint64> members;
	// When a relative date in the predicate next changes (seconds).
	int64 nextChange = INT64_MAX;
};

}	// namespace platform
