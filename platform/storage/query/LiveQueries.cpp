#include "LiveQueries.h"

#include "QueryMatching.h"

#include "index/IndexedEntry.h"
#include "index/VolumeIndex.h"

#include <AppDefs.h>
#include <Message.h>
#include <NodeMonitor.h>
#include <SendOwned.h>

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace platform {

namespace {

// What an entry is called by: its folder, node and leaf.
std::string
KeyOf(uint64 folder, uint64 node, std::string_view leaf)
{
	std::string key(reinterpret_cast<const char*>(&folder), sizeof(folder));
	key.append(reinterpret_cast<const char*>(&node), sizeof(node));
	key.append(leaf);
	return key;
}


LiveQuery::Member
MemberAt(const VolumeIndex& index, uint32 slot)
{
	const EntryTable::Entry& entry = index.Entries().At(slot);
	return LiveQuery::Member{entry.serial, entry.facts.inode, index.FolderInode(slot),
		std::string(index.Entries().Leaf(slot))};
}

}	// namespace


void
LiveQueries::Add(LiveQuery* query, int64 now)
{
	query->nextChange = query->predicate.Bind(now);
	query->attributeNames.clear();
	query->readsFacts = false;
	for (const QueryTerm& term : query->predicate.Terms()) {
		if (term.subject == QueryTerm::Subject::kAttribute)
			query->attributeNames.push_back(term.attributeId);
		else
			query->readsFacts = true;
	}
	std::sort(query->attributeNames.begin(), query->attributeNames.end());
	fQueries.push_back(query);
}


void
LiveQueries::Remove(LiveQuery* query)
{
	std::erase(fQueries, query);
}


bool
LiveQueries::Matches(const VolumeIndex& index, uint32 slot, const Predicate& predicate)
{
	return predicate.Matches(IndexedEntry(index.Entries(), slot));
}


void
LiveQueries::Match(const VolumeIndex& index, const Predicate& predicate,
	const std::function<void(uint32 slot)>& found)
{
	std::vector<uint32> matches;
	MatchSlots(index, predicate, PlanMatch(index, predicate), 1, index.Entries().SlotLimit(),
		matches);
	for (const uint32 slot : matches)
		found(slot);
}


void
LiveQueries::Send(LiveQuery& query, int32 opcode, const LiveQuery::Member& member)
{
	auto message = std::make_unique<BMessage>(B_QUERY_UPDATE);
	message->AddInt32("opcode", opcode);
	message->AddInt32("device", int32(query.device));
	// A removal names the link too, for a node with several.
	message->AddInt64("directory", int64(member.folder));
	message->AddInt64("node", int64(member.node));
	message->AddString("name", member.leaf.c_str());
	// A target that is gone just misses the update; the query stays until
	// its owner deletes it.
	(void)SendOwned(query.target, std::move(message));
}


void
LiveQueries::SendRemoval(LiveQuery& query, LiveQuery::Member gone, uint64 node, uint64 folder,
	std::string_view leaf, const HearsMoves& hearsMoves)
{
	// Where it moved earlier in the batch, a target that watches the node
	// has been told its new name since.
	if ((gone.folder != folder || gone.leaf != leaf) && gone.node == node
		&& hearsMoves(node_ref(query.device, ino_t(node)), query.target)) {
		gone.folder = folder;
		gone.leaf = leaf;
	}
	Send(query, B_ENTRY_REMOVED, gone);
}


bool
LiveQueries::Concerns(const LiveQuery& query, const Touched& entry)
{
	// Only changes in place can pass by: the entry stays where it was,
	// under its name and serial, so what the query was told of it holds.
	if (!entry.inPlace || (entry.statChanged && query.readsFacts))
		return true;
	for (const uint32 name : entry.attributes) {
		if (std::binary_search(query.attributeNames.begin(), query.attributeNames.end(), name))
			return true;
	}
	return false;
}


void
LiveQueries::Evaluate(const VolumeIndex& index, LiveQuery& query, const IndexChange& change,
	const HearsMoves& hearsMoves, Creations& creations)
{
	LiveQuery::Member* member = query.members.Find(change.slot);
	const EntryTable& entries = index.Entries();
	// An entry gone later in the batch: its removal speaks for it.
	if (change.slot == EntryTable::kRoot || !entries.IsUsed(change.slot)
		|| entries.At(change.slot).serial != change.serial)
		return;
	if (member != nullptr && member->serial != change.serial) {
		const LiveQuery::Member gone = std::move(*member);
		query.members.Remove(change.slot);
		member = nullptr;
		Send(query, B_ENTRY_REMOVED, gone);
	}
	const bool matches = Matches(index, change.slot, query.predicate);
	if (matches && member == nullptr) {
		(void)query.members.Add(change.slot, MemberAt(index, change.slot));
		creations.emplace_back(&query, change.slot);
	} else if (matches) {
		// Moved or renamed in the batch; most changes leave it as it was.
		if (member->node == entries.At(change.slot).facts.inode
			&& member->folder == index.FolderInode(change.slot)
			&& member->leaf == entries.Leaf(change.slot))
			return;
		LiveQuery::Member now = MemberAt(index, change.slot);
		const bool heard = member->node == now.node
			&& hearsMoves(node_ref(query.device, ino_t(now.node)), query.target);
		const LiveQuery::Member told = std::exchange(*member, std::move(now));
		if (!heard) {
			Send(query, B_ENTRY_REMOVED, told);
			creations.emplace_back(&query, change.slot);
		}
	} else if (member != nullptr) {
		LiveQuery::Member gone = std::move(*member);
		query.members.Remove(change.slot);
		SendRemoval(query, std::move(gone), entries.At(change.slot).facts.inode,
			index.FolderInode(change.slot), entries.Leaf(change.slot), hearsMoves);
	}
}


void
LiveQueries::EvaluateAll(const VolumeIndex& index, LiveQuery& query)
{
	std::unordered_map<std::string, LiveQuery::Member> before;
	for (auto& [slot, member] : query.members)
		before.emplace(KeyOf(member.folder, member.node, member.leaf), std::move(member));
	query.members.Clear();

	std::vector<uint32> added;
	Match(index, query.predicate, [&](uint32 slot) {
		LiveQuery::Member member = MemberAt(index, slot);
		auto known = before.find(KeyOf(member.folder, member.node, member.leaf));
		if (known != before.end())
			before.erase(known);
		else
			added.push_back(slot);
		query.members.Add(slot, std::move(member));
	});
	for (const auto& [key, member] : before)
		Send(query, B_ENTRY_REMOVED, member);
	for (const uint32 slot : added)
		Send(query, B_ENTRY_CREATED, *query.members.Find(slot));
}


void
LiveQueries::Removed(dev_t device, const IndexChange& removal, const HearsMoves& hearsMoves)
{
	for (LiveQuery* query : fQueries) {
		LiveQuery::Member* member = query->device == device
			? query->members.Find(removal.slot) : nullptr;
		if (member == nullptr || member->serial != removal.serial)
			continue;
		LiveQuery::Member gone = std::move(*member);
		query->members.Remove(removal.slot);
		SendRemoval(*query, std::move(gone), removal.node, removal.fromFolder, removal.name,
			hearsMoves);
	}
}


void
LiveQueries::Publish(const VolumeIndex& index, const IndexChanges& changes,
	const HearsMoves& hearsMoves)
{
	// Each entry once (serials are never reused), against the index as it
	// is now, with what all its changes in the batch touched. Removals were
	// told as they came.
	std::vector<Touched> touched;
	std::unordered_map<uint64, size_t> bySerial;
	for (const IndexChange& change : changes) {
		if (change.kind == IndexChange::Kind::kRemoved)
			continue;
		auto [known, added] = bySerial.emplace(change.serial, touched.size());
		if (!added) {
			Touched& entry = touched[known->second];
			entry.inPlace = entry.inPlace && change.kind == IndexChange::Kind::kChanged;
			entry.statChanged = entry.statChanged || change.statChanged;
			entry.attributes.insert(entry.attributes.end(), change.attributes.begin(),
				change.attributes.end());
			continue;
		}
		touched.push_back(Touched{&change, change.kind == IndexChange::Kind::kChanged,
			change.statChanged, change.attributes});
	}
	// Change by change, so that one entry is read once for every query
	// (each query still hears its removals, then its creations, in the
	// order of the changes).
	Creations creations;
	for (const Touched& entry : touched) {
		for (LiveQuery* query : fQueries) {
			if (query->device == index.Device() && Concerns(*query, entry))
				Evaluate(index, *query, *entry.change, hearsMoves, creations);
		}
	}
	for (const auto& [query, slot] : creations)
		Send(*query, B_ENTRY_CREATED, *query->members.Find(slot));
}


int64
LiveQueries::NextDateChange() const
{
	int64 next = INT64_MAX;
	for (const LiveQuery* query : fQueries)
		next = std::min(next, query->nextChange);
	return next;
}


void
LiveQueries::CheckDates(int64 now, const Volumes& volumes)
{
	for (LiveQuery* query : fQueries) {
		if (query->nextChange > now)
			continue;
		query->nextChange = query->predicate.Bind(now);
		if (const VolumeIndex* index = volumes(query->device))
			EvaluateAll(*index, *query);
	}
}

}	// namespace platform
