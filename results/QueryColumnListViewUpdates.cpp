// Live updates: the view's records and rows follow the live queries (entries
// that start or stop matching) and the node monitor (matches removed, moved,
// renamed or changed); new matches wait for the background adder, which asks
// for them with a fetch request; every query update is reported as a count.

#include "QueryColumnListView.h"

#include "BackgroundAdder.h"
#include "EntryWatch.h"

#include <AppDefs.h>
#include <Errors.h>
#include <Message.h>
#include <NodeMonitor.h>
#include <Path.h>

#include <cstdio>
#include <cstring>


namespace {

BString
FullPath(const entry_ref& ref)
{
	BPath path(&ref);
	return BString(path.Path() != nullptr ? path.Path() : ref.name != nullptr ? ref.name : "");
}

}	// namespace


void
QueryColumnListView::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case B_QUERY_UPDATE:
			HandleQueryUpdate(message);
			break;
		case B_NODE_MONITOR:
			HandleNodeMonitor(message);
			break;
		case kFetchRequestMessage:
			HandleFetchRequest(message);
			break;
		case kAddRequestMessage:
		{
			entry_ref ref;
			if (message->FindRef("ref", &ref) == B_OK)
				(void)AddRowByRef(&ref);
			break;
		}
		case kOpenSelectionMessage:
			OpenSelection();
			break;
		case kLaunchActionMessage:
			LaunchAction(message);
			break;
		default:
			BColumnListView::MessageReceived(message);
			break;
	}
}


void
QueryColumnListView::HandleQueryUpdate(BMessage* message)
{
	int32 opcode;
	if (message->FindInt32("opcode", &opcode) != B_OK)
		return;

	int32 device;
	int64 node;
	if (opcode == B_ENTRY_CREATED) {
		int64 directory;
		const char* name;
		if (message->FindInt32("device", &device) == B_OK
			&& message->FindInt64("directory", &directory) == B_OK
			&& message->FindString("name", &name) == B_OK
			&& message->FindInt64("node", &node) == B_OK) {
			result entry{entry_ref(dev_t(device), ino_t(directory), name),
				node_ref(dev_t(device), ino_t(node))};
			fResults.Put(entry);
			fPendingRefs.push_back(entry.ref);
			NoteEarlyNodeEvent(entry.node, B_QUERY_UPDATE, message);
			status_t status = watch_node(&entry.node, kEntryWatchFlags, BMessenger(this));
			if (status != B_OK) {
				printf("Error starting node monitor for \"%s\": %s\n",
					FullPath(entry.ref).String(), strerror(status));
			}
		}
	} else if (opcode == B_ENTRY_REMOVED) {
		if (message->FindInt32("device", &device) == B_OK
			&& message->FindInt64("node", &node) == B_OK) {
			const node_ref removed{dev_t(device), ino_t(node)};
			NoteEarlyNodeEvent(removed, B_QUERY_UPDATE, message);
			result gone;
			bool nodeLeft = false;
			if (fResults.TakeNamedWithNode(removed, message, "directory", "name", &gone,
					&nodeLeft)) {
				(void)RemoveRowByRef(&gone.ref);
				// Another link of the node may still match, and its row
				// follows the node through the same watch.
				if (!nodeLeft) {
					status_t status = StopWatchingRecord(gone.node);
					if (status != B_OK) {
						printf("Error stopping node monitor for \"%s\": %s\n",
							FullPath(gone.ref).String(), strerror(status));
					}
				}
			}
		}
	}

	SendCountReport();
}


void
QueryColumnListView::HandleNodeMonitor(BMessage* message)
{
	int32 opcode;
	if (message->FindInt32("opcode", &opcode) != B_OK || opcode < B_ENTRY_REMOVED
		|| opcode > B_ATTR_CHANGED)
		return;
	if (opcode == B_ENTRY_MOVED)
		message->PrintToStream();

	int32 device;
	int64 node;
	if (message->FindInt32("device", &device) != B_OK
		|| message->FindInt64("node", &node) != B_OK)
		return;
	const node_ref target{dev_t(device), ino_t(node)};

	switch (opcode) {
		case B_ENTRY_REMOVED:
		{
			NoteEarlyNodeEvent(target, opcode, message);
			result gone;
			bool nodeLeft = false;
			if (fResults.TakeNamedWithNode(target, message, "directory", "name", &gone,
					&nodeLeft)) {
				(void)RemoveRowByRef(&gone.ref);
				// The live query's removal, when it comes after this one,
				// finds no record and so would leave the watch behind.
				if (!nodeLeft)
					(void)StopWatchingRecord(target);
			}
			break;
		}
		case B_ENTRY_MOVED:
		{
			int64 from;
			const char* name;
			if (message->FindInt64("from directory", &from) != B_OK
				|| message->FindString("name", &name) != B_OK)
				return;
			NoteEarlyNodeEvent(target, opcode, message);
			int64 to;
			const bool folder = fFolderWatches.Watches(target);
			if (folder && message->FindInt64("to directory", &to) == B_OK)
				FolderMoved(target, node_ref(dev_t(device), ino_t(to)));
			const result* entry
				= fResults.NamedWithNode(target, message, "from directory", "from name");
			if (entry == nullptr) {
				if (!folder)
					fUnknownMoves++;
				return;
			}
			const entry_ref old = entry->ref;
			(void)RemoveRowByRef(const_cast<entry_ref*>(&old));
			fResults.Erase(old);
			if (message->FindInt64("to directory", &to) != B_OK)
				return;
			result moved{entry_ref(dev_t(device), ino_t(to), name), target};
			fResults.Put(moved);
			(void)AddRowByRef(&moved.ref);
			break;
		}
		case B_STAT_CHANGED:
		case B_ATTR_CHANGED:
		{
			NoteEarlyNodeEvent(target, opcode, message);
			// Every link of the node shows the node's size and attributes.
			ReadRowsAgain(fResults.RefsWithNode(target), PartsChangedBy(opcode, message));
			break;
		}
	}
}


