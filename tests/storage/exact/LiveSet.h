// A live query's result set as a client keeps it: the entries its fetch
// listed, then every B_QUERY_UPDATE applied the moment it arrives. Entries
// are keyed by entry_ref, so each hard link of a node is an entry of its own.
// An update that does not fit what the set holds (a removal of an entry it
// does not hold, a creation of one it does) is kept as an error, since a
// client would be misled by it.
#pragma once

#include "EntrySets.h"

#include <Looper.h>
#include <Query.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace exacttest {

class LiveSetKeeper : public BLooper {
public:
	LiveSetKeeper();

	void MessageReceived(BMessage* message) override;

	// Before the first update is dispatched: the looper is locked by the
	// caller while the query fetches and seeds, so nothing comes in between.
	void Seed(EntryMap entries);

	EntryMap Entries();
	std::vector<std::string> Errors();
	uint64 Updates();

private:
	void Apply(const BMessage& message);
	void Fail(std::string error);

	std::mutex fLock;
	EntryMap fEntries;
	std::vector<std::string> fErrors;
	std::map<uint64, std::vector<std::string>> fHistory;	// node -> its last updates
	uint64 fUpdates = 0;
};


// One live query on the boot volume with its keeper; the query is deleted
// before the keeper quits, so no update is ever sent to a looper gone.
class LiveSet {
public:
	explicit LiveSet(const OraclePredicate& predicate);
	~LiveSet();
	LiveSet(const LiveSet&) = delete;
	LiveSet& operator=(const LiveSet&) = delete;

	const OraclePredicate& Predicate() const { return fPredicate; }
	// The fetch's status; anything but B_OK leaves the set empty and dead.
	status_t Status() const { return fStatus; }
	EntryMap Entries() { return fKeeper->Entries(); }
	std::vector<std::string> Errors() { return fKeeper->Errors(); }
	uint64 Updates() { return fKeeper->Updates(); }

private:
	OraclePredicate fPredicate;
	LiveSetKeeper* fKeeper;
	std::unique_ptr<BQuery> fQuery;
	status_t fStatus = B_NO_INIT;
};


// "" when the set's updates applied cleanly and both the live set and a
// fresh fetch hold what the host does (`reference`, read after the changes);
// else what differs.
std::string Inexactness(LiveSet& set, const std::vector<ReferenceEntry>& reference,
	const EntryNames& names);


using LiveSets = std::vector<std::unique_ptr<LiveSet>>;

// Reads the host under `root` and checks every set again until all are
// exact or `deadline` has passed; an update that did not apply ends it at
// once, since nothing later undoes it. `waited` gets the time taken and
// `difference` what still differed.
bool WaitUntilExact(const std::string& root, LiveSets& sets, std::chrono::milliseconds deadline,
	std::chrono::duration<double>* waited, std::string* difference);

}	// namespace exacttest
