#include "FolderWatches.h"

#include <unordered_set>
#include <utility>


FolderWatches::FolderWatches(Watch watch, ParentOf parentOf)
	:
	fWatch(std::move(watch)),
	fParentOf(std::move(parentOf))
{
}


FolderWatches::Folder&
FolderWatches::Enter(const node_ref& folder)
{
	auto [found, added] = fFolders.try_emplace(folder);
	if (!added)
		return found->second;
	Folder& entered = found->second;
	auto prepared = fPrepared.find(folder);
	if (prepared != fPrepared.end()) {
		entered.hasParent = prepared->second.has_value();
		if (entered.hasParent)
			entered.parent = *prepared->second;
		fPrepared.erase(prepared);
	} else {
		// Watched before its parent is looked up: a move made after the
		// look is then told, and one made before it is in what it finds.
		fWatch(folder, true);
		entered.hasParent = fParentOf(folder, &entered.parent);
		if (!entered.hasParent)
			fWatch(folder, false);
	}
	if (entered.hasParent)
		Enter(entered.parent).kept++;
	return entered;
}


void
FolderWatches::LeaveIfUnused(const node_ref& folder)
{
	auto found = fFolders.find(folder);
	if (found == fFolders.end() || found->second.holds || found->second.kept > 0)
		return;
	const Folder left = found->second;
	fFolders.erase(found);
	if (!left.hasParent)
		return;
	fWatch(folder, false);
	auto parent = fFolders.find(left.parent);
	if (parent != fFolders.end() && parent->second.kept > 0) {
		parent->second.kept--;
		LeaveIfUnused(left.parent);
	}
}


FolderWatches::Prepared
FolderWatches::Prepare(const std::vector<node_ref>& folders, const Watch& watch,
	const ParentOf& parentOf)
{
	Prepared prepared;
	for (node_ref folder : folders) {
		while (prepared.count(folder) == 0) {
			watch(folder, true);
			node_ref parent;
			if (!parentOf(folder, &parent)) {
				watch(folder, false);
				prepared.emplace(folder, std::nullopt);
				break;
			}
			prepared.emplace(folder, parent);
			folder = parent;
		}
	}
	return prepared;
}


void
FolderWatches::Adopt(Prepared prepared)
{
	fPrepared = std::move(prepared);
}


void
FolderWatches::Unprepare()
{
	const Prepared left = std::move(fPrepared);
	fPrepared.clear();
	Drop(left);
}


void
FolderWatches::Drop(const Prepared& prepared)
{
	for (const auto& [folder, parent] : prepared) {
		if (parent.has_value() && fFolders.count(folder) == 0)
			fWatch(folder, false);
	}
}


void
FolderWatches::Hold(const node_ref& folder)
{
	Enter(folder).holds = true;
}


void
FolderWatches::Release(const node_ref& folder)
{
	auto found = fFolders.find(folder);
	if (found == fFolders.end())
		return;
	found->second.holds = false;
	LeaveIfUnused(folder);
}


bool
FolderWatches::Watches(const node_ref& folder) const
{
	auto found = fFolders.find(folder);
	return found != fFolders.end() && found->second.hasParent;
}


std::vector<node_ref>
FolderWatches::Moved(const node_ref& folder, const node_ref& newParent)
{
	auto found = fFolders.find(folder);
	if (found == fFolders.end() || !found->second.hasParent)
		return {};
	const node_ref oldParent = found->second.parent;
	if (oldParent != newParent) {
		// The new way up is kept before the old one goes, so that folders
		// on both are not let go and watched again.
		Enter(newParent).kept++;
		fFolders.at(folder).parent = newParent;
		auto old = fFolders.find(oldParent);
		if (old != fFolders.end() && old->second.kept > 0) {
			old->second.kept--;
			LeaveIfUnused(oldParent);
		}
	}

	// Every folder holding records whose way up passes through the folder.
	std::vector<node_ref> below;
	std::unordered_set<node_ref> through{folder}, past;
	for (const auto& [each, state] : fFolders) {
		if (!state.holds)
			continue;
		std::vector<node_ref> way;
		node_ref at = each;
		bool passes = false;
		for (;;) {
			if (through.count(at) != 0) {
				passes = true;
				break;
			}
			auto step = fFolders.find(at);
			if (past.count(at) != 0 || step == fFolders.end() || !step->second.hasParent)
				break;
			way.push_back(at);
			at = step->second.parent;
		}
		(passes ? through : past).insert(way.begin(), way.end());
		if (passes)
			below.push_back(each);
	}
	return below;
}
