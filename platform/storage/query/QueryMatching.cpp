#include "QueryMatching.h"

#include "LiveQueries.h"

#include "index/IndexThreads.h"
#include "index/VolumeIndex.h"

#include <algorithm>
#include <atomic>
#include <memory>

namespace platform {

namespace {

// A reading of every entry is split among the threads from this many slots
// on; below, one thread reads them sooner than several start.
constexpr uint32 kSplitFrom = 16384;


// Attribute names one of which every match of node carries, with how many
// entries carry them; false when a match may carry none (a term on the
// name, the size or a date), so every entry must be read.
bool
Cover(const Predicate& predicate, const PredicateNode& node, const AttributeLists& lists,
	std::vector<uint32>* names, size_t* cost)
{
	switch (node.kind) {
		case PredicateNode::Kind::kTerm: {
			const QueryTerm& term = predicate.Terms()[node.term];
			if (term.subject != QueryTerm::Subject::kAttribute)
				return false;
			names->assign(1, term.attributeId);
			*cost = lists.Size(term.attributeId);
			return true;
		}
		case PredicateNode::Kind::kOr: {
			// Every match matches some branch.
			names->clear();
			*cost = 0;
			std::vector<uint32> branch;
			size_t branchCost;
			for (const PredicateNode& child : node.children) {
				if (!Cover(predicate, child, lists, &branch, &branchCost))
					return false;
				names->insert(names->end(), branch.begin(), branch.end());
				*cost += branchCost;
			}
			return true;
		}
		case PredicateNode::Kind::kAnd: {
			// Every match matches each branch: the smallest will do.
			bool found = false;
			std::vector<uint32> branch;
			size_t branchCost;
			for (const PredicateNode& child : node.children) {
				if (Cover(predicate, child, lists, &branch, &branchCost)
					&& (!found || branchCost < *cost)) {
					found = true;
					*names = branch;
					*cost = branchCost;
				}
			}
			return found;
		}
	}
	return false;
}

}	// namespace


MatchPlan
PlanMatch(const VolumeIndex& index, const Predicate& predicate)
{
	const EntryTable& entries = index.Entries();
	MatchPlan plan;
	// Reading a few lists beats reading every entry unless they hold most.
	if (predicate.Root() != nullptr
		&& Cover(predicate, *predicate.Root(), entries.AttributeCarriers(), &plan.names,
			&plan.cost)
		&& plan.cost < entries.Count() / 2) {
		plan.everyEntry = false;
		return plan;
	}
	plan.names.clear();
	plan.cost = entries.SlotLimit();
	return plan;
}


void
MatchSlots(const VolumeIndex& index, const Predicate& predicate, const MatchPlan& plan,
	uint32 first, uint32 end, std::vector<uint32>& matches)
{
	const EntryTable& entries = index.Entries();
	if (plan.everyEntry) {
		for (uint32 slot = std::max<uint32>(first, 1); slot < end; slot++) {
			if (entries.IsUsed(slot) && LiveQueries::Matches(index, slot, predicate))
				matches.push_back(slot);
		}
		return;
	}
	// Each match once, in slot order as reading every entry gives them.
	const size_t start = matches.size();
	std::vector<bool> seen(entries.SlotLimit(), false);
	for (const uint32 name : plan.names) {
		entries.AttributeCarriers().Visit(name, [&](uint32 slot) {
			if (slot == EntryTable::kRoot || slot >= seen.size() || seen[slot]
				|| !entries.IsUsed(slot))
				return;
			seen[slot] = true;
			if (LiveQueries::Matches(index, slot, predicate))
				matches.push_back(slot);
		});
	}
	std::sort(matches.begin() + std::ptrdiff_t(start), matches.end());
}


void
MatchEach(const VolumeIndex& index, std::span<const Predicate* const> predicates,
	const std::function<void(size_t i, std::vector<uint32>& matches)>& done)
{
	const uint32 limit = index.Entries().SlotLimit();
	const unsigned threads = IndexThreads();
	struct Search {
		MatchPlan plan;
		std::vector<std::vector<uint32>> parts;
		std::atomic<size_t> left{0};
	};
	struct Task {
		size_t search;
		unsigned part;
		size_t cost;
	};
	const std::unique_ptr<Search[]> searches(new Search[predicates.size()]);
	std::vector<Task> tasks;
	for (size_t i = 0; i < predicates.size(); i++) {
		Search& search = searches[i];
		search.plan = PlanMatch(index, *predicates[i]);
		const unsigned parts = search.plan.everyEntry && limit >= kSplitFrom ? threads : 1;
		search.parts.resize(parts);
		search.left = parts;
		for (unsigned part = 0; part < parts; part++)
			tasks.push_back(Task{i, part, search.plan.cost / parts});
	}
	// The longest first, so that no thread is left with one at the end.
	std::stable_sort(tasks.begin(), tasks.end(),
		[](const Task& a, const Task& b) { return a.cost > b.cost; });

	InIndexThreads(tasks.size(), [&](size_t taken) {
		const Task& task = tasks[taken];
		Search& search = searches[task.search];
		const size_t parts = search.parts.size();
		MatchSlots(index, *predicates[task.search], search.plan,
			SlotRangeStart(limit, task.part, parts), SlotRangeStart(limit, task.part + 1, parts),
			search.parts[task.part]);
		if (search.left.fetch_sub(1) != 1)
			return;
		std::vector<uint32>& matches = search.parts[0];
		for (size_t part = 1; part < parts; part++)
			matches.insert(matches.end(), search.parts[part].begin(), search.parts[part].end());
		done(task.search, matches);
	});
}

}	// namespace platform
