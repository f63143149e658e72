// Whether the index prints every folder event and every change it makes on
// standard error (HOLLISK_TRACE_INDEX set): for following a fault in a run.
#pragma once

#include <cstdlib>

namespace platform {

inline bool
IndexTraced()
{
	static const bool traced = getenv("HOLLISK_TRACE_INDEX") != nullptr;
	return traced;
}

}	// namespace platform
