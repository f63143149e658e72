#include "NodeWatchers.h"

#include "index/AttributeNames.h"
#include "index/VolumeIndex.h"

#include <AppDefs.h>
#include <Message.h>
#include <NodeMonitor.h>

#include <algorithm>

namespace platform {

namespace {

void
AddUnique(std::vector<BMessenger>& targets, const BMessenger& target)
{
	if (std::find(targets.begin(), targets.end(), target) == targets.end())
		targets.push_back(target);
}

}	// namespace


status_t
NodeWatchers::Watch(const node_ref& node, uint32 flags, const BMessenger& target)
{
	if (!target.IsValid())
		return B_BAD_VALUE;
	std::lock_guard lock(fLock);
	std::vector<Entry>& watches = fWatches[node];
	for (Entry& watch : watches) {
		if (watch.target == target) {
			watch.flags = flags;
			watch.quiet = false;
			return B_OK;
		}
	}
	watches.push_back({target, flags, false});
	Listed(node, target);
	return B_OK;
}


bool
NodeWatchers::WatchedBy(const node_ref& node, const BMessenger& target) const
{
	auto watches = fWatches.find(node);
	return watches != fWatches.end()
		&& std::any_of(watches->second.begin(), watches->second.end(),
			[&](const Entry& item) { return item.target == target; });
}


void
NodeWatchers::Listed(const node_ref& node, const BMessenger& target)
{
	TargetNodes& own = fByTarget[target];
	own.nodes.push_back(node);
	own.live++;
}


void
NodeWatchers::Unlisted(const BMessenger& target)
{
	auto found = fByTarget.find(target);
	if (found == fByTarget.end())
		return;
	TargetNodes& own = found->second;
	if (--own.live == 0) {
		fByTarget.erase(found);
		return;
	}
	if (own.nodes.size() < 2 * own.live + 1024)
		return;
	// Those still watched, once each (a node watched, stopped and watched
	// again is listed twice).
	std::erase_if(own.nodes, [&](const node_ref& node) { return !WatchedBy(node, target); });
	std::sort(own.nodes.begin(), own.nodes.end());
	own.nodes.erase(std::unique(own.nodes.begin(), own.nodes.end()), own.nodes.end());
}


status_t
NodeWatchers::Stop(const node_ref& node, const BMessenger& target)
{
	std::lock_guard lock(fLock);
	auto found = fWatches.find(node);
	if (found == fWatches.end())
		return B_BAD_VALUE;
	auto& watches = found->second;
	auto watch = std::find_if(watches.begin(), watches.end(),
		[&](const Entry& item) { return item.target == target; });
	if (watch == watches.end())
		return B_BAD_VALUE;
	watches.erase(watch);
	if (watches.empty())
		fWatches.erase(found);
	Unlisted(target);
	return B_OK;
}


void
NodeWatchers::StopAll(const BMessenger& target)
{
	std::lock_guard lock(fLock);
	StopAllLocked(target);
}


void
NodeWatchers::StopAllLocked(const BMessenger& target)
{
	auto own = fByTarget.find(target);
	if (own == fByTarget.end())
		return;
	for (const node_ref& node : own->second.nodes) {
		auto found = fWatches.find(node);
		if (found == fWatches.end())
			continue;
		auto& watches = found->second;
		std::erase_if(watches, [&](const Entry& item) { return item.target == target; });
		if (watches.empty())
			fWatches.erase(found);
	}
	fByTarget.erase(own);
}


void
NodeWatchers::ForgetVolume(dev_t device)
{
	std::lock_guard lock(fLock);
	std::erase_if(fWatches, [device](const auto& item) { return item.first.device == device; });
	for (auto target = fByTarget.begin(); target != fByTarget.end();) {
		TargetNodes& own = target->second;
		std::erase_if(own.nodes, [device](const node_ref& node) { return node.device == device; });
		std::sort(own.nodes.begin(), own.nodes.end());
		own.nodes.erase(std::unique(own.nodes.begin(), own.nodes.end()), own.nodes.end());
		// What is left is on other volumes, each node still watched or not.
		own.live = size_t(std::count_if(own.nodes.begin(), own.nodes.end(),
			[&](const node_ref& node) { return WatchedBy(node, target->first); }));
		target = own.live == 0 ? fByTarget.erase(target) : std::next(target);
	}
}


void
NodeWatchers::Collect(const node_ref& node, uint32 flag, std::vector<BMessenger>& targets) const
{
	auto found = fWatches.find(node);
	if (found == fWatches.end())
		return;
	for (const Entry& watch : found->second) {
		if (!watch.quiet && (watch.flags & flag) != 0)
			AddUnique(targets, watch.target);
	}
}


bool
NodeWatchers::IsEmpty() const
{
	std::lock_guard lock(fLock);
	return fWatches.empty();
}


bool
NodeWatchers::Watches(const node_ref& node, uint32 flag, const BMessenger& target) const
{
	std::lock_guard lock(fLock);
	auto found = fWatches.find(node);
	return found != fWatches.end()
		&& std::any_of(found->second.begin(), found->second.end(), [&](const Entry& watch) {
			return !watch.quiet && (watch.flags & flag) != 0 && watch.target == target;
		});
}


void
NodeWatchers::Send(const std::vector<BMessenger>& targets, BMessage& message)
{
	for (const BMessenger& target : targets) {
		// Asynchronous into an unbounded queue: never waits for the target.
		if (target.SendMessage(&message, static_cast<BHandler*>(nullptr)) == B_BAD_PORT_ID)
			StopAllLocked(target);
	}
}


void
NodeWatchers::Gone(dev_t device, const IndexChange& removal, const VolumeIndex& index)
{
	// Held for one node at a time: a window stopping its watches waits for
	// one lookup, not for the batch.
	std::lock_guard lock(fLock);
	auto found = fWatches.find(node_ref(device, ino_t(removal.node)));
	if (found != fWatches.end() && index.Entries().FindInode(removal.node) == EntryTable::kNone) {
		for (Entry& watch : found->second)
			watch.quiet = true;
	}
}


void
NodeWatchers::Deliver(dev_t device, const IndexChange& change)
{
	std::lock_guard lock(fLock);
	if (fWatches.empty())
		return;
	const node_ref node(device, ino_t(change.node));
	std::vector<BMessenger> targets;
	BMessage message(B_NODE_MONITOR);
	switch (change.kind) {
		case IndexChange::Kind::kCreated:
			Collect(node_ref(device, ino_t(change.toFolder)), B_WATCH_DIRECTORY, targets);
			if (targets.empty())
				return;
			message.AddInt32("opcode", B_ENTRY_CREATED);
			message.AddInt32("device", int32(device));
			message.AddInt64("directory", int64(change.toFolder));
			message.AddInt64("node", int64(change.node));
			message.AddString("name", change.name.c_str());
			Send(targets, message);
			return;

		case IndexChange::Kind::kRemoved: {
			Collect(node_ref(device, ino_t(change.fromFolder)), B_WATCH_DIRECTORY, targets);
			Collect(node, B_WATCH_NAME, targets);
			if (!targets.empty()) {
				message.AddInt32("opcode", B_ENTRY_REMOVED);
				message.AddInt32("device", int32(device));
				message.AddInt64("directory", int64(change.fromFolder));
				message.AddInt64("node", int64(change.node));
				// Which link went, where the node has several.
				message.AddString("name", change.name.c_str());
				Send(targets, message);
			}
			return;
		}

		case IndexChange::Kind::kMoved:
			Collect(node, B_WATCH_NAME, targets);
			Collect(node_ref(device, ino_t(change.fromFolder)), B_WATCH_DIRECTORY, targets);
			Collect(node_ref(device, ino_t(change.toFolder)), B_WATCH_DIRECTORY, targets);
			if (!targets.empty()) {
				message.AddInt32("opcode", B_ENTRY_MOVED);
				message.AddInt32("device", int32(device));
				message.AddInt64("from directory", int64(change.fromFolder));
				message.AddInt64("to directory", int64(change.toFolder));
				message.AddInt64("node", int64(change.node));
				message.AddString("name", change.name.c_str());
				message.AddString("from name", change.fromName.c_str());
				Send(targets, message);
			}
			break;

		case IndexChange::Kind::kChanged:
			break;
	}

	if (change.statChanged) {
		targets.clear();
		Collect(node, B_WATCH_STAT, targets);
		if (!targets.empty()) {
			BMessage stat(B_NODE_MONITOR);
			stat.AddInt32("opcode", B_STAT_CHANGED);
			stat.AddInt32("device", int32(device));
			stat.AddInt64("node", int64(change.node));
			Send(targets, stat);
		}
	}
	if (change.attributes.empty())
		return;
	targets.clear();
	Collect(node, B_WATCH_ATTR, targets);
	for (const uint32 attribute : change.attributes) {
		if (targets.empty())
			break;
		BMessage attr(B_NODE_MONITOR);
		attr.AddInt32("opcode", B_ATTR_CHANGED);
		attr.AddInt32("device", int32(device));
		attr.AddInt64("node", int64(change.node));
		attr.AddString("attr", AttributeNames::Default().Name(attribute).c_str());
		Send(targets, attr);
	}
}

}	// namespace platform
