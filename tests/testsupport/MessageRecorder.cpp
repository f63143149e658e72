#include "MessageRecorder.h"

#include <AppDefs.h>
#include <Messenger.h>

#include <algorithm>
#include <string>

namespace testsupport {

namespace {

// What Sync sends; answered, never recorded.
constexpr uint32 kSync = FourCC("rsyn");


std::string
CodeText(uint32 what)
{
	std::string text = "'";
	for (int shift = 24; shift >= 0; shift -= 8)
		text += char(what >> shift);
	return text + "'";
}

}	// namespace


MessageRecorder::MessageRecorder()
	:
	BLooper("message recorder")
{
}


void
MessageRecorder::MessageReceived(BMessage* message)
{
	if (message->what == kSync) {
		(void)message->SendReply(B_NO_REPLY);
		return;
	}
	std::lock_guard<std::mutex> lock(fLock);
	fMessages.push_back(*message);
}


std::vector<BMessage>
MessageRecorder::Messages() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fMessages;
}


size_t
MessageRecorder::Count() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fMessages.size();
}


size_t
MessageRecorder::Count(uint32 what) const
{
	std::lock_guard<std::mutex> lock(fLock);
	return size_t(std::count_if(fMessages.begin(), fMessages.end(),
		[what](const BMessage& message) { return message.what == what; }));
}


void
MessageRecorder::Clear()
{
	std::lock_guard<std::mutex> lock(fLock);
	fMessages.clear();
}


::testing::AssertionResult
MessageRecorder::WaitForCount(size_t count, Patience patience)
{
	const std::string awaited = std::to_string(count) + " messages";
	return Eventually([&] { return Count() >= count; }, awaited.c_str(), patience)
		<< " (" << Count() << " arrived)";
}


::testing::AssertionResult
MessageRecorder::WaitFor(uint32 what, size_t count, Patience patience)
{
	const std::string awaited = std::to_string(count) + " messages " + CodeText(what);
	return Eventually([&] { return Count(what) >= count; }, awaited.c_str(), patience)
		<< " (" << Count(what) << " arrived)";
}


std::optional<BMessage>
MessageRecorder::Take(uint32 what, Patience patience)
{
	std::optional<BMessage> taken;
	(void)WaitUntil([&] {
		std::lock_guard<std::mutex> lock(fLock);
		auto found = std::find_if(fMessages.begin(), fMessages.end(),
			[what](const BMessage& message) { return message.what == what; });
		if (found == fMessages.end())
			return false;
		taken = *found;
		fMessages.erase(found);
		return true;
	}, patience);
	return taken;
}


std::vector<BMessage>
MessageRecorder::TakeAll(uint32 what)
{
	std::lock_guard<std::mutex> lock(fLock);
	std::vector<BMessage> taken;
	auto kept = std::stable_partition(fMessages.begin(), fMessages.end(),
		[what](const BMessage& message) { return message.what != what; });
	taken.assign(kept, fMessages.end());
	fMessages.erase(kept, fMessages.end());
	return taken;
}


void
MessageRecorder::Sync()
{
	BMessage sync(kSync);
	BMessage reply;
	EXPECT_EQ(BMessenger(this).SendMessage(&sync, &reply), B_OK);
}


ScopedRecorder::ScopedRecorder()
	:
	fRecorder(new MessageRecorder)
{
	fRecorder->Run();
}

}	// namespace testsupport

