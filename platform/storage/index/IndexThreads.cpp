#include "IndexThreads.h"

#include <sched.h>

namespace platform {

unsigned
IndexThreads()
{
	constexpr unsigned kMostThreads = 8;
	cpu_set_t set;
	const unsigned usable = sched_getaffinity(0, sizeof(set), &set) == 0
		? unsigned(CPU_COUNT(&set)) : std::thread::hardware_concurrency();
	return std::clamp(usable, 1u, kMostThreads);
}

}	// namespace platform
