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
		entered.parent = prepared->second;
		fPrepared.erase(prepared);
	} else
		entered.parent = Look(folder, fWatch, fParentOf);
	if (entered.parent.has_value())
		Enter(*entered.parent).kept++;
	return entered;
}


std::optional<node_ref>
FolderWatches::Look(const node_ref& folder, const Watch& watch, const ParentOf& parentOf)
{
	watch(folder, true);
	node_ref parent;
	if (parentOf(folder, &parent))
		return parent;
	watch(folder, false);
	return std::nullopt;
}


void
FolderWatches::LeaveIfUnused(const node_ref& folder)
{
	auto found = fFolders.find(folder);
	if (found == fFolders.end() || found->second.holds || found->second.kept > 0)
		return;
	const std::optional<node_ref> parentOfLeft = found->second.parent;
	fFolders.erase(found);
	if (!parentOfLeft.has_value())
		return;
	fWatch(folder, false);
	auto parent = fFolders.find(*parentOfLeft);
	if (parent != fFolders.end() && parent->second.kept > 0) {
		parent->second.kept--;
		LeaveIfUnused(*parentOfLeft);
	}
}


FolderWatches::Prepared
FolderWatches::Prepare(const std::vector<node_ref>& folders, const Watch& watch,
	const ParentOf& parentOf)
{
	Prepared prepared;
	for (const node_ref& first : folders) {
		std::optional<node_ref> folder = first;
		while (folder.has_value() && prepared.count(*folder) == 0) {
			const std::optional<node_ref> parent = Look(*folder, watch, parentOf);
			prepared.emplace(*folder, parent);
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
	return found != fFolders.end() && found->second.parent.has_value();
}


std::vector<node_ref>
FolderWatches::Moved(const node_ref& folder, const node_ref& newParent)
{
	auto found = fFolders.find(folder);
	if (found == fFolders.end() || !found->second.parent.has_value())
		return {};
	const node_ref oldParent = *found->second.parent;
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
			if (past.count(at) != 0 || step == fFolders.end() || !step->second.parent.has_value())
				break;
			way.push_back(at);
			at = *step->second.parent;
		}
		(passes ? through : past).insert(way.begin(), way.end());
		if (passes)
			below.push_back(each);
	}
	return below;
}
