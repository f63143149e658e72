// A temporary boot volume is the process's /boot while it lives, with any
// extra volumes, and takes everything of the test with it: files with
// attributes, folders the test locked itself out of, trees deeper than any
// path the host takes, and the variables it set. A folder that cannot be
// made fails the test and leads nowhere, never to the host's root.
#include "TemporaryBoot.h"
#include "TemporaryFolder.h"

#include <HostPathMapping.h>
#include <VolumeTable.h>

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <climits>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

using testsupport::TemporaryBoot;


bool
Exists(const std::string& path)
{
	struct stat info;
	return lstat(path.c_str(), &info) == 0;
}


// Folders of 200-byte names, each made inside the one above through its
// descriptor, until the path is longer than the host takes.
void
MakeDeepTree(const std::string& top)
{
	int above = open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	ASSERT_GE(above, 0);
	const std::string name(200, 'd');
	for (size_t bytes = top.size(); bytes <= PATH_MAX; bytes += name.size() + 1) {
		ASSERT_EQ(mkdirat(above, name.c_str(), 0755), 0);
		const int folder = openat(above, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
		close(above);
		ASSERT_GE(folder, 0);
		above = folder;
	}
	const int file = openat(above, "bottom", O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
	EXPECT_GE(file, 0);
	close(file);
	close(above);
}


class TemporaryBootTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		setenv("HOLLISK_BOOT", "/former/boot", 1);
		setenv("HOLLISK_VOLUMES", "/former/volume", 1);
	}

	void TearDown() override
	{
		unsetenv("HOLLISK_BOOT");
		unsetenv("HOLLISK_VOLUMES");
	}
};


TEST_F(TemporaryBootTest, IsTheBootVolumeWithItsExtrasWhileItLives)
{
	testsupport::TemporaryFolder one, two;
	TemporaryBoot boot({one.Path(), two.Path()});
	EXPECT_EQ(std::string(getenv("HOLLISK_BOOT")), boot.Host());
	EXPECT_EQ(std::string(getenv("HOLLISK_VOLUMES")), one.Path() + ":" + two.Path());
	EXPECT_EQ(platform::QueryVolumes().size(), 3u);
	EXPECT_EQ(platform::HostPath("/boot/home/mail"), boot.Host("/boot/home/mail"));
	EXPECT_EQ(boot.Host("home/mail"), boot.Host("/boot/home/mail"));
	EXPECT_EQ(boot.Host("/boot"), boot.Host());
	EXPECT_EQ(boot.Host().rfind(boot.Root() + "/", 0), 0u) << "the volume lies in its root";
	EXPECT_TRUE(boot.HasAttributes());
}


TEST_F(TemporaryBootTest, GoesWithEverythingInItAndLeavesTheVariablesAsTheyWere)
{
	std::string root;
	{
		TemporaryBoot boot;
		root = boot.Root();
		EXPECT_EQ(getenv("HOLLISK_VOLUMES"), nullptr);
		const std::string file = boot.Host("home/tagged");
		const int fd = open(file.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
		ASSERT_GE(fd, 0);
		EXPECT_EQ(fsetxattr(fd, "user.Test:tag", "red", 3, 0), 0);
		close(fd);
		ASSERT_EQ(mkdir(boot.Host("locked").c_str(), 0755), 0);
		ASSERT_EQ(mkdir(boot.Host("locked/inside").c_str(), 0755), 0);
		ASSERT_EQ(chmod(boot.Host("locked").c_str(), 0), 0);
		ASSERT_EQ(mkdir((root + "/beside").c_str(), 0755), 0);
		MakeDeepTree(boot.Host());
	}
	EXPECT_FALSE(Exists(root));
	EXPECT_EQ(std::string(getenv("HOLLISK_BOOT")), "/former/boot");
	EXPECT_EQ(std::string(getenv("HOLLISK_VOLUMES")), "/former/volume");
}



TEST(TemporaryFolder, OneThatCannotBeMadeFailsTheTestAndLeadsWhereNothingCanBeMade)
{
	static std::string path;
	EXPECT_NONFATAL_FAILURE(path = testsupport::TemporaryFolder("/proc/self").Path(),
		"cannot make a folder in /proc/self");
	ASSERT_FALSE(path.empty());
	EXPECT_NE(mkdir((path + "/inside").c_str(), 0755), 0);
}

}	// namespace
