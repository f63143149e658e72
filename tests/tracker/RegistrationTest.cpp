// A program that links the kit but calls none of it still gets its launcher:
// this file names nothing of the kit on purpose.

#include <AppPrivate.h>
#include <Errors.h>
#include <Roster.h>

#include <gtest/gtest.h>

TEST(Registration, LinkingTheKitAloneInstallsTheLauncher)
{
	ASSERT_NE(platform::GetLauncher(), nullptr);
	// Without a launcher the roster would answer B_UNSUPPORTED.
	EXPECT_EQ(be_roster->Launch("application/x-vnd.Nobody-Here"), B_LAUNCH_FAILED_APP_NOT_FOUND);
}
