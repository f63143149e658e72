// Messengers and replies on real loopers: synchronous round trips, senders
// that give up, targets that quit, and many threads at once.

#include "TestLoopers.h"

#include <testsupport/Eventually.h>

#include <AppDefs.h>
#include <SendOwned.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

using apptest::FunctionHandler;
using apptest::FunctionLooper;
using apptest::Gate;

namespace {

// A running looper that answers 'echo' with the same "value", and whose
// other behaviour a test adds.
class EchoFixture : public testing::Test {
protected:
	void SetUp() override
	{
		fLooper = new FunctionLooper([this](FunctionLooper* self, BMessage* message) {
			if (message->what == 'echo') {
				BMessage reply(B_REPLY);
				reply.AddInt32("value", message->GetInt32("value", -1));
				reply.AddBool("wasWaiting", message->IsSourceWaiting());
				message->SendReply(&reply);
				return;
			}
			if (fOther)
				fOther(self, message);
			else
				self->BLooper::MessageReceived(message);
		}, &fDestroyed);
		fMessenger = BMessenger(fLooper);
		ASSERT_GE(fLooper->Run(), 0);
	}

	void TearDown() override
	{
		if (fMessenger.IsValid())
			apptest::QuitThrough(fMessenger);
		EXPECT_EVENTUALLY(fDestroyed.load());
	}

