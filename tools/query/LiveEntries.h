// LiveEntries: the entries a live query has announced, each with the path it
// printed for it, so that the lines it prints, applied in order to the first
// list, always give the current matches.
//
// An entry is one link of a node: (volume, folder inode, name). Hard links
// make several entries share a node. Each entry's node is watched for
// renames and moves before its path is printed, and so is every folder above
// it up to the volume's root: a folder that moves carries the paths of the
// matches inside it along, and each of them prints "- old" then "+ new".
// Paths are worked out from the folder's identity when the news arrives,
// never from a path kept from before.
//
// Not thread-safe: the printer's looper lock guards it.
#pragma once

#include "NodeWatches.h"

#include <EntryRef.h>
#include <Messenger.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace querytool {

class LiveEntries {
public:
	// Watches go to `watcher`; lines go to `out`.
	LiveEntries(BMessenger watcher, FILE* out);

	// A match to announce: its node is watched, then "<prefix><path>" is
	// printed (the first list has no prefix, later matches "+ "). A link
	// announced already is not announced twice. When its folder cannot be
	// found now, the folder's last known path stands in; with none the
	// entry stays unnamed (and unprinted) until the folder is found.
	void Announce(const node_ref& node, const entry_ref& link, const char* prefix);
	// The node stopped matching; `link` (or a name it had before) picks
	// which of its entries, else the one announced first. Prints "- path".
	void Stopped(const node_ref& node, const entry_ref* link);
	// Node monitoring: the node's link in folder `from` is now `to`. Moves
	// the entry that was that link, if it was announced, and every entry
	// below the node when it is a folder above announced entries.
	void Moved(const node_ref& node, ino_t from, const entry_ref& to);

	// Entries whose folder could not be found when news of them came (it
	// had moved on, and the index had not caught up) are tried again here,
	// each time the printer has handled messages and on a timer.
	bool HasUnsettled() const { return !fUnsettled.empty(); }
	void Settle();

private:
	using EntryId = uint64;

	struct Entry {
		node_ref node;
		entry_ref link;
		// Names it had before, newest last: a removal may name one of them.
		std::vector<entry_ref> formerLinks;
		std::string printed;	// "" while unnamed
		std::vector<node_ref> folders;	// above it, nearest first; held
	};
	struct Folder {
		std::set<EntryId> below;	// entries it is above
		std::string path;		// platform path when last seen, or ""
	};
	struct FolderSeen {
		node_ref node;
		std::string path;
	};

	// The entry that was the node's link in `from`, or 0.
	EntryId MovedLink(const node_ref& node, ino_t from) const;
	// Works the entry's path out afresh, holding the folders above it; ""
	// (and the entry unsettled) when its folder cannot be found now.
	std::string Locate(EntryId id);
	// The folders between the entry at path and its volume's root, nearest
	// first; false when they changed while being read.
	[[nodiscard]] static bool FoldersAbove(const entry_ref& link, const std::string& path,
		std::vector<FolderSeen>* folders);
	// The entry is below these folders now, and no longer below others.
	void HoldFolders(EntryId id, const std::vector<FolderSeen>& folders);
	// Holds one more folder without letting go of the others.
	void HoldFolder(EntryId id, const node_ref& folder);
	void LetGo(EntryId id, const node_ref& folder);
	// Where an entry whose folder cannot be found now most likely is: in
	// that folder as last seen; "" when it was never seen.
	std::string KnownPath(const Entry& entry) const;
	// Prints "- old" and "+ new" when the entry's path changed; an unnamed
	// entry gets its "+ path".
	void Relocate(EntryId id);
	void Forget(EntryId id);
	void Print(const char* prefix, const std::string& path);

	FILE* fOut;
	NodeWatches fWatches;
	EntryId fNextId = 1;
	// In order of announcement, so that the first of a node comes first.
	std::map<EntryId, Entry> fEntries;
	std::multimap<node_ref, EntryId> fByNode;
	std::map<node_ref, Folder> fFolders;
	std::set<EntryId> fUnsettled;
};

}	// namespace querytool
