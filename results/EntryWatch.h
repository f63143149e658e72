// What a result view watches of each of its matches: its name and place,
// its stat data and its attributes, whether the watch starts with the
// query's fetch or with a live update.
#pragma once

#include <NodeMonitor.h>

constexpr uint32 kEntryWatchFlags = B_WATCH_NAME | B_WATCH_STAT | B_WATCH_ATTR
	| B_WATCH_DIRECTORY;
