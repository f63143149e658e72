// A looper that keeps a copy of every message it receives, so that a test
// can wait for what was sent to a target and read it back; and a running one
// for the length of a scope.
#pragma once

#include "Eventually.h"
#include "WindowCloser.h"

#include <Looper.h>
#include <Message.h>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace testsupport {

class MessageRecorder : public BLooper {
public:
	MessageRecorder();

	void MessageReceived(BMessage* message) override;

	// What arrived so far, in the order it arrived.
	std::vector<BMessage> Messages() const;
	size_t Count() const;
	size_t Count(uint32 what) const;
	void Clear();

	// Waits until at least count messages arrived, of any code or of one.
	::testing::AssertionResult WaitForCount(size_t count, Patience patience = kPatience);
	::testing::AssertionResult WaitFor(uint32 what, size_t count = 1,
		Patience patience = kPatience);

	// The first message with that code not taken yet, taken; waits for one
	// to arrive, and gives none when the deadline passes first.
	std::optional<BMessage> Take(uint32 what, Patience patience = kPatience);
	// Every message with that code that has arrived, taken.
	std::vector<BMessage> TakeAll(uint32 what);

	// Returns once everything sent to the recorder before has arrived.
	void Sync();

private:
	mutable std::mutex fLock;
	std::vector<BMessage> fMessages;
};


// A recorder that runs from construction, quit and gone when the object goes.
class ScopedRecorder {
public:
	ScopedRecorder();

	MessageRecorder* operator->() const { return fRecorder.get(); }
	MessageRecorder* Get() const { return fRecorder.get(); }

private:
	std::unique_ptr<MessageRecorder, WindowCloser> fRecorder;
};

}	// namespace testsupport
