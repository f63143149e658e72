// Queries that read only the entries carrying their attributes, against a
// plain scan of every entry, over random changes to an index's entries.

#include "index/AttributeNames.h"
#include "index/VolumeIndex.h"
#include "query/LiveQueries.h"
#include "query/QueryMatching.h"

#include <TypeConstants.h>

#include <gtest/gtest.h>

#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace {

using platform::EntryRecord;
using platform::EntryTable;
using platform::LiveQueries;
using platform::PackedAttributes;
using platform::Predicate;
using platform::VolumeIndex;

class NoWatcher : public platform::FolderWatcher {
public:
	int AddWatch(const std::string&, dev_t) override { return -1; }
	void RemoveWatch(int) override {}
};


std::vector<uint32>
Scanned(const VolumeIndex& index, const Predicate& predicate)
{
	std::vector<uint32> slots;
	const EntryTable& entries = index.Entries();
	for (uint32 slot = 1; slot < entries.SlotLimit(); slot++) {
		if (entries.IsUsed(slot) && LiveQueries::Matches(index, slot, predicate))
			slots.push_back(slot);
	}
	return slots;
}


std::vector<uint32>
Matched(const VolumeIndex& index, const Predicate& predicate)
{
	std::vector<uint32> slots;
	LiveQueries::Match(index, predicate, [&](uint32 slot) { slots.push_back(slot); });
	return slots;
}


TEST(AttributeLists, QueriesReadingTheListsFindWhatAScanFinds)
{
	const unsigned seed = unsigned(std::random_device()());
	SCOPED_TRACE("seed " + std::to_string(seed));
	std::mt19937 random(seed);
	NoWatcher watcher;
	VolumeIndex index(1, "/nowhere", watcher);
	EntryTable& entries = index.Entries();

	const char* names[] = {"Test:a", "Test:b", "Test:c", "Test:rare"};
	platform::AttributeNames& interned = platform::AttributeNames::Default();
	const auto record = [&](uint64 inode) {
		EntryRecord made;
		made.facts.inode = inode;
		made.facts.mode = 0100644;
		made.facts.size = int64(random() % 100);
		std::string packed;
		for (const char* name : names) {
			// The rare one on few entries, so its queries read its list.
			const bool rare = std::string(name) == "Test:rare";
			if (random() % (rare ? 20 : 2) == 0) {
				const std::string value = std::to_string(random() % 3);
				PackedAttributes::Append(packed, interned.Intern(name + 0), B_STRING_TYPE, value);
			}
		}
		made.attributes = PackedAttributes::Sorted(packed);
		return made;
	};

	const char* predicates[] = {"Test:rare==\"1\"", "Test:a==\"0\" && Test:rare!=\"2\"",
		"Test:rare==\"0\" || Test:rare==\"2\"", "Test:rare==\"1\" || name==\"e1*\"",
		"Test:b==\"1\" && (Test:rare==\"0\" || Test:c==\"2\")", "size<50 && Test:rare==\"2\"",
		"Test:a==\"1\""};
	std::vector<Predicate> parsed(std::size(predicates));
	for (size_t i = 0; i < parsed.size(); i++) {
		ASSERT_EQ(parsed[i].Parse(predicates[i]), B_OK) << predicates[i];
		parsed[i].ResolveAttributes([&](std::string_view name) { return interned.Intern(name); });
	}

	std::vector<uint32> live;
	uint64 inode = 100;
	for (int step = 0; step < 60000; step++) {
		const unsigned kind = random() % 10;
		if (kind < 5 || live.empty()) {
			live.push_back(entries.Insert(EntryTable::kRoot, "e" + std::to_string(inode),
				record(inode)));
			inode++;
		} else if (kind < 8) {
			const uint32 slot = live[random() % live.size()];
			entries.Update(slot, record(entries.At(slot).facts.inode));
		} else {
			const size_t which = random() % live.size();
			entries.Erase(live[which]);
			live[which] = live.back();
			live.pop_back();
		}
		if (step % 997 == 0) {
			// One at a time, and all at once spread over threads.
			std::vector<const Predicate*> all;
			for (const Predicate& predicate : parsed)
				all.push_back(&predicate);
			std::vector<std::vector<uint32>> together(parsed.size());
			std::vector<int> calls(parsed.size(), 0);
			std::mutex lock;
			platform::MatchEach(index, all, [&](size_t i, std::vector<uint32>& matches) {
				std::lock_guard locked(lock);
				calls[i]++;
				together[i] = matches;
			});
			for (size_t i = 0; i < parsed.size(); i++) {
				const std::vector<uint32> scanned = Scanned(index, parsed[i]);
				ASSERT_EQ(Matched(index, parsed[i]), scanned) << predicates[i] << " at step " << step;
				ASSERT_EQ(calls[i], 1) << predicates[i];
				ASSERT_EQ(together[i], scanned) << predicates[i] << " at step " << step;
			}
		}
	}
	// Slots that no longer carry a name are dropped in time: a list stays
	// within a bound of what it lists.
	for (const char* name : names) {
		const uint32 id = interned.Intern(name);
		size_t carrying = 0;
		for (const uint32 slot : live) {
			type_code type;
			std::string_view data;
			carrying += PackedAttributes::Find(entries.Attributes(slot), id, &type, &data);
		}
		EXPECT_LE(entries.AttributeCarriers().Size(id), 3 * carrying + 2048) << name;
	}
}

}	// namespace
