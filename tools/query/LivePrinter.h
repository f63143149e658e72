// LivePrinter: the looper that a live query's updates and the node monitor's
// moves are sent to; it reads each message and hands it to LiveEntries,
// which prints the lines.
#pragma once

#include "LiveEntries.h"

#include <Looper.h>

#include <atomic>
#include <memory>

namespace querytool {

class LivePrinter : public BLooper {
public:
	LivePrinter();

	// Only with the looper locked: the first list is announced through it
	// while the looper is held, so that no update is printed before it.
	LiveEntries& Entries() { return *fEntries; }

	// Asks for entries whose folder could not be found to be tried again;
	// any thread, as often as it likes: it does nothing while there are none.
	void SettleSoon();

	void MessageReceived(BMessage* message) override;

protected:
	// Unsettled entries are tried again, and output is flushed, once per
	// batch of messages.
	void DispatchBatchDone() override;

private:
	void QueryUpdate(const BMessage& message);
	void NodeMoved(const BMessage& message);

	std::unique_ptr<LiveEntries> fEntries;
	std::atomic<bool> fUnsettled{true};
};

}	// namespace querytool
