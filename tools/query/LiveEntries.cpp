#include "LiveEntries.h"

#include "PrintedPath.h"

#include <Directory.h>
#include <Entry.h>
#include <Path.h>
#include <Volume.h>

#include <algorithm>

#include <sys/stat.h>

namespace querytool {

namespace {

// A folder that keeps moving while its path is read is read again this
// many times; after that the entry is left unsettled, to be tried later.
constexpr int kLocateAttempts = 4;
// A removal names the link as the index last knew it, which may be a name
// from just before the moves that came in the same batch.
constexpr size_t kFormerLinks = 8;


bool
IsBelow(const std::string& path, const std::string& root)
{
	if (root == "/")
		return path.size() > 1 && path[0] == '/';
	return path.size() > root.size() + 1 && path.compare(0, root.size(), root) == 0
		&& path[root.size()] == '/';
}

}	// namespace


LiveEntries::LiveEntries(BMessenger watcher, FILE* out)
	:
	fOut(out),
	fWatches(watcher)
{
}


void
LiveEntries::Announce(const node_ref& node, const entry_ref& link, const char* prefix)
{
	const auto [first, last] = fByNode.equal_range(node);
	for (auto it = first; it != last; ++it) {
		if (fEntries.at(it->second).link == link)
			return;
	}
	const EntryId id = fNextId++;
	Entry& entry = fEntries[id];
	entry.node = node;
	entry.link = link;
	fByNode.emplace(node, id);
	// Watched before it is named: a rename from here on sends a move.
	fWatches.Hold(node);
	std::string path = Locate(id);
	if (path.empty())
		path = KnownPath(entry);
	if (path.empty())
		return;
	Print(prefix, path);
	entry.printed = std::move(path);
}


void
LiveEntries::Stopped(const node_ref& node, const entry_ref* link)
{
	const auto [first, last] = fByNode.equal_range(node);
	if (first == last)
		return;
	EntryId chosen = first->second;
	if (link != nullptr) {
		EntryId named = 0, formerly = 0;
		for (auto it = first; it != last && named == 0; ++it) {
			const Entry& entry = fEntries.at(it->second);
			if (entry.link == *link)
				named = it->second;
			else if (formerly == 0
				&& std::find(entry.formerLinks.begin(), entry.formerLinks.end(), *link)
					!= entry.formerLinks.end())
				formerly = it->second;
		}
		if (named != 0)
			chosen = named;
		else if (formerly != 0)
			chosen = formerly;
	}
	const Entry& entry = fEntries.at(chosen);
	if (!entry.printed.empty())
		Print("- ", entry.printed);
	Forget(chosen);
}


void
LiveEntries::Moved(const node_ref& node, ino_t from, const entry_ref& to)
{
	// In order of announcement; ids first, as relocating changes the folders.
	std::set<EntryId> moved;
	if (const EntryId id = MovedLink(node, from); id != 0) {
		Entry& entry = fEntries.at(id);
		entry.formerLinks.push_back(entry.link);
		if (entry.formerLinks.size() > kFormerLinks)
			entry.formerLinks.erase(entry.formerLinks.begin());
		entry.link = to;
		moved.insert(id);
	}
	if (const auto folder = fFolders.find(node); folder != fFolders.end())
		moved.insert(folder->second.below.begin(), folder->second.below.end());
	for (const EntryId id : moved)
		Relocate(id);
}


LiveEntries::EntryId
LiveEntries::MovedLink(const node_ref& node, ino_t from) const
{
	// The move names the node and the folder it left, not the name: of the
	// node's entries in that folder, the one no longer at its name went.
	EntryId cameBack = 0;
	const auto [first, last] = fByNode.equal_range(node);
	for (auto it = first; it != last; ++it) {
		const Entry& entry = fEntries.at(it->second);
		if (entry.link.directory != from)
			continue;
		const BEntry link(&entry.link);
		struct stat st;
		if (link.GetStat(&st) != B_OK || st.st_ino != node.node)
			return it->second;
		// Still there: with no other link it is this one, which has come
		// back since; with other links, another one of them moved.
		if (cameBack == 0 && (st.st_nlink == 1 || S_ISDIR(st.st_mode)))
			cameBack = it->second;
	}
	return cameBack;
}


std::string
LiveEntries::Locate(EntryId id)
{
	const Entry& entry = fEntries.at(id);
	for (int attempt = 0; attempt < kLocateAttempts; attempt++) {
		const std::string path = PathOf(entry.link);
		if (path.empty())
			break;
		std::vector<FolderSeen> folders;
		if (!FoldersAbove(entry.link, path, &folders))
			continue;
		HoldFolders(id, folders);
		// Once the folders are held, each later move of one is reported; a
		// move before that shows as a path that changed meanwhile.
		if (PathOf(entry.link) == path) {
			fUnsettled.erase(id);
			return path;
		}
	}
	// The folder moved on after the index sent the news, and the index has
	// not caught up yet. Held, the folder reports its move when it does;
	// meanwhile the entry is tried again.
	HoldFolder(id, node_ref(entry.link.device, entry.link.directory));
	fUnsettled.insert(id);
	return std::string();
}


bool
LiveEntries::FoldersAbove(const entry_ref& link, const std::string& path,
	std::vector<FolderSeen>* folders)
{
	const BVolume volume(link.device);
	BDirectory rootFolder;
	BPath root;
	const size_t slash = path.rfind('/');
	if (volume.GetRootDirectory(&rootFolder) != B_OK || root.SetTo(&rootFolder) != B_OK
		|| slash == std::string::npos)
		return false;
	const std::string rootPath = root.Path();
	std::string folder = path.substr(0, slash);
	bool nearest = true;
	while (IsBelow(folder, rootPath)) {
		const BEntry entry(folder.c_str());
		struct stat st;
		if (entry.GetStat(&st) != B_OK || !S_ISDIR(st.st_mode)
			|| (nearest && st.st_ino != link.directory))
			return false;
		nearest = false;
		folders->push_back({node_ref(link.device, st.st_ino), folder});
		folder.resize(folder.rfind('/'));
	}
	return true;
}


void
LiveEntries::HoldFolders(EntryId id, const std::vector<FolderSeen>& seen)
{
	Entry& entry = fEntries.at(id);
	std::vector<node_ref> folders;
	// The new ones first, so that a folder in both is never let go between.
	for (const FolderSeen& folder : seen) {
		Folder& held = fFolders[folder.node];
		held.path = folder.path;
		if (held.below.insert(id).second)
			fWatches.Hold(folder.node);
		folders.push_back(folder.node);
	}
	for (const node_ref& old : entry.folders) {
		if (std::find(folders.begin(), folders.end(), old) == folders.end())
			LetGo(id, old);
	}
	entry.folders = std::move(folders);
}


void
LiveEntries::HoldFolder(EntryId id, const node_ref& folder)
{
	Entry& entry = fEntries.at(id);
	if (std::find(entry.folders.begin(), entry.folders.end(), folder) != entry.folders.end())
		return;
	fFolders[folder].below.insert(id);
	fWatches.Hold(folder);
	entry.folders.push_back(folder);
}


void
LiveEntries::LetGo(EntryId id, const node_ref& folder)
{
	const auto found = fFolders.find(folder);
	if (found == fFolders.end() || found->second.below.erase(id) == 0)
		return;
	fWatches.Release(folder);
	if (found->second.below.empty())
		fFolders.erase(found);
}


std::string
LiveEntries::KnownPath(const Entry& entry) const
{
	const auto folder = fFolders.find(node_ref(entry.link.device, entry.link.directory));
	if (folder == fFolders.end() || folder->second.path.empty() || entry.link.name == nullptr)
		return std::string();
	const BPath path(folder->second.path.c_str(), entry.link.name);
	return path.InitCheck() == B_OK ? std::string(path.Path()) : std::string();
}


void
LiveEntries::Relocate(EntryId id)
{
	Entry& entry = fEntries.at(id);
	// Unsettled, it keeps the path it has until its folder is found.
	std::string path = Locate(id);
	if (path.empty() || path == entry.printed)
		return;
	if (!entry.printed.empty())
		Print("- ", entry.printed);
	Print("+ ", path);
	entry.printed = std::move(path);
}


void
LiveEntries::Settle()
{
	const std::set<EntryId> unsettled = fUnsettled;
	for (const EntryId id : unsettled)
		Relocate(id);
}


void
LiveEntries::Forget(EntryId id)
{
	const Entry& entry = fEntries.at(id);
	for (const node_ref& folder : entry.folders)
		LetGo(id, folder);
	fWatches.Release(entry.node);
	fUnsettled.erase(id);
	const auto [first, last] = fByNode.equal_range(entry.node);
	for (auto it = first; it != last; ++it) {
		if (it->second == id) {
			fByNode.erase(it);
			break;
		}
	}
	fEntries.erase(id);
}


void
LiveEntries::Print(const char* prefix, const std::string& path)
{
	const std::string line = prefix + EscapedPath(path) + '\n';
	fwrite(line.data(), 1, line.size(), fOut);
}

}	// namespace querytool
