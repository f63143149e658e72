#include "IndexWalk.h"

#include "EntryReader.h"
#include "VolumeIndex.h"

#include <sys/stat.h>

namespace platform {

IndexWalk::IndexWalk(VolumeIndex& index, const std::atomic<bool>* cancel)
	:
	VolumeWalk(index, cancel)
{
}


bool
IndexWalk::ReadChild(const Folder&, const Listing&, int fd, const char* leaf, Child* child)
{
	return EntryReader::ReadAt(fd, leaf, true, &child->record) == B_OK
		&& fIndex.Holds(child->record);
}


void
IndexWalk::Take(const Folder& folder, Listing& listing)
{
	EntryTable& entries = fIndex.Entries();
	if (listing.replaced)
		entries.Update(folder.slot, std::move(listing.now));
	fIndex.SetWatch(folder.slot, listing.watch);
	// Into a folder with no entries yet, a listing of distinct leaves goes
	// as it is.
	const bool lookUp = listing.leavesRepeat
		|| entries.At(folder.slot).firstChild != EntryTable::kNone;
	for (const Child& child : listing.children)
		entries.PrepareInsert(folder.slot, child.leaf, child.record.facts.inode);
	for (Child& child : listing.children) {
		if (lookUp && entries.FindChild(folder.slot, child.leaf) != EntryTable::kNone)
			continue;
		const bool isFolder = S_ISDIR(child.record.facts.mode);
		// A folder met before (a second view of it, or met again after a
		// move) is not entered twice.
		const bool seen = isFolder
			&& entries.FindInode(child.record.facts.inode) != EntryTable::kNone;
		const EntryFacts facts = child.record.facts;
		const uint32 slot = entries.Insert(folder.slot, child.leaf, std::move(child.record));
		if (isFolder && !seen) {
			child.record.facts = facts;
			Enter(folder, listing, child, slot, 0);
		}
	}
}

}	// namespace platform
