#include "LivePrinter.h"

#include <AppDefs.h>
#include <Message.h>
#include <NodeMonitor.h>

#include <cstdio>

namespace querytool {

namespace {

constexpr uint32 kSettle = 'qsET';

}	// namespace


LivePrinter::LivePrinter()
	:
	BLooper("query printer")
{
	fEntries = std::make_unique<LiveEntries>(BMessenger(this), stdout);
}


void
LivePrinter::SettleSoon()
{
	if (fUnsettled.load())
		PostMessage(kSettle);
}


void
LivePrinter::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case B_QUERY_UPDATE:
			QueryUpdate(*message);
			break;
		case B_NODE_MONITOR:
			NodeMoved(*message);
			break;
		case kSettle:
			break;	// done after the batch
		default:
			BLooper::MessageReceived(message);
			break;
	}
}


void
LivePrinter::DispatchBatchDone()
{
	fEntries->Settle();
	fUnsettled.store(fEntries->HasUnsettled());
	fflush(stdout);
}


void
LivePrinter::QueryUpdate(const BMessage& message)
{
	int32 opcode, device;
	int64 node, directory;
	if (message.FindInt32("opcode", &opcode) != B_OK
		|| message.FindInt32("device", &device) != B_OK
		|| message.FindInt64("node", &node) != B_OK)
		return;
	const node_ref ref{dev_t(device), ino_t(node)};
	const char* name = nullptr;
	const bool named = message.FindInt64("directory", &directory) == B_OK
		&& message.FindString("name", &name) == B_OK;
	if (opcode == B_ENTRY_CREATED) {
		if (named)
			fEntries->Announce(ref, entry_ref(dev_t(device), ino_t(directory), name), "+ ");
	} else if (opcode == B_ENTRY_REMOVED) {
		// Which link stopped matching, when the update says; else the node's first.
		const entry_ref link = named ? entry_ref(dev_t(device), ino_t(directory), name)
			: entry_ref();
		fEntries->Stopped(ref, named ? &link : nullptr);
	}
}


void
LivePrinter::NodeMoved(const BMessage& message)
{
	int32 opcode, device;
	int64 node, from, to;
	const char* name;
	if (message.FindInt32("opcode", &opcode) != B_OK || opcode != B_ENTRY_MOVED
		|| message.FindInt32("device", &device) != B_OK
		|| message.FindInt64("node", &node) != B_OK
		|| message.FindInt64("from directory", &from) != B_OK
		|| message.FindInt64("to directory", &to) != B_OK
		|| message.FindString("name", &name) != B_OK)
		return;
	fEntries->Moved(node_ref(dev_t(device), ino_t(node)), ino_t(from),
		entry_ref(dev_t(device), ino_t(to), name));
}

}	// namespace querytool
