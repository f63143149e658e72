// IndexThreads: the threads the index spreads its work over (a walk, the
// look for nodes met under too many names after one, the fetches of many
// queries), the split of a pass over every slot among them, and a list of
// jobs shared out among them.
#pragma once

#include <SupportDefs.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace platform {

// The processors this process may run on (taskset or a container may make
// them fewer than the machine has), one at least, eight at most.
unsigned IndexThreads();

// Where range `part` of `parts` that split the slots 1 to limit in order
// begins (range parts ends at limit).
inline uint32
SlotRangeStart(uint32 limit, size_t part, size_t parts)
{
	return std::max<uint32>(1, uint32(uint64(limit) * part / parts));
}


// Calls look(part, first, end) for each of `parts` ranges that split the
// slots 1 to limit in order, each on a thread of its own (the first on the
// caller's), and returns once every range is looked through.
template<typename Look>
void
InSlotRanges(uint32 limit, unsigned parts, const Look& look)
{
	std::vector<std::thread> others;
	for (unsigned part = 1; part < parts; part++) {
		others.emplace_back([&, part] {
			look(part, SlotRangeStart(limit, part, parts), SlotRangeStart(limit, part + 1, parts));
		});
	}
	look(0u, SlotRangeStart(limit, 0, parts), SlotRangeStart(limit, 1, parts));
	for (std::thread& other : others)
		other.join();
}


// Calls work(i) for each i below count on up to IndexThreads() threads (the
// caller's one of them), each taking the next i as it is free, and returns
// once all are done.
template<typename Work>
void
InIndexThreads(size_t count, const Work& work)
{
	std::atomic<size_t> next{0};
	const auto take = [&] {
		for (size_t taken; (taken = next++) < count;)
			work(taken);
	};
	std::vector<std::thread> others;
	for (size_t i = 1; i < std::min<size_t>(IndexThreads(), count); i++)
		others.emplace_back(take);
	take();
	for (std::thread& other : others)
		other.join();
}

}	// namespace platform
