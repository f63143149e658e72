// Waiting for something a looper (a window, say) holds: the condition is
// read with the looper locked, and the looper runs in between the looks.
#pragma once

#include "Eventually.h"

#include <Looper.h>

namespace testsupport {

// The caller holds the looper's lock, and holds it again when this returns,
// unless the looper went meanwhile, which ends the wait as a failure.
template<typename Condition>
[[nodiscard]] bool
WaitUntilLocked(BLooper* looper, Condition&& condition, Patience patience = kPatience)
{
	bool locked = true;
	const bool held = WaitUntil([&] {
		if (!locked && !(locked = looper->Lock()))
			return true;
		if (condition())
			return true;
		looper->Unlock();
		locked = false;
		return false;
	}, patience);
	if (!locked)
		locked = looper->Lock();
	return held && locked;
}

}	// namespace testsupport
