// SendOwned: hands a message that was built only to be sent to its target
// as it is, where BMessenger::SendMessage delivers a copy; for senders of
// many messages (the index service's live query updates).
#pragma once

#include <Message.h>
#include <Messenger.h>

#include <memory>

namespace platform {

// As target.SendMessage(message.get(), (BHandler*)nullptr): asynchronous,
// replies go to the application.
[[nodiscard]] status_t SendOwned(const BMessenger& target, std::unique_ptr<BMessage> message);

}	// namespace platform