	FunctionLooper* fLooper = nullptr;
	BMessenger fMessenger;
	std::atomic<bool> fDestroyed{false};
	std::function<void(FunctionLooper*, BMessage*)> fOther;
};


TEST_F(EchoFixture, SynchronousSendReturnsTheReply)
{
	BMessage message('echo');
	message.AddInt32("value", 42);
	BMessage reply;
	ASSERT_EQ(fMessenger.SendMessage(&message, &reply), B_OK);
	EXPECT_EQ(reply.what, uint32(B_REPLY));
	EXPECT_EQ(reply.GetInt32("value", 0), 42);
	EXPECT_TRUE(reply.GetBool("wasWaiting", false));
	EXPECT_TRUE(reply.IsReply());
	EXPECT_FALSE(reply.IsSourceWaiting());
}


TEST_F(EchoFixture, UnderstoodByNobodyGetsNotUnderstood)
{
	BMessage reply;
	ASSERT_EQ(fMessenger.SendMessage('huh?', &reply), B_OK);
	EXPECT_EQ(reply.what, uint32(B_MESSAGE_NOT_UNDERSTOOD));
}


TEST_F(EchoFixture, MessageDroppedWithoutReplyWakesTheSender)
{
	fOther = [](FunctionLooper*, BMessage*) {};
	BMessage reply('keep');
	EXPECT_EQ(fMessenger.SendMessage('drop', &reply), B_BAD_REPLY);
	EXPECT_EQ(reply.what, uint32(B_NO_REPLY));
}


TEST_F(EchoFixture, ReplyToASenderWhoTimedOutDoesNoHarm)
{
	// Shared with the helper thread, which may outlive the test body.
	struct State {
		Gate senderGaveUp;
		Gate replied;
		std::atomic<status_t> lateReply{B_OK};
		std::atomic<bool> stillWaiting{true};
	};
	auto state = std::make_shared<State>();
	fOther = [state](FunctionLooper* self, BMessage* message) {
		if (message->what != 'slow')
			return;
		std::unique_ptr<BMessage> kept(self->DetachCurrentMessage());
		std::thread([state, kept = std::move(kept)] {
			state->senderGaveUp.Wait();
			state->stillWaiting = kept->IsSourceWaiting();
			state->lateReply = kept->SendReply(B_REPLY);
			state->replied.Open();
		}).detach();
	};
	BMessage message('slow');
	BMessage reply;
	EXPECT_EQ(fMessenger.SendMessage(&message, &reply, B_INFINITE_TIMEOUT, 20000),
		B_TIMED_OUT);
	state->senderGaveUp.Open();
	ASSERT_TRUE(state->replied.Wait());
	EXPECT_FALSE(state->stillWaiting.load());
	EXPECT_NE(state->lateReply.load(), B_OK);
}


TEST_F(EchoFixture, DetachedMessageCanBeAnsweredLaterFromAnotherThread)
{
	fOther = [&](FunctionLooper* self, BMessage* message) {
		if (message->what != 'letr')
			return;
		std::unique_ptr<BMessage> kept(self->DetachCurrentMessage());
		std::thread([kept = std::move(kept)] {
			BMessage reply(B_REPLY);
			reply.AddString("from", "helper");
			EXPECT_EQ(kept->SendReply(&reply), B_OK);
			EXPECT_EQ(kept->SendReply(&reply), B_DUPLICATE_REPLY);
		}).detach();
	};
	BMessage reply;
	ASSERT_EQ(fMessenger.SendMessage('letr', &reply), B_OK);
	EXPECT_STREQ(reply.GetString("from", ""), "helper");
}


TEST_F(EchoFixture, SynchronousSendToOwnLooperFromItsThreadFails)
{
	std::atomic<status_t> result{B_OK};
	Gate done;
	fOther = [&](FunctionLooper* self, BMessage* message) {
		if (message->what != 'self')
			return;
		BMessage reply;
		result = BMessenger(self).SendMessage('echo', &reply);
		done.Open();
	};
	ASSERT_EQ(fMessenger.SendMessage('self'), B_OK);
	ASSERT_TRUE(done.Wait());
	EXPECT_EQ(result.load(), B_MESSAGE_TO_SELF);
}


TEST_F(EchoFixture, SynchronousSendWhileHoldingTheTargetsLockFails)
{
	ASSERT_TRUE(fLooper->Lock());
	BMessage reply;
	EXPECT_EQ(fMessenger.SendMessage('echo', &reply), B_WOULD_BLOCK);
	fLooper->Unlock();
	EXPECT_EQ(fMessenger.SendMessage('echo', &reply), B_OK);
}


TEST_F(EchoFixture, TargetQuittingWithoutReplyEndsTheWait)
{
	fOther = [](FunctionLooper* self, BMessage* message) {
		if (message->what == 'quit')
			self->Quit();
	};
	BMessage reply;
	EXPECT_EQ(fMessenger.SendMessage('quit', &reply), B_BAD_REPLY);
	EXPECT_EQ(reply.what, uint32(B_NO_REPLY));
}


TEST_F(EchoFixture, QueuedSynchronousSendFailsWhenTheTargetQuitsFirst)
{
	Gate holding, queued;
	fOther = [&](FunctionLooper* self, BMessage* message) {
		if (message->what != 'hold')
			return;
		holding.Open();
		queued.Wait();
		self->Quit();
	};
	ASSERT_EQ(fMessenger.SendMessage('hold'), B_OK);
	ASSERT_TRUE(holding.Wait());
	status_t result = B_OK;
	BMessage reply;
	std::thread sender([&] { result = fMessenger.SendMessage('echo', &reply); });
	ASSERT_EVENTUALLY(fLooper->IsMessageWaiting());
	queued.Open();
	sender.join();
	EXPECT_EQ(result, B_BAD_PORT_ID);
	EXPECT_EQ(reply.what, uint32(B_NO_REPLY));
}


TEST_F(EchoFixture, SendToAGoneLooperFailsAtOnce)
{
	BMessenger copy = fMessenger;
	ASSERT_TRUE(apptest::QuitThrough(fMessenger));
	EXPECT_FALSE(copy.IsValid());
	BMessage reply;
	EXPECT_EQ(copy.SendMessage('echo'), B_BAD_PORT_ID);
	EXPECT_EQ(copy.SendMessage('echo', &reply), B_BAD_PORT_ID);
	EXPECT_FALSE(copy.LockTarget());
	BLooper* looper = fLooper;
	EXPECT_EQ(copy.Target(&looper), nullptr);
	EXPECT_EQ(looper, nullptr);
}


TEST_F(EchoFixture, AsynchronousRepliesGoToTheReplyHandler)
{
	std::atomic<int32> value{0};
	std::atomic<bool> isReply{false};
	auto* other = new FunctionLooper([&](FunctionLooper*, BMessage* message) {
		isReply = message->IsReply();
		value = message->GetInt32("value", -1);
	});
	BMessenger toOther(other);
	other->Run();

	BMessage message('echo');
	message.AddInt32("value", 7);
	ASSERT_EQ(fMessenger.SendMessage(&message, other), B_OK);
	ASSERT_EVENTUALLY(value.load() == 7);
	EXPECT_TRUE(isReply.load());
	ASSERT_TRUE(apptest::QuitThrough(toOther));
}


TEST_F(EchoFixture, ReturnAddressNamesTheReplyHandler)
{
	auto* other = new FunctionLooper(nullptr);
	BMessenger toOther(other);
	std::atomic<bool> matches{false};
	Gate done;
	fOther = [&](FunctionLooper*, BMessage* message) {
		matches = message->ReturnAddress() == toOther;
		done.Open();
	};
	ASSERT_EQ(fMessenger.SendMessage('addr', other), B_OK);
	ASSERT_TRUE(done.Wait());
	EXPECT_TRUE(matches.load());
	ASSERT_TRUE(other->Lock());
	other->Quit();
}


TEST_F(EchoFixture, ReplyCanItselfWaitForAnAnswer)
{
	std::atomic<status_t> answerStatus{B_ERROR};
	std::atomic<int32> answerValue{0};
	fOther = [&](FunctionLooper*, BMessage* message) {
		if (message->what != 'ask2')
			return;
		BMessage question('q?  ');
		BMessage answer;
		const status_t status = message->SendReply(&question, &answer);
		// The value first: the test waits for the status alone.
		answerValue = answer.GetInt32("value", -1);
		answerStatus = status;
	};
	std::thread asker([&] {
		BMessage question;
		ASSERT_EQ(fMessenger.SendMessage('ask2', &question), B_OK);
		EXPECT_EQ(question.what, uint32('q?  '));
		EXPECT_TRUE(question.IsSourceWaiting());
		BMessage answer(B_REPLY);
		answer.AddInt32("value", 99);
		EXPECT_EQ(question.SendReply(&answer), B_OK);
	});
	asker.join();
	ASSERT_EVENTUALLY(answerStatus.load() != B_ERROR);
	EXPECT_EQ(answerStatus.load(), B_OK);
	EXPECT_EQ(answerValue.load(), 99);
}


TEST_F(EchoFixture, NextHandlerGetsWhatTheFirstDoesNotHandle)
{
	std::atomic<uint32> seen{0};
	FunctionHandler last([&](FunctionHandler*, BMessage* message) { seen = message->what; });
	BHandler first("first");
	ASSERT_TRUE(fLooper->Lock());
	fLooper->AddHandler(&first);
	fLooper->AddHandler(&last);
	first.SetNextHandler(&last);
	EXPECT_EQ(first.NextHandler(), &last);
	fLooper->Unlock();
	ASSERT_EQ(BMessenger(&first).SendMessage('pass'), B_OK);
	ASSERT_EVENTUALLY(seen.load() == uint32('pass'));
	ASSERT_TRUE(fLooper->Lock());
	fLooper->RemoveHandler(&last);
	EXPECT_EQ(first.NextHandler(), nullptr);
	fLooper->RemoveHandler(&first);
	fLooper->Unlock();
}


TEST_F(EchoFixture, HandlerLocksItsLooper)
{
	FunctionHandler handler(nullptr);
	EXPECT_FALSE(handler.LockLooper());
	EXPECT_EQ(handler.LockLooperWithTimeout(0), B_BAD_VALUE);
	ASSERT_TRUE(fLooper->Lock());
	fLooper->AddHandler(&handler);
	fLooper->Unlock();
	ASSERT_TRUE(handler.LockLooper());
	EXPECT_TRUE(fLooper->IsLocked());
	status_t other = B_OK;
	std::thread([&] { other = handler.LockLooperWithTimeout(10000); }).join();
	EXPECT_EQ(other, B_TIMED_OUT);
	fLooper->RemoveHandler(&handler);
	handler.UnlockLooper();	// no looper any more: nothing to do
	fLooper->Unlock();
	EXPECT_FALSE(fLooper->IsLocked());
}


// Whether the thread (a kernel thread id) sleeps.
bool
Sleeps(long thread)
{
	std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
	std::string line;
	std::getline(stat, line);
	const size_t name = line.rfind(')');
	return name != std::string::npos && line.compare(name, 4, ") S ") == 0;
}


// Messages sent while wakeups are held reach a sleeping looper as the
// scope ends or as 64 wait, not before; a message whose sender waits for
// its reply wakes it at once, so its reply comes (with what was held
// before it).
TEST_F(EchoFixture, HeldWakeupsWakeASleepingLooperOnceTheScopeEnds)
{
	std::atomic<int> notes{0};
	std::atomic<long> looperThread{0};
	fOther = [&](FunctionLooper*, BMessage* message) {
		if (message->what == 'note')
			notes++;
		else if (message->what == 'tid')
			looperThread = syscall(SYS_gettid);
	};
	ASSERT_EQ(fMessenger.SendMessage('tid'), B_OK);
	ASSERT_EVENTUALLY(looperThread.load() != 0);
	const auto note = [&] {
		ASSERT_EQ(platform::SendOwned(fMessenger, std::make_unique<BMessage>('note')), B_OK);
	};
	{
		ASSERT_EVENTUALLY(Sleeps(looperThread.load()));
		platform::HeldWakeups held;
		for (int i = 0; i < 20; i++)
			note();
		{
			platform::HeldWakeups inner;
			note();
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
		EXPECT_EQ(notes.load(), 0);

		BMessage echo('echo'), reply;
		echo.AddInt32("value", 7);
		ASSERT_EQ(fMessenger.SendMessage(&echo, &reply), B_OK);
		EXPECT_EQ(reply.GetInt32("value", 0), 7);
		EXPECT_EQ(notes.load(), 21);

		ASSERT_EVENTUALLY(Sleeps(looperThread.load()));
		for (int i = 0; i < 20; i++)
			note();
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
		EXPECT_EQ(notes.load(), 21);

		// Once 64 wait, the looper is woken for them: a slow one does not
		// wait for the whole batch.
		for (int i = 0; i < 64; i++)
			note();
		EXPECT_EVENTUALLY(notes.load() >= 21 + 64);
	}
	EXPECT_EVENTUALLY(notes.load() == 21 + 20 + 64);
}


TEST(Messenger, IsValidFollowsTheTargetsLife)
{
	auto* looper = new FunctionLooper(nullptr);
	FunctionHandler handler(nullptr);

	status_t result = B_OK;
	BMessenger unattached(&handler, nullptr, &result);
	EXPECT_EQ(result, B_BAD_HANDLER);
	EXPECT_FALSE(unattached.IsValid());
	EXPECT_FALSE(BMessenger().IsValid());

	looper->AddHandler(&handler);
	BMessenger toHandler(&handler, looper, &result);
	EXPECT_EQ(result, B_OK);
	BMessenger toLooper(looper);
	// A looper that exists but does not run yet can be addressed.
	EXPECT_TRUE(toHandler.IsValid());
	EXPECT_TRUE(toLooper.IsValid());
	BLooper* targetLooper = nullptr;
	EXPECT_EQ(toHandler.Target(&targetLooper), &handler);
	EXPECT_EQ(targetLooper, looper);

	looper->Run();
	EXPECT_TRUE(toHandler.IsValid());
	ASSERT_TRUE(looper->Lock());
	looper->RemoveHandler(&handler);
	EXPECT_FALSE(toHandler.IsValid());
	EXPECT_TRUE(toLooper.IsValid());
	looper->AddHandler(&handler);
	EXPECT_TRUE(toHandler.IsValid());
	looper->RemoveHandler(&handler);
	looper->Quit();
	EXPECT_FALSE(toLooper.IsValid());
	EXPECT_FALSE(toHandler.IsValid());
}


TEST(Messenger, CopiesCompareEqualAndOrder)
{
	auto* looper = new FunctionLooper(nullptr);
	FunctionHandler handler(nullptr);
	looper->AddHandler(&handler);
	BMessenger a(looper), b(&handler);
	BMessenger copy = a;
	EXPECT_EQ(copy, a);
	EXPECT_NE(a, b);
	EXPECT_TRUE((a < b) != (b < a));
	BMessage message;
	message.AddMessenger("m", b);
	BMessenger found;
	ASSERT_EQ(message.FindMessenger("m", &found), B_OK);
	EXPECT_EQ(found, b);
	EXPECT_TRUE(found.IsValid());
	// Flattened and rebuilt in this process, it still reaches the handler.
	ssize_t size = message.FlattenedSize();
	std::vector<char> bytes(static_cast<size_t>(size));
	ASSERT_EQ(message.Flatten(bytes.data(), size), B_OK);
	BMessage rebuilt;
	ASSERT_EQ(rebuilt.Unflatten(bytes.data(), size), B_OK);
	BMessenger fromBytes;
	ASSERT_EQ(rebuilt.FindMessenger("m", &fromBytes), B_OK);
	EXPECT_EQ(fromBytes, b);
	EXPECT_TRUE(fromBytes.IsValid());
	ASSERT_TRUE(looper->Lock());
	looper->RemoveHandler(&handler);
	EXPECT_FALSE(fromBytes.IsValid());
	looper->Quit();
}


// Several threads post and send synchronously to loopers that quit under
// their feet; every call returns, and the process stays clean.
TEST(MessengerStress, SendersAndLockersWhileLoopersQuit)
{
	constexpr int kLoopers = 4;
	constexpr int kSenders = 6;
	std::vector<BMessenger> targets;
	std::vector<std::atomic<bool>> destroyed(kLoopers);
	for (int i = 0; i < kLoopers; i++) {
		auto* looper = new FunctionLooper([](FunctionLooper* self, BMessage* message) {
			switch (message->what) {
				case 'echo':
				{
					BMessage reply(B_REPLY);
					reply.AddInt32("value", message->GetInt32("value", 0));
					message->SendReply(&reply);
					break;
				}
				case 'post':
					self->PostMessage('noop');
					break;
				case 'quit':
					self->Quit();
					break;
				default:
					break;
			}
		}, &destroyed[size_t(i)]);
		targets.push_back(BMessenger(looper));
		looper->Run();
	}

	std::atomic<bool> stop{false};
	std::atomic<int64> replies{0};
	std::vector<std::thread> senders;
	for (int s = 0; s < kSenders; s++) {
		senders.emplace_back([&, s] {
			std::mt19937 random(uint32(s + 1));
			while (!stop.load()) {
				const BMessenger& target = targets[random() % kLoopers];
				switch (random() % 4) {
					case 0:
					case 1:
					{
						BMessage message('echo');
						int32 value = int32(random() % 1000);
						message.AddInt32("value", value);
						BMessage reply;
						status_t result = target.SendMessage(&message, &reply);
						if (result == B_OK) {
							EXPECT_EQ(reply.GetInt32("value", -1), value);
							replies++;
						} else {
							EXPECT_TRUE(result == B_BAD_PORT_ID || result == B_BAD_REPLY)
								<< result;
						}
						break;
					}
					case 2:
						target.SendMessage('post');
						break;
					default:
						if (target.LockTarget()) {
							BLooper* looper = nullptr;
							target.Target(&looper);
							looper->Unlock();
						}
						break;
				}
			}
		});
	}

	// Let traffic flow, then end the loopers one by one, half of them from
	// inside, half from this thread.
	EXPECT_EVENTUALLY(replies.load() > 200);
	for (int i = 0; i < kLoopers; i++) {
		if (i % 2 == 0)
			targets[size_t(i)].SendMessage('quit');
		else
			apptest::QuitThrough(targets[size_t(i)]);
		EXPECT_EVENTUALLY(destroyed[size_t(i)].load()) << i;
	}
	stop = true;
	for (std::thread& sender : senders)
		sender.join();
	for (const BMessenger& target : targets)
		EXPECT_FALSE(target.IsValid());
}

}	// namespace
