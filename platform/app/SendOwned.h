// SendOwned: hands a message that was built only to be sent to its target
// as it is, where BMessenger::SendMessage delivers a copy; for senders of
// many messages (the index service's live query updates).
#pragma once

#include <Message.h>
#include <Messenger.h>

#include <memory>
#include <vector>

namespace platform {

struct LooperState;

// As target.SendMessage(message.get(), (BHandler*)nullptr): asynchronous,
// replies go to the application.
[[nodiscard]] status_t SendOwned(const BMessenger& target, std::unique_ptr<BMessage> message);

// While one lives on a thread, a looper asleep on an empty queue that the
// thread's messages reach is woken once, as the scope ends or as a few
// dozen messages wait for it, where each message would wake it with a
// system call: for a sender of a batch of messages that waits for none of
// their targets meanwhile. A message whose sender waits for its reply
// wakes its looper at once.
class HeldWakeups {
public:
	HeldWakeups();
	~HeldWakeups();
	HeldWakeups(const HeldWakeups&) = delete;
	HeldWakeups& operator=(const HeldWakeups&) = delete;

	// The scope of the calling thread, or null.
	static HeldWakeups* Current();
	void Hold(std::shared_ptr<LooperState> looper);

private:
	HeldWakeups* fOuter;
	std::vector<std::shared_ptr<LooperState>> fLoopers;
};

}	// namespace platform
