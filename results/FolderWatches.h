// FolderWatches: the folders a result view's records sit in, and the folders
// above them up to the volume's root, each watched for moves once, so that a
// row's Path follows a move or rename of any folder on its way. A record's
// own node watch hears only of its own moves.
//
// A folder is kept while it holds records or a kept folder sits in it; the
// volume's root is kept but not watched, since it cannot move.
#pragma once

#include <EntryRef.h>

#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

class FolderWatches {
public:
	// Starts (watch true) or stops watching the folder's moves.
	using Watch = std::function<void(const node_ref& folder, bool watch)>;
	// The folder's parent on the host; false for the volume's root, or for
	// a folder that is gone.
	using ParentOf = std::function<bool(const node_ref& folder, node_ref* parent)>;

	FolderWatches(Watch watch, ParentOf parentOf);

	// Folders looked up ahead, each watched already where it has a parent:
	// a folder and its parent, none for the root.
	using Prepared = std::unordered_map<node_ref, std::optional<node_ref>>;
	// Looks up the folders and every one above them, watching each: what a
	// view can do off its window's lock before it holds them.
	static Prepared Prepare(const std::vector<node_ref>& folders, const Watch& watch,
		const ParentOf& parentOf);
	// Folders entered from now on take their parent and watch from prepared.
	void Adopt(Prepared prepared);
	// Stops the watches of the adopted folders not entered.
	void Unprepare();
	// Stops the watches of prepared folders that were not entered.
	void Drop(const Prepared& prepared);

	// The folder starts or stops holding records.
	void Hold(const node_ref& folder);
	void Release(const node_ref& folder);
	// Whether the folder's moves are watched.
	bool Watches(const node_ref& folder) const;
	// A watched folder moved into newParent: the folders holding records at
	// or below it, whose rows' paths changed.
	std::vector<node_ref> Moved(const node_ref& folder, const node_ref& newParent);

private:
	struct Folder {
		std::optional<node_ref> parent;	// none for the root
		bool holds = false;
		size_t kept = 0;	// kept folders in it
	};

	// Watches the folder, then looks up its parent: a move made after the
	// look is then told, and one made before it is in what it finds. The
	// root is left unwatched.
	static std::optional<node_ref> Look(const node_ref& folder, const Watch& watch,
		const ParentOf& parentOf);

	// The folder, kept from now on, with its way up to the root.
	Folder& Enter(const node_ref& folder);
	// Lets the folder go, and its way up with it, where nothing keeps it.
	void LeaveIfUnused(const node_ref& folder);

	Watch fWatch;
	ParentOf fParentOf;
	std::unordered_map<node_ref, Folder> fFolders;
	Prepared fPrepared;
};
