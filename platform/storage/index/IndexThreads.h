// IndexThreads: the threads the index spreads its work over (a walk, the
// comparison of two indexes, the live queries' checks after a walk again),
// and the split of a pass over every slot among them.
#pragma once

#include <SupportDefs.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace platform {

// The processors this process may run on (taskset or a container may make
// them fewer than the machine has), one at least, eight at most.
unsigned IndexThreads();

// Calls look(part, first, end) for each of `parts` ranges that split the
// slots 1 to limit in order, each on a thread of its own (the first on the
// caller's), and returns once every range is looked through.
template<typename Look>
void
InSlotRanges(uint32 limit, unsigned parts, const Look& look)
{
	const auto bound = [&](unsigned part) {
		return std::max<uint32>(1, uint32(uint64(limit) * part / parts));
	};
	std::vector<std::thread> others;
	for (unsigned part = 1; part < parts; part++)
		others.emplace_back([&, part] { look(part, bound(part), bound(part + 1)); });
	look(0u, bound(0), bound(1));
	for (std::thread& other : others)
		other.join();
}

}	// namespace platform
