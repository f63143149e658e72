// Loopers and handlers on real threads: order, self-posting, handlers and
// loopers that end themselves mid-dispatch, locks and their waiters.

#include "TestLoopers.h"

#include <testsupport/Eventually.h>

#include <AppDefs.h>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

using apptest::FunctionHandler;
using apptest::FunctionLooper;
using apptest::Gate;

namespace {

TEST(Looper, MessagesArriveInPostingOrder)
{
	std::mutex lock;
	std::vector<int32> seen;
	std::atomic<bool> destroyed{false};
	auto* looper = new FunctionLooper([&](FunctionLooper*, BMessage* message) {
		std::lock_guard<std::mutex> guard(lock);
		seen.push_back(message->GetInt32("i", -1));
	}, &destroyed);
	// Posted before Run: they wait in the queue.
	for (int32 i = 0; i < 100; i++) {
		BMessage message('ordr');
		message.AddInt32("i", i);
		ASSERT_EQ(looper->PostMessage(&message), B_OK);
	}
	BMessenger messenger(looper);
	ASSERT_GE(looper->Run(), 0);
	for (int32 i = 100; i < 2000; i++) {
		BMessage message('ordr');
		message.AddInt32("i", i);
		ASSERT_EQ(messenger.SendMessage(&message), B_OK);
	}
	ASSERT_TRUE(testsupport::Eventually([&] {
		std::lock_guard<std::mutex> guard(lock);
		return seen.size() == 2000;
	}, "all 2000 messages"));
	for (int32 i = 0; i < 2000; i++)
		ASSERT_EQ(seen[size_t(i)], i);
	ASSERT_TRUE(apptest::QuitThrough(messenger));
	EXPECT_TRUE(destroyed.load());
}


TEST(Looper, PostingFromInsideTheHandlerNeverBlocks)
{
	std::atomic<int32> count{0};
	Gate done;
	auto* looper = new FunctionLooper([&](FunctionLooper* self, BMessage* message) {
		if (message->what != 'self')
			return;
		// Many posts per dispatch: the queue must take them all at once.
		if (count.fetch_add(1) < 500) {
			for (int i = 0; i < 3; i++)
				EXPECT_EQ(self->PostMessage('noop'), B_OK);
			EXPECT_EQ(self->PostMessage('self'), B_OK);
		} else {
			done.Open();
		}
	});
	BMessenger messenger(looper);
	looper->Run();
	ASSERT_EQ(looper->PostMessage('self'), B_OK);
	EXPECT_TRUE(done.Wait());
	ASSERT_TRUE(apptest::QuitThrough(messenger));
}


TEST(Looper, HandlerDeletesItselfDuringDispatch)
{
	std::atomic<bool> destroyed{false};
	Gate handled;
	auto* looper = new FunctionLooper(nullptr);
	auto* handler = new FunctionHandler([&](FunctionHandler* self, BMessage*) {
		// This closure lives in the handler: take what is needed first.
		Gate& done = handled;
		self->Looper()->RemoveHandler(self);
		delete self;
		done.Open();
	}, &destroyed);
	looper->AddHandler(handler);
	BMessenger toHandler(handler);
	BMessenger toLooper(looper);
	looper->Run();
	ASSERT_TRUE(toHandler.IsValid());
	ASSERT_EQ(toHandler.SendMessage('bye!'), B_OK);
	ASSERT_TRUE(handled.Wait());
	EXPECT_TRUE(destroyed.load());
	EXPECT_FALSE(toHandler.IsValid());
	EXPECT_EQ(toHandler.SendMessage('more'), B_BAD_HANDLER);
	EXPECT_TRUE(toLooper.IsValid());
	ASSERT_TRUE(apptest::QuitThrough(toLooper));
}


TEST(Looper, MessagesQueuedForARemovedHandlerAreDropped)
{
	std::atomic<int32> handlerCalls{0};
	FunctionHandler handler([&](FunctionHandler*, BMessage*) { handlerCalls++; });
	auto* looper = new FunctionLooper([&](FunctionLooper* self, BMessage* message) {
		if (message->what == 'rmv!')
			self->RemoveHandler(&handler);
	});
	looper->AddHandler(&handler);
	BMessenger toHandler(&handler);
	BMessenger toLooper(looper);
	// Both queued before the looper runs: the handler is gone by the time
	// its message comes up.
	ASSERT_EQ(toLooper.SendMessage('rmv!'), B_OK);
	ASSERT_EQ(toHandler.SendMessage('lost'), B_OK);
	looper->Run();
	BMessage reply;
	// A synchronous round trip proves the queued message came up.
	ASSERT_EQ(toLooper.SendMessage('sync', &reply), B_BAD_REPLY);
	EXPECT_EQ(reply.what, uint32(B_NO_REPLY));
	EXPECT_EQ(handlerCalls.load(), 0);
	EXPECT_FALSE(toHandler.IsValid());
	ASSERT_TRUE(apptest::QuitThrough(toLooper));
}


TEST(Looper, QuitInsideMessageReceivedDeletesTheLooperAfterwards)
{
	std::atomic<bool> destroyed{false};
	std::atomic<bool> aliveAfterQuit{false};
	auto* looper = new FunctionLooper([&](FunctionLooper* self, BMessage*) {
		self->Quit();
		// Still here until the dispatch returns.
		aliveAfterQuit = self->CurrentMessage() != nullptr && !destroyed.load();
	}, &destroyed);
	BMessenger messenger(looper);
	looper->Run();
	ASSERT_EQ(messenger.SendMessage('quit'), B_OK);
	ASSERT_EVENTUALLY(destroyed.load());
	EXPECT_TRUE(aliveAfterQuit.load());
	EXPECT_FALSE(messenger.IsValid());
	EXPECT_EQ(messenger.SendMessage('late'), B_BAD_PORT_ID);
}


TEST(Looper, QuitFromAnotherThreadReturnsWithTheLooperGone)
{
	std::atomic<bool> destroyed{false};
	auto* looper = new FunctionLooper(nullptr, &destroyed);
	looper->Run();
	ASSERT_TRUE(looper->Lock());
	ASSERT_TRUE(looper->Lock());
	looper->Quit();
	EXPECT_TRUE(destroyed.load());
}


TEST(Looper, QuitOfALooperThatNeverRanDeletesIt)
{
	std::atomic<bool> destroyed{false};
	auto* looper = new FunctionLooper(nullptr, &destroyed);
	BMessenger messenger(looper);
	EXPECT_TRUE(messenger.IsValid());
	ASSERT_EQ(looper->PostMessage('wait'), B_OK);
	ASSERT_TRUE(looper->Lock());
	looper->Quit();
	EXPECT_TRUE(destroyed.load());
	EXPECT_FALSE(messenger.IsValid());
}


TEST(Looper, QuitRequestedCanRefuse)
{
	std::atomic<bool> destroyed{false};
	std::atomic<bool> agree{false};
	auto* looper = new FunctionLooper(nullptr, &destroyed);
	looper->quitRequested = [&] { return agree.load(); };
	BMessenger messenger(looper);
	looper->Run();

	BMessage reply;
	ASSERT_EQ(messenger.SendMessage(B_QUIT_REQUESTED, &reply), B_OK);
	EXPECT_EQ(reply.what, uint32(B_REPLY));
	EXPECT_FALSE(reply.GetBool("result", true));
	EXPECT_TRUE(messenger.IsValid());

	agree = true;
	ASSERT_EQ(messenger.SendMessage(B_QUIT_REQUESTED), B_OK);
	ASSERT_EVENTUALLY(destroyed.load());
	EXPECT_EQ(messenger.SendMessage(B_QUIT_REQUESTED), B_BAD_PORT_ID);
}


TEST(Looper, LockIsRecursiveAndOwnedByOneThread)
{
	auto* looper = new FunctionLooper(nullptr);
	EXPECT_FALSE(looper->IsLocked());
	ASSERT_TRUE(looper->Lock());
	ASSERT_EQ(looper->LockWithTimeout(0), B_OK);
	EXPECT_TRUE(looper->IsLocked());
	EXPECT_EQ(looper->CountLocks(), 2);
	EXPECT_EQ(looper->LockingThread(), find_thread(nullptr));

	status_t other = B_OK;
	bool otherSeesLocked = true;
	std::thread([&] {
		otherSeesLocked = looper->IsLocked();
		other = looper->LockWithTimeout(20000);
	}).join();
	EXPECT_FALSE(otherSeesLocked);
	EXPECT_EQ(other, B_TIMED_OUT);

	looper->Unlock();
	looper->Unlock();
	EXPECT_FALSE(looper->IsLocked());
	std::thread([&] {
		other = looper->LockWithTimeout(20000);
		if (other == B_OK)
			looper->Unlock();
	}).join();
	EXPECT_EQ(other, B_OK);

	ASSERT_TRUE(looper->Lock());
	looper->Quit();
}


TEST(Looper, LockWithTimeoutWaitsForTheHolderToLetGo)
{
	auto* looper = new FunctionLooper(nullptr);
	BMessenger messenger(looper);
	looper->Run();
	ASSERT_TRUE(looper->Lock());
	Gate started;
	status_t result = B_ERROR;
	std::thread waiter([&] {
		started.Open();
		result = messenger.LockTargetWithTimeout(B_INFINITE_TIMEOUT);
		if (result == B_OK)
			looper->Unlock();
	});
	ASSERT_TRUE(started.Wait());
	looper->Unlock();
	waiter.join();
	EXPECT_EQ(result, B_OK);
	ASSERT_TRUE(apptest::QuitThrough(messenger));
}


TEST(Looper, LockWaitersAreWokenWithAnErrorWhenTheLooperQuits)
{
	std::atomic<bool> destroyed{false};
	auto* looper = new FunctionLooper(nullptr, &destroyed);
	BMessenger messenger(looper);
	looper->Run();
	ASSERT_TRUE(looper->Lock());

	constexpr int kWaiters = 4;
	std::atomic<int> waiting{0};
	std::vector<status_t> results(kWaiters, B_OK);
	std::vector<std::thread> waiters;
	for (int i = 0; i < kWaiters; i++) {
		waiters.emplace_back([&, i] {
			waiting++;
			results[size_t(i)] = messenger.LockTargetWithTimeout(B_INFINITE_TIMEOUT);
		});
	}
	ASSERT_EVENTUALLY(waiting.load() == kWaiters);
	looper->Quit();
	for (std::thread& waiter : waiters)
		waiter.join();
	EXPECT_TRUE(destroyed.load());
	for (status_t result : results)
		EXPECT_TRUE(result == B_BAD_VALUE || result == B_BAD_PORT_ID) << result;
}


TEST(Looper, LockWaiterIsWokenWhenTheLooperQuitsItself)
{
	Gate dispatching, waiterStarted;
	auto* looper = new FunctionLooper([&](FunctionLooper* self, BMessage*) {
		dispatching.Open();
		waiterStarted.Wait();
		self->Quit();
	});
	BMessenger messenger(looper);
	looper->Run();
	ASSERT_EQ(messenger.SendMessage('quit'), B_OK);
	// The looper holds its lock from here until it is gone.
	ASSERT_TRUE(dispatching.Wait());
	status_t result = B_OK;
	std::thread waiter([&] {
		waiterStarted.Open();
		result = messenger.LockTargetWithTimeout(B_INFINITE_TIMEOUT);
	});
	waiter.join();
	EXPECT_TRUE(result == B_BAD_VALUE || result == B_BAD_PORT_ID) << result;
	EXPECT_EVENTUALLY(!messenger.IsValid());
}


TEST(Looper, DispatchBatchDoneRunsLockedOnTheLooperThread)
{
	std::atomic<int32> received{0};
	std::atomic<int32> batches{0};
	std::atomic<bool> allLocked{true};
	auto* looper = new FunctionLooper([&](FunctionLooper*, BMessage*) { received++; });
	looper->batchDone = [&] {
		if (!looper->IsLocked() || find_thread(nullptr) != looper->Thread())
			allLocked = false;
		batches++;
	};
	for (int i = 0; i < 20; i++)
		looper->PostMessage('msg!');
	BMessenger messenger(looper);
	looper->Run();
	ASSERT_EVENTUALLY(received.load() == 20 && batches.load() >= 1);
	// Twenty messages queued before Run came up as one batch.
	EXPECT_EQ(batches.load(), 1);
	EXPECT_TRUE(allLocked.load());
	ASSERT_TRUE(apptest::QuitThrough(messenger));
}


TEST(Looper, CurrentMessageIsTheOneBeingDispatched)
{
	std::atomic<bool> same{false};
	std::atomic<bool> emptyOutside{false};
	Gate done;
	auto* looper = new FunctionLooper([&](FunctionLooper* self, BMessage* message) {
		same = self->CurrentMessage() == message;
		done.Open();
	});
	emptyOutside = looper->CurrentMessage() == nullptr;
	BMessenger messenger(looper);
	looper->Run();
	messenger.SendMessage('curr');
	ASSERT_TRUE(done.Wait());
	EXPECT_TRUE(same.load());
	EXPECT_TRUE(emptyOutside.load());
	ASSERT_TRUE(apptest::QuitThrough(messenger));
}


TEST(Looper, PreferredHandlerGetsUntargetedMessages)
{
	std::atomic<int32> toLooper{0}, toHandler{0};
	auto* looper = new FunctionLooper([&](FunctionLooper*, BMessage*) { toLooper++; });
	FunctionHandler handler([&](FunctionHandler*, BMessage*) { toHandler++; });
	looper->AddHandler(&handler);
	looper->SetPreferredHandler(&handler);
	BMessenger preferred(nullptr, looper);
	BMessenger exact(looper);
	looper->Run();
	BMessage reply;
	ASSERT_EQ(preferred.SendMessage('pref'), B_OK);
	ASSERT_EQ(exact.SendMessage('exct'), B_OK);
	ASSERT_EQ(looper->PostMessage('post'), B_OK);
	ASSERT_EQ(looper->PostMessage('targ', looper), B_OK);
	ASSERT_EVENTUALLY(toLooper.load() + toHandler.load() == 4);
	EXPECT_EQ(toHandler.load(), 2);
	EXPECT_EQ(toLooper.load(), 2);
	ASSERT_TRUE(looper->Lock());
	looper->RemoveHandler(&handler);
	EXPECT_EQ(looper->PreferredHandler(), nullptr);
	looper->Quit();
}


TEST(Looper, PostingToAHandlerOfAnotherLooperIsRefused)
{
	auto* first = new FunctionLooper(nullptr);
	auto* second = new FunctionLooper(nullptr);
	FunctionHandler handler(nullptr);
	second->AddHandler(&handler);
	EXPECT_EQ(first->PostMessage('nope', &handler), B_MISMATCHED_VALUES);
	EXPECT_EQ(first->CountHandlers(), 1);
	EXPECT_EQ(second->CountHandlers(), 2);
	EXPECT_EQ(second->HandlerAt(1), &handler);
	EXPECT_EQ(second->IndexOf(&handler), 1);
	second->Lock();
	second->RemoveHandler(&handler);
	second->Quit();
	first->Lock();
	first->Quit();
}


TEST(Looper, LooperForThreadFindsTheLooperOnItsThread)
{
	std::atomic<BLooper*> found{nullptr};
	Gate done;
	auto* looper = new FunctionLooper([&](FunctionLooper*, BMessage*) {
		found = BLooper::LooperForThread(find_thread(nullptr));
		done.Open();
	}, nullptr, "named looper");
	BMessenger messenger(looper);
	thread_id thread = looper->Run();
	ASSERT_GE(thread, 0);
	EXPECT_EQ(looper->Thread(), thread);
	thread_info info;
	ASSERT_EQ(get_thread_info(thread, &info), B_OK);
	EXPECT_STREQ(info.name, "named looper");
	messenger.SendMessage('find');
	ASSERT_TRUE(done.Wait());
	EXPECT_EQ(found.load(), looper);
	EXPECT_EQ(BLooper::LooperForThread(find_thread(nullptr)), nullptr);
	ASSERT_TRUE(apptest::QuitThrough(messenger));
}


TEST(Looper, RunTwiceIsRefused)
{
	auto* looper = new FunctionLooper(nullptr);
	BMessenger messenger(looper);
	ASSERT_GE(looper->Run(), 0);
	EXPECT_LT(looper->Run(), 0);
	ASSERT_TRUE(apptest::QuitThrough(messenger));
}

}	// namespace
