// Folder watches: a row's Path follows the moves of every folder above its
// entry. The view watches each folder its records sit in, and each folder
// above those, for moves (FolderWatches); a record's own node watch covers a
// folder that is a match itself.

#include "QueryColumnListView.h"

#include "ResultColumns.h"

#include <Directory.h>
#include <Entry.h>
#include <NodeMonitor.h>

#include <unordered_set>


bool
QueryColumnListView::ParentFolder(const node_ref& folder, node_ref* parent) const
{
	for (const node_ref& root : fVolumeRoots) {
		if (root == folder)
			return false;
	}
	const entry_ref up(folder.device, folder.node, "..");
	return BEntry(&up).GetNodeRef(parent) == B_OK && parent->device == folder.device;
}


void
QueryColumnListView::FindVolumeRoots()
{
	for (const BVolume& volume : fVolumes) {
		BDirectory root;
		node_ref node;
		if (volume.GetRootDirectory(&root) == B_OK && root.GetNodeRef(&node) == B_OK)
			fVolumeRoots.push_back(node);
	}
}


void
QueryColumnListView::FollowFolders()
{
	fResults.SetFolderUse([this](const node_ref& folder, bool held) {
		if (held)
			fFolderWatches.Hold(folder);
		else
			fFolderWatches.Release(folder);
	});
	fResults.EachFolder([this](const node_ref& folder) { fFolderWatches.Hold(folder); });
}


FolderWatches::Prepared
QueryColumnListView::PrepareFolders(const std::vector<node_ref>& folders,
	const std::unordered_set<node_ref>& matches) const
{
	const BMessenger self(this);
	return FolderWatches::Prepare(folders, [&](const node_ref& folder, bool watch) {
		// A folder that is a match keeps the watch its fetch started.
		if (matches.count(folder) == 0)
			(void)watch_node(&folder, watch ? B_WATCH_NAME : B_STOP_WATCHING, self);
	}, [this](const node_ref& folder, node_ref* parent) { return ParentFolder(folder, parent); });
}


void
QueryColumnListView::WatchFolder(const node_ref& folder, bool watch)
{
	// A folder that is a match is watched as one, for more than its moves.
	if (fResults.HasNode(folder))
		return;
	(void)watch_node(&folder, watch ? B_WATCH_NAME : B_STOP_WATCHING, BMessenger(this));
}


status_t
QueryColumnListView::StopWatchingRecord(const node_ref& node)
{
	// A match that is a folder with matches below it still needs its moves.
	if (fFolderWatches.Watches(node))
		return watch_node(&node, B_WATCH_NAME, BMessenger(this));
	return watch_node(&node, B_STOP_WATCHING, BMessenger(this));
}


void
QueryColumnListView::FolderMoved(const node_ref& folder, const node_ref& newParent)
{
	const std::vector<node_ref> moved = fFolderWatches.Moved(folder, newParent);
	if (moved.empty())
		return;
	const std::unordered_set<node_ref> folders(moved.begin(), moved.end());
	std::vector<entry_ref> below;
	for (const auto& [ref, record] : fResults) {
		if (folders.count(node_ref(ref.device, ref.directory)) != 0)
			below.push_back(ref);
	}
	ReadRowsAgain(below, StaleParts(1) << kPathIndex);
}
