// Node monitoring: ask for B_NODE_MONITOR messages about a node (its renames
// and moves, stat and attribute changes) or about the entries of a folder.
//
// Messages carry "opcode" (int32) and "device" (int32), with
//   B_ENTRY_CREATED  "directory" (int64), "node" (int64), "name" (string)
//   B_ENTRY_REMOVED  "directory" (int64), "node" (int64)
//   B_ENTRY_MOVED    "from directory", "to directory", "node" (int64), "name"
//   B_STAT_CHANGED   "node" (int64)
//   B_ATTR_CHANGED   "node" (int64), "attr" (string)
// A watch follows its node across renames and moves; messages reach the
// target in the order the changes happened. Sending never waits for the
// target, so a slow looper cannot hold up the monitor.
#pragma once

#include <EntryRef.h>
#include <Messenger.h>
#include <SupportDefs.h>

class BHandler;
class BLooper;

enum {
	B_STOP_WATCHING = 0x0000,
	B_WATCH_NAME = 0x0001,
	B_WATCH_STAT = 0x0002,
	B_WATCH_ATTR = 0x0004,
	B_WATCH_DIRECTORY = 0x0008,
	B_WATCH_ALL = 0x000f,
	B_WATCH_MOUNT = 0x0010,
};

enum {
	B_ENTRY_CREATED = 1,
	B_ENTRY_REMOVED = 2,
	B_ENTRY_MOVED = 3,
	B_STAT_CHANGED = 4,
	B_ATTR_CHANGED = 5,
	B_DEVICE_MOUNTED = 6,
	B_DEVICE_UNMOUNTED = 7,
};

// flags B_STOP_WATCHING ends this target's watch of the node (B_BAD_VALUE
// when it had none); other flags replace the target's flags for the node.
// Nodes are followed through their volume's index, so only nodes of query
// volumes can be watched (B_UNSUPPORTED for others); B_WATCH_MOUNT alone is
// accepted and reports nothing.
status_t watch_node(const node_ref* node, uint32 flags, BMessenger target);
status_t watch_node(const node_ref* node, uint32 flags, const BHandler* handler,
	const BLooper* looper = nullptr);

// Ends every watch of the target.
status_t stop_watching(BMessenger target);
status_t stop_watching(const BHandler* handler, const BLooper* looper = nullptr);
