// FolderEvent: one change the host reported in a watched folder, in the
// host-neutral form the index applies (InotifyWatcher makes them).
#pragma once

#include <SupportDefs.h>

#include <string>
#include <vector>

namespace platform {

struct FolderEvent {
	enum class Kind : uint8 {
		kChanged,	// the entry name may be new, changed or gone: read it again
		kDeleted,	// the entry name is gone
		kMovedFrom,	// first half of a rename: the entry left as name
		kMovedTo,	// second half, or an entry moved in from outside
		kWatchGone	// the watched folder is gone, its watch with it
	};

	Kind kind = Kind::kChanged;
	int watch = -1;
	std::string name;
	// Ties the two halves of a rename; `paired` says whether this batch holds
	// both (a first half alone moved out of every watched folder).
	uint32 cookie = 0;
	bool paired = false;
	// For kChanged: whether the name was made (a file, a link or a folder).
	// A name made and gone before it is read may have been a link to a node
	// the index knows by another name, changed through it unseen.
	bool created = false;
	// Whether the name is that of a folder.
	bool folder = false;
};

struct FolderEventBatch {
	std::vector<FolderEvent> events;
	// Events were lost: the host's queue overflowed.
	bool overflow = false;
};

}	// namespace platform
