// BQuery: runs a predicate over the entries of one volume. Fetch collects
// the matches for GetNextRef/GetNextEntry; with a target the query is live
// and sends B_QUERY_UPDATE messages while it exists:
//   "opcode" B_ENTRY_CREATED: "device" (int32), "directory" (int64),
//                             "name" (string), "node" (int64)
//   "opcode" B_ENTRY_REMOVED: "device" (int32), "directory" (int64),
//                             "node" (int64)
// An update is sent only when an entry starts or stops matching. A matching
// entry that is moved or renamed and still matches sends nothing: its node
// stays the same, and whoever follows it by name watches the node
// (B_ENTRY_MOVED carries the new folder and name). Once the destructor has
// returned, no message of the query is sent.
#pragma once

#include <EntryRef.h>
#include <Messenger.h>
#include <NodeMonitor.h>
#include <String.h>
#include <SupportDefs.h>

#include <cstddef>
#include <memory>

class BEntry;
class BVolume;

namespace platform {
struct QueryState;
}

class BQuery {
public:
	BQuery();
	virtual ~BQuery();

	BQuery(const BQuery&) = delete;
	BQuery& operator=(const BQuery&) = delete;

	// Stops a live query and forgets volume, predicate and target.
	status_t Clear();

	status_t SetVolume(const BVolume* volume);
	// B_BAD_VALUE when the text does not parse (PredicateError says why).
	status_t SetPredicate(const char* expression);
	status_t GetPredicate(char* buffer, size_t length);
	status_t GetPredicate(BString* predicate);
	// Bytes of the predicate with its NUL, 0 without one.
	size_t PredicateLength();
	status_t SetTarget(BMessenger messenger);
	// Before Fetch: each match is watched, as by watch_node(node, flags,
	// target), from the moment it is fetched, so that nothing done to it
	// between its fetch and its watch goes untold. B_NOT_ALLOWED once
	// fetched, B_BAD_VALUE for an invalid target.
	status_t WatchMatches(uint32 flags, const BMessenger& target);
	bool IsLive() const;
	dev_t TargetDevice() const;

	// B_NO_INIT without a volume or a predicate (an empty predicate counts
	// as none), B_BAD_VALUE for one that does not parse, B_NOT_ALLOWED when
	// already fetched.
	status_t Fetch();

	// One match per call; B_ENTRY_NOT_FOUND after the last.
	status_t GetNextRef(entry_ref* ref);
	// The same, with the entry's own node (a link's, not its target's) as the
	// index saw it when the query was fetched: what B_ENTRY_REMOVED names.
	status_t GetNextRef(entry_ref* ref, node_ref* node);
	status_t GetNextEntry(BEntry* entry, bool traverse = false);
	status_t Rewind();
	int32 CountEntries();

	// "position N: reason" for the last predicate that did not parse, or "".
	const char* PredicateError() const;

private:
	std::unique_ptr<platform::QueryState> fState;
};
