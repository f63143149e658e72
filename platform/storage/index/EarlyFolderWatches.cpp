#include "EarlyFolderWatches.h"

#include "EntryReader.h"
#include "VolumeIndex.h"

#include "monitor/NodeWatchers.h"

#include <AppDefs.h>
#include <Message.h>
#include <NodeMonitor.h>

#include <cstring>

#include <dirent.h>
#include <sys/stat.h>

namespace platform {

bool
EarlyFolderWatches::List(const std::string& hostPath, const node_ref& node, Listing* listing)
{
	EntryRecord folder;
	if (EntryReader::Read(hostPath, false, &folder) != B_OK
		|| folder.facts.inode != uint64(node.node) || !S_ISDIR(folder.facts.mode))
		return false;
	DIR* directory = opendir(hostPath.c_str());
	if (directory == nullptr)
		return false;
	while (const dirent* child = readdir(directory)) {
		if (strcmp(child->d_name, ".") == 0 || strcmp(child->d_name, "..") == 0)
			continue;
		EntryRecord record;
		if (EntryReader::Read(hostPath + "/" + child->d_name, false, &record) == B_OK)
			listing->emplace(child->d_name, record.facts);
	}
	closedir(directory);
	return true;
}


void
EarlyFolderWatches::Add(const node_ref& node, const BMessenger& target, Listing&& listing)
{
	fWatches.push_back(Watch{node, target, std::move(listing)});
}


void
EarlyFolderWatches::Settle(dev_t device, const VolumeIndex* index, const NodeWatchers& watchers)
{
	const auto send = [](const Watch& watch, int32 opcode, uint64 node, const std::string& leaf) {
		BMessage message(B_NODE_MONITOR);
		message.AddInt32("opcode", opcode);
		message.AddInt32("device", int32(watch.node.device));
		message.AddInt64("directory", int64(watch.node.node));
		message.AddInt64("node", int64(node));
		message.AddString("name", leaf.c_str());
		(void)watch.target.SendMessage(&message, static_cast<BHandler*>(nullptr));
	};

	for (auto watch = fWatches.begin(); watch != fWatches.end();) {
		if (watch->node.device != device) {
			++watch;
			continue;
		}
		uint32 folder = EntryTable::kNone;
		if (index != nullptr && watchers.Watches(watch->node, B_WATCH_DIRECTORY, watch->target)) {
			std::vector<uint32> slots;
			index->Entries().FindAllInode(uint64(watch->node.node), slots);
			for (const uint32 slot : slots) {
				if (index->IsFolder(slot))
					folder = slot;
			}
		}
		if (folder != EntryTable::kNone) {
			const EntryTable& entries = index->Entries();
			Listing now;
			for (uint32 child = entries.At(folder).firstChild; child != EntryTable::kNone;
					child = entries.At(child).nextSibling)
				now.emplace(entries.Leaf(child), entries.At(child).facts);
			for (const auto& [leaf, facts] : watch->listing) {
				auto found = now.find(leaf);
				if (found == now.end() || !SameNode(found->second, facts))
					send(*watch, B_ENTRY_REMOVED, facts.inode, leaf);
			}
			for (const auto& [leaf, facts] : now) {
				auto found = watch->listing.find(leaf);
				if (found == watch->listing.end() || !SameNode(found->second, facts))
					send(*watch, B_ENTRY_CREATED, facts.inode, leaf);
			}
		}
		watch = fWatches.erase(watch);
	}
}

}	// namespace platform