// A change of stat data touches the stat cells; a change of an attribute
// shown in a column touches that cell and the stat cells (its change time
// moved). The file type's and the icon's attributes change the Kind and the
// icon: the whole row is read again for any of the system's own attributes.
// Any other attribute shows in the row only through the change time.
QueryColumnListView::StaleParts
QueryColumnListView::PartsChangedBy(int32 opcode, const BMessage* message) const
{
	if (opcode == B_STAT_CHANGED)
		return kStaleStat;
	const char* attribute = nullptr;
	if (message->FindString("attr", &attribute) != B_OK || strncmp(attribute, "BEOS:", 5) == 0)
		return kStaleWhole;
	auto column = fFieldIndexByAttr.find(BString(attribute));
	if (column == fFieldIndexByAttr.end())
		return kStaleStat;
	if (column->second < 0 || column->second >= kStaleFieldLimit)
		return kStaleWhole;
	return kStaleStat | (StaleParts(1) << column->second);
}


void
QueryColumnListView::NoteEarlyNodeEvent(const node_ref& node, int32 opcode, BMessage* message)
{
	// Only news about nodes that the initial fetch may list under an older
	// name or older values matters, and only until that fetch is applied.
	if (fInitialFetchApplied || fAdderThread < 0)
		return;
	if (opcode != B_QUERY_UPDATE && fResults.HasNode(node))
		return;
	results_private::EarlyNodeEvent& event = fEarlyNodeEvents[node];
	switch (opcode) {
		case B_QUERY_UPDATE:
			event.queryUpdated = true;
			break;
		case B_ENTRY_REMOVED:
			event.removed = true;
			break;
		case B_ENTRY_MOVED:
		{
			int64 to;
			const char* name;
			if (message->FindInt64("to directory", &to) == B_OK
				&& message->FindString("name", &name) == B_OK) {
				event.moved = true;
				event.movedTo = entry_ref(node.device, ino_t(to), name);
			} else
				event.removed = true;	// moved out of sight
			break;
		}
		default:
			event.changed = true;
			break;
	}
}


void
QueryColumnListView::ReadRowsAgain(const std::vector<entry_ref>& refs, StaleParts parts)
{
	// By the adder where there is one: a burst of changes then costs the
	// window a cell swap each, not a build each, and a row changed many
	// times is read once. A record without its row yet counts too: the
	// adder may be building the row from what was there before.
	if (fAdderLink == nullptr || fAdderThread < 0) {
		for (entry_ref ref : refs) {
			(void)RemoveRowByRef(&ref);
			(void)AddRowByRef(&ref);
		}
		return;
	}
	for (const entry_ref& ref : refs)
		fStaleRows[ref] |= parts;
	if (!fStaleRows.empty()) {
		fAdderLink->rowsStale = true;
		fAdderLink->wake.notify_all();
	}
}


void
QueryColumnListView::HandleFetchRequest(BMessage* message)
{
	BMessage reply(B_REPLY);
	for (const entry_ref& ref : fPendingRefs)
		reply.AddRef("ref", &ref);
	fPendingRefs.clear();
	if (!fStaleRows.empty() && fAdderLink != nullptr) {
		std::lock_guard handOver(fAdderLink->handOver);
		if (fAdderLink->staleRows.empty())
			fAdderLink->staleRows.swap(fStaleRows);
		else {
			for (const auto& [ref, parts] : fStaleRows)
				fAdderLink->staleRows[ref] |= parts;
		}
		reply.AddBool("stale", true);
	}
	fStaleRows.clear();
	if (fInitialFetchPending) {
		reply.AddBool("initial", true);
		fInitialFetchPending = false;
	}
	(void)message->SendReply(&reply, static_cast<BHandler*>(nullptr), B_INFINITE_TIMEOUT);
}


void
QueryColumnListView::SendCountReport()
{
	if (fNotifyMessenger == nullptr || !fNotifyMessenger->IsValid() || fNotifyMessage == nullptr)
		return;
	BMessage report(*fNotifyMessage);
	report.AddInt32("qclvCount", int32(fResults.Size()));
	(void)fNotifyMessenger->SendMessage(&report, static_cast<BHandler*>(nullptr),
		B_INFINITE_TIMEOUT);
}
