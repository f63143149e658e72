// What a result view and its background adder share, and what the view
// keeps of node events that arrive before its initial fetch is applied.
#pragma once

#include <EntryRef.h>
#include <Messenger.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <unordered_map>

namespace results_private {

// The view holds one, the adder thread another, so whichever ends last
// frees it. The adder reads the view's members only while it holds
// `working` with `viewGone` false, or while it holds the window's lock: the
// destructor sets `viewGone` and then takes `working`, so it never frees
// what the adder is reading, and the adder never sleeps through it.
struct AdderLink {
	std::atomic<bool> viewGone = false;
	// Held by the adder while it reads the view outside the window's lock;
	// never held while waiting for the window.
	std::mutex working;
	std::condition_variable wake;
	bool started = false;
	// Whether the view is on screen, kept by the view's Show and Hide: its
	// adder is served first.
	std::atomic<bool> shown = false;
	// The adder's own copy of the view's messenger, safe to test for
	// validity whatever became of the view.
	BMessenger view;
	// Set by the view when rows wait to be built again: the adder comes
	// for them without waiting out its pause.
	std::atomic<bool> rowsStale = false;
	// Those rows, each with what of it to read again, handed over as one
	// table while the view answers a fetch request (the reply then says
	// "stale"), not entry by entry through the reply.
	std::mutex handOver;
	std::unordered_map<entry_ref, uint64> staleRows;
};

// The latest of what the node monitor said about a node that was not yet a
// known match: the initial fetch may list the node under a name that no
// longer holds, or with values that have changed.
struct EarlyNodeEvent {
	bool queryUpdated = false;	// a live query reported it: that is the newer word
	bool removed = false;
	bool changed = false;
	bool moved = false;
	entry_ref movedTo;
};

}	// namespace results_private
