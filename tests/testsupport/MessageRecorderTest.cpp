// The recorder keeps what it is sent in order, hands out messages by code
// as they arrive, and, like every looper the window closer ends, is gone
// once its owner is.
#include "MessageRecorder.h"

#include <Messenger.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;
using testsupport::ScopedRecorder;

constexpr uint32 kFirst = FourCC("frst");
constexpr uint32 kSecond = FourCC("scnd");


status_t
Send(const ScopedRecorder& recorder, uint32 what, int32 index)
{
	BMessage message(what);
	message.AddInt32("index", index);
	return BMessenger(recorder.Get()).SendMessage(&message);
}


TEST(MessageRecorder, KeepsWhatArrivesInOrderAndHandsItOutByCode)
{
	ScopedRecorder recorder;
	ASSERT_EQ(Send(recorder, kFirst, 0), B_OK);
	ASSERT_EQ(Send(recorder, kSecond, 1), B_OK);
	ASSERT_EQ(Send(recorder, kFirst, 2), B_OK);
	recorder->Sync();
	ASSERT_EQ(recorder->Count(), 3u) << "the sync itself is not kept";
	EXPECT_EQ(recorder->Count(kFirst), 2u);
	EXPECT_EQ(recorder->Messages()[1].what, kSecond);

	const std::optional<BMessage> second = recorder->Take(kSecond);
	ASSERT_TRUE(second.has_value());
	EXPECT_EQ(second->GetInt32("index", -1), 1);
	const std::vector<BMessage> firsts = recorder->TakeAll(kFirst);
	ASSERT_EQ(firsts.size(), 2u);
	EXPECT_EQ(firsts[0].GetInt32("index", -1), 0);
	EXPECT_EQ(firsts[1].GetInt32("index", -1), 2);
	EXPECT_EQ(recorder->Count(), 0u);
	EXPECT_FALSE(recorder->Take(kSecond, 10ms).has_value());
}


TEST(MessageRecorder, WaitsForMessagesSentLater)
{
	ScopedRecorder recorder;
	std::thread sender([&] {
		std::this_thread::sleep_for(50ms);
		for (int32 i = 0; i < 3; i++)
			EXPECT_EQ(Send(recorder, kFirst, i), B_OK);
	});
	EXPECT_TRUE(recorder->WaitFor(kFirst, 3));
	EXPECT_TRUE(recorder->WaitForCount(3));
	sender.join();
	const ::testing::AssertionResult missing = recorder->WaitFor(kSecond, 1, 10ms);
	EXPECT_FALSE(missing);
	EXPECT_NE(std::string(missing.message()).find("'scnd'"), std::string::npos)
		<< missing.message();
}


TEST(MessageRecorder, IsGoneWithItsOwnerWhetherItRanOrNot)
{
	BMessenger running;
	{
		ScopedRecorder recorder;
		running = BMessenger(recorder.Get());
		ASSERT_TRUE(running.IsValid());
	}
	EXPECT_FALSE(running.IsValid());

	auto* idle = new testsupport::MessageRecorder;
	const BMessenger never(idle);
	ASSERT_TRUE(never.IsValid());
	testsupport::WindowCloser()(idle);
	EXPECT_FALSE(never.IsValid());
}

}	// namespace
