// The machine's inotify queue limit is back as it was once the guard goes,
// a test that stops at a fatal assertion included.
#include "LoweredInotifyQueue.h"

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <unistd.h>

namespace {

using testsupport::LoweredInotifyQueue;


void
LowerThenFail()
{
	LoweredInotifyQueue lowered(1024);
	ASSERT_TRUE(lowered.Lowered());
	ASSERT_EQ(LoweredInotifyQueue::Current(), "1024\n");
	FAIL() << "stopped while lowered";
}


TEST(LoweredInotifyQueue, FormerLimitIsBackAfterAFatalFailure)
{
	const std::string former = LoweredInotifyQueue::Current();
	if (former.empty() || access(LoweredInotifyQueue::kLimitFile, W_OK) != 0)
		GTEST_SKIP() << "the limit cannot be changed here";
	EXPECT_FATAL_FAILURE(LowerThenFail(), "stopped while lowered");
	EXPECT_EQ(LoweredInotifyQueue::Current(), former);
}

}	// namespace
