// Waiting for a condition: it ends as soon as the condition holds, however
// late, and a wait that runs out says what it waited for and how long; a
// wait under a looper's lock lets the looper run between its looks.
#include "Eventually.h"
#include "EventuallyLocked.h"
#include "MessageRecorder.h"

#include <Messenger.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;


TEST(Eventually, HoldsOnceAnotherThreadMakesItSo)
{
	std::atomic<int> stage{0};
	std::thread worker([&] {
		std::this_thread::sleep_for(50ms);
		stage = 1;
	});
	EXPECT_EVENTUALLY(stage.load() == 1);
	worker.join();
}


TEST(Eventually, ARunOutWaitNamesWhatItAwaitedAndItsPatience)
{
	int looks = 0;
	const ::testing::AssertionResult result = testsupport::Eventually([&] {
		looks++;
		return false;
	}, "the answer", 30ms);
	EXPECT_FALSE(result);
	const std::string message = result.message();
	EXPECT_NE(message.find("the answer"), std::string::npos) << message;
	EXPECT_NE(message.find("0.03 s"), std::string::npos) << message;
	EXPECT_GT(looks, 1) << "looked again before giving up";
}



TEST(Eventually, AWaitUnderALoopersLockLetsItRunAndHoldsTheLockAgainAfter)
{
	testsupport::ScopedRecorder recorder;
	ASSERT_TRUE(recorder->Lock());
	// Handled only while the test lets go of the lock.
	ASSERT_EQ(BMessenger(recorder.Get()).SendMessage(FourCC("post")), B_OK);
	EXPECT_TRUE(testsupport::WaitUntilLocked(recorder.Get(),
		[&] { return recorder->Count() == 1; }, 5s));
	EXPECT_EQ(recorder->LockingThread(), find_thread(nullptr));
	recorder->Unlock();
}

}	// namespace
