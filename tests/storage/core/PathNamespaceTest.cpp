// The platform's /boot and the host's folders, translated both ways.

#include <testsupport/TemporaryBoot.h>

#include <Entry.h>
#include <PathNamespace.h>
#include <StorageTesting.h>

#include <cstdlib>
#include <string>

#include <sys/stat.h>

namespace {

using PathNamespaceTest = testsupport::BootTest;

TEST_F(PathNamespaceTest, BootMapsToItsHostFolderBothWays)
{
	struct Case {
		std::string platform;
		std::string host;
	};
	const Case cases[] = {
		{"/boot", fBoot.Host()},
		{"/boot/home", fBoot.Host("home")},
		{"/boot/home/config/settings", fBoot.Host("home/config/settings")},
		{"/tmp/elsewhere", "/tmp/elsewhere"},
		{"/", "/"},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(platform::HostPath(c.platform), c.host) << c.platform;
		EXPECT_EQ(platform::PlatformPath(c.host), c.platform) << c.host;
	}
}

TEST_F(PathNamespaceTest, NamesThatOnlyStartLikeBootAreNotTranslated)
{
	EXPECT_EQ(platform::HostPath("/bootstrap/x"), "/bootstrap/x");
	EXPECT_EQ(platform::PlatformPath(fBoot.Host() + "x/y"), fBoot.Host() + "x/y");
	EXPECT_EQ(platform::HostPath("boot/relative"), "boot/relative");
}

TEST_F(PathNamespaceTest, DotDotAboveBootLeadsToThePlatformRootNotTheHostFolder)
{
	EXPECT_EQ(platform::HostPath("/boot/.."), "/");
	EXPECT_EQ(platform::HostPath("/boot/../etc"), "/etc");
	EXPECT_EQ(platform::HostPath("/boot/home/../x/./y"), fBoot.Host("x/y"));
	EXPECT_EQ(platform::HostPath("/boot/.hidden"), fBoot.Host(".hidden"));
}

TEST_F(PathNamespaceTest, ResetPicksUpANewBootFolderAndCreatesIt)
{
	std::string other = fBoot.Root() + "/other/boot";
	setenv("HOLLISK_BOOT", other.c_str(), 1);
	platform::ResetStorageForTesting();
	EXPECT_EQ(platform::HostPath("/boot/a"), other + "/a");
	struct stat st;
	ASSERT_EQ(stat(other.c_str(), &st), 0);
	EXPECT_TRUE(S_ISDIR(st.st_mode));

	// A new boot volume has the system folder, so the file manager's entry
	// there can be named by a ref even though no such file exists.
	entry_ref ref;
	EXPECT_EQ(get_ref_for_path("/boot/beos/system/Tracker", &ref), B_OK);
	EXPECT_EQ(get_ref_for_path("/boot/home", &ref), B_OK);
}

TEST_F(PathNamespaceTest, DefaultBootFolderFollowsXdgDataHome)
{
	unsetenv("HOLLISK_BOOT");
	std::string data = fBoot.Root() + "/data";
	setenv("XDG_DATA_HOME", data.c_str(), 1);
	platform::ResetStorageForTesting();
	EXPECT_EQ(platform::BootHostRoot(), data + "/hollisk/boot");
	unsetenv("XDG_DATA_HOME");
}

}	// namespace
