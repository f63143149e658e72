// QueryMatching: how the matches of a predicate are found in a volume's
// index, and the search of many predicates at once spread over the index's
// threads, as when every saved query of a browser is fetched at start-up.
//
// A predicate every match of which carries one of a few attribute names is
// matched through those names' lists; any other, or one whose lists hold
// most entries, by reading every entry. Reading only: the index must not
// change meanwhile.
#pragma once

#include "Predicate.h"

#include <functional>
#include <span>
#include <vector>

namespace platform {

class VolumeIndex;

struct MatchPlan {
	bool everyEntry = true;
	// The lists to read when not every entry.
	std::vector<uint32> names;
	// How many entries the search reads (at most).
	size_t cost = 0;
};

MatchPlan PlanMatch(const VolumeIndex& index, const Predicate& predicate);

// Appends the matches, in slot order: among the slots first to end - 1 when
// the plan reads every entry, from its lists (the range aside) otherwise.
void MatchSlots(const VolumeIndex& index, const Predicate& predicate, const MatchPlan& plan,
	uint32 first, uint32 end, std::vector<uint32>& matches);

// The matches of each predicate, in slot order, looked for on up to
// IndexThreads() threads (a reading of every entry split among them, a
// predicate's lists read by one): done(i, matches) is called once for each,
// on whichever thread completed it, and returns before this does.
void MatchEach(const VolumeIndex& index, std::span<const Predicate* const> predicates,
	const std::function<void(size_t i, std::vector<uint32>& matches)>& done);

}	// namespace platform
