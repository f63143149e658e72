// LiveQueries: the live queries of the process, and the updates they send
// their targets when the index changes: a B_QUERY_UPDATE "created" when an
// entry starts to match, "removed" when it stops.
//
// A match that moves or is renamed is told by the node monitor to a target
// that watches its node; to one that does not (yet: a target starts watching
// a match when it hears of it, after the index may have moved on), it is
// told as removed under the name the target knows and created under the
// new one, so that no target holds a name that no longer leads anywhere.
//
// Not thread-safe: the index service calls it under its lock; messages are
// sent with the lock held (sending only appends to the target's queue), so a
// query removed under the lock sends nothing afterwards.
#pragma once

#include "LiveQuery.h"

#include "index/IndexChange.h"

#include <EntryRef.h>

#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

class VolumeIndex;

class LiveQueries {
public:
	// The index of a volume, or null.
	using Volumes = std::function<const VolumeIndex*(dev_t device)>;
	// Whether target hears of node's moves from the node monitor.
	using HearsMoves = std::function<bool(const node_ref& node, const BMessenger& target)>;

	// The query's members must be its matches in the index now.
	void Add(LiveQuery* query, int64 now);
	void Remove(LiveQuery* query);

	// Whether the entry at slot (never the root) matches.
	static bool Matches(const VolumeIndex& index, uint32 slot, const Predicate& predicate);
	// Lists the matches of the index; with members, makes them the query's.
	static void Match(const VolumeIndex& index, const Predicate& predicate,
		const std::function<void(uint32 slot)>& found);

	// The removal of a match, told where it comes among the batch's node
	// monitor messages: one entry's removal and another's move onto its
	// name reach a target in the order they were made.
	void Removed(dev_t device, const IndexChange& removal, const HearsMoves& hearsMoves);
	// The other updates of one batch of a volume's changes, the index as it
	// is after the batch, the node monitor's messages of the batch sent.
	void Publish(const VolumeIndex& index, const IndexChanges& changes,
		const HearsMoves& hearsMoves);

	// When a relative date in some query next changes (seconds), and the
	// re-evaluation of the queries whose dates have changed by now.
	int64 NextDateChange() const;
	void CheckDates(int64 now, const Volumes& volumes);

private:
	// What the changes of one entry in a batch touched: the first of them,
	// whether all were changes in place, and what they changed.
	struct Touched {
		const IndexChange* change;
		bool inPlace;
		bool statChanged;
		std::vector<uint32> attributes;
	};
	// Whether they may make the entry start or stop matching, or change
	// what the query was told of it.
	static bool Concerns(const LiveQuery& query, const Touched& entry);
	// Creations of a batch, sent after all its removals: a name a target
	// holds may be taken in the batch by another entry, which the target
	// must hear of only once the one it holds is gone.
	// Each is a member's slot.
	using Creations = std::vector<std::pair<LiveQuery*, uint32>>;
	static void Evaluate(const VolumeIndex& index, LiveQuery& query, const IndexChange& change,
		const HearsMoves& hearsMoves, Creations& creations);
	static void EvaluateAll(const VolumeIndex& index, LiveQuery& query);
	// B_ENTRY_CREATED or B_ENTRY_REMOVED of the member.
	static void Send(LiveQuery& query, int32 opcode, const LiveQuery::Member& member);
	// B_ENTRY_REMOVED of a member gone from the query, under the name its
	// target knows: the one it was told, or where the node monitor tells
	// the target of the node's moves, the entry's last name, in folder.
	static void SendRemoval(LiveQuery& query, LiveQuery::Member gone, uint64 node,
		uint64 folder, std::string_view leaf, const HearsMoves& hearsMoves);

	std::vector<LiveQuery*> fQueries;
};

}	// namespace platform
