// The volume table: roster order, refused roots, persistence and the facts
// the saved-query matching relies on.

#include "../HostFiles.h"

#include <testsupport/TemporaryBoot.h>
#include <testsupport/TemporaryFolder.h>

#include <Directory.h>
#include <PathNamespace.h>
#include <StorageTesting.h>
#include <Volume.h>
#include <VolumeRoster.h>
#include <VolumeTable.h>
#include <fs_info.h>

#include <MountTable.h>
#include <RefusedVolumes.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <time.h>

namespace {

using storagetest::WriteFile;

class VolumeTest : public testsupport::BootTest {
protected:
	std::string MakeFolder(const std::string& name)
	{
		std::string path = fBoot.Root() + "/" + name;
		std::filesystem::create_directories(path);
		return path;
	}

	std::vector<dev_t> RosterDevices()
	{
		BVolumeRoster roster;
		BVolume volume;
		std::vector<dev_t> devices;
		while (roster.GetNextVolume(&volume) == B_OK)
			devices.push_back(volume.Device());
		return devices;
	}
};

TEST_F(VolumeTest, RosterListsBootFirstThenListedFoldersInOrder)
{
	std::string a = MakeFolder("a"), b = MakeFolder("b");
	setenv("HOLLISK_VOLUMES", (b + ":" + a).c_str(), 1);
	platform::ResetStorageForTesting();

	EXPECT_EQ(RosterDevices(), (std::vector<dev_t>{1, 2, 3}));
	std::vector<platform::VolumeInfo> volumes = platform::RosterVolumes();
	ASSERT_EQ(volumes.size(), 3u);
	EXPECT_EQ(volumes[0].platformRoot, "/boot");
	EXPECT_EQ(volumes[0].name, "boot");
	EXPECT_EQ(volumes[1].hostRoot, b);
	EXPECT_EQ(volumes[2].hostRoot, a);
	EXPECT_EQ(volumes[2].name, "a");

	BVolume boot;
	ASSERT_EQ(BVolumeRoster().GetBootVolume(&boot), B_OK);
	EXPECT_EQ(boot.Device(), 1);
}

TEST_F(VolumeTest, RosterEndsWithAnErrorAndRewindStartsOver)
{
	BVolumeRoster roster;
	BVolume volume;
	ASSERT_EQ(roster.GetNextVolume(&volume), B_OK);
	EXPECT_NE(roster.GetNextVolume(&volume), B_OK);
	roster.Rewind();
	EXPECT_EQ(roster.GetNextVolume(&volume), B_OK);
	EXPECT_EQ(volume.Device(), 1);
}

TEST_F(VolumeTest, NestedRootsAreTakenDuplicateAndMissingOnesRefusedWithADiagnostic)
{
	std::string a = MakeFolder("a");
	std::string inner = MakeFolder("a/inner");
	std::string insideBoot = MakeFolder("boot/sub");
	std::string list = a + ":" + inner + ":" + a + ":" + insideBoot + ":" + fBoot.Root()
		+ "/missing:" + fBoot.Root();
	setenv("HOLLISK_VOLUMES", list.c_str(), 1);
	testing::internal::CaptureStderr();
	platform::ResetStorageForTesting();
	std::string diagnostics = testing::internal::GetCapturedStderr();

	EXPECT_EQ(RosterDevices(), (std::vector<dev_t>{1, 2, 3, 4, 5}));
	EXPECT_EQ(platform::CountRefusedVolumes(), 2);
	EXPECT_NE(diagnostics.find(a + " refused: the same folder as"), std::string::npos)
		<< diagnostics;
	EXPECT_NE(diagnostics.find(fBoot.Root() + "/missing refused: not a folder"), std::string::npos)
		<< diagnostics;
	// A path belongs to the innermost volume holding it.
	const std::vector<std::pair<std::string, dev_t>> owners = {
		{a + "/x", 2}, {inner + "/x", 3}, {inner, 3}, {insideBoot + "/x", 4},
		{platform::BootHostRoot() + "/x", 1}, {fBoot.Root() + "/x", 5}};
	for (const auto& [path, device] : owners) {
		const platform::VolumeInfo* volume = platform::VolumeForHostPath(path);
		ASSERT_NE(volume, nullptr) << path;
		EXPECT_EQ(volume->device, device) << path;
	}
}

TEST_F(VolumeTest, MemoryBackedFolderIsNotPersistentButDiskIs)
{
	struct statfs memory;
	if (statfs("/dev/shm", &memory) != 0 || memory.f_type != TMPFS_MAGIC)
		GTEST_SKIP() << "no tmpfs at /dev/shm here";
	const testsupport::TemporaryFolder shm("/dev/shm");
	setenv("HOLLISK_VOLUMES", shm.Path().c_str(), 1);
	platform::ResetStorageForTesting();

	BVolume ram(2);
	ASSERT_EQ(ram.InitCheck(), B_OK);
	EXPECT_FALSE(ram.IsPersistent());
	EXPECT_TRUE(ram.KnowsQuery());
	fs_info info;
	ASSERT_EQ(fs_stat_dev(2, &info), B_OK);
	EXPECT_STREQ(info.fsh_name, "tmpfs");
	EXPECT_EQ(info.flags & B_FS_IS_PERSISTENT, 0u);

	BVolume boot(1);
	EXPECT_TRUE(boot.IsPersistent());
	EXPECT_TRUE(boot.KnowsQuery());
	EXPECT_TRUE(boot.KnowsAttr());
	EXPECT_TRUE(boot.KnowsMime());
}

TEST_F(VolumeTest, FactsMatchTheHostFolder)
{
	BVolume boot(1);
	struct statvfs host;
	ASSERT_EQ(statvfs(fBoot.Host().c_str(), &host), 0);
	EXPECT_EQ(boot.Capacity(), off_t(host.f_blocks) * off_t(host.f_frsize));

	fs_info info;
	ASSERT_EQ(fs_stat_dev(1, &info), B_OK);
	struct stat st;
	ASSERT_EQ(stat(fBoot.Host().c_str(), &st), 0);
	EXPECT_EQ(info.dev, 1);
	EXPECT_EQ(info.root, st.st_ino);
	EXPECT_STREQ(info.volume_name, "boot");
	EXPECT_GT(strlen(info.device_name), 0u);
	EXPECT_GT(strlen(info.fsh_name), 0u);
	EXPECT_NE(info.flags & B_FS_HAS_QUERY, 0u);
	EXPECT_EQ(info.total_blocks * info.block_size, boot.Capacity());

	char name[B_FILE_NAME_LENGTH];
	ASSERT_EQ(boot.GetName(name), B_OK);
	EXPECT_STREQ(name, "boot");
}

TEST_F(VolumeTest, FileSystemIsDescribedEvenWithoutItsMountListed)
{
	// Inside a chroot the mounts above the root are not listed; the facts
	// read from the file system itself must agree with the table's.
	platform::MountTable table;
	table.Refresh();
	const platform::MountEntry* listed = table.MountFor(fBoot.Host());
	if (listed == nullptr)
		GTEST_SKIP() << "no listed mount to compare with: FactsMatchTheHostFolder covers this";
	struct stat st;
	ASSERT_EQ(stat(fBoot.Host().c_str(), &st), 0);
	platform::MountEntry described = platform::MountTable::Describe(fBoot.Host(), st.st_dev);
	if (listed->fsType == "ext4" || listed->fsType == "xfs" || listed->fsType == "btrfs"
		|| listed->fsType == "tmpfs") {
		EXPECT_EQ(described.fsType, listed->fsType);
	}
	if (listed->source.rfind("/dev/", 0) == 0 && major(st.st_dev) != 0) {
		EXPECT_EQ(described.source, listed->source);
	}
}

TEST_F(VolumeTest, RootCreationTimeIsStableAndNotInTheFuture)
{
	BVolume boot(1);
	BDirectory root;
	ASSERT_EQ(boot.GetRootDirectory(&root), B_OK);
	EXPECT_TRUE(root.IsRootDirectory());
	time_t first = 0, second = 0;
	ASSERT_EQ(root.GetCreationTime(&first), B_OK);
	WriteFile(fBoot.Host("touch"));	// changes the folder's ctime and mtime
	BDirectory again;
	ASSERT_EQ(boot.GetRootDirectory(&again), B_OK);
	ASSERT_EQ(again.GetCreationTime(&second), B_OK);
	EXPECT_GT(first, 0);
	// The host's fine clock: time() reads a coarse one, which may still
	// show the second before a time stamp the file system just gave.
	struct timespec now;
	ASSERT_EQ(clock_gettime(CLOCK_REALTIME, &now), 0);
	EXPECT_LE(first, now.tv_sec);
	struct statx sx;
	if (statx(AT_FDCWD, fBoot.Host().c_str(), 0, STATX_BTIME, &sx) == 0
		&& (sx.stx_mask & STATX_BTIME) != 0) {
		EXPECT_EQ(first, time_t(sx.stx_btime.tv_sec));
		EXPECT_EQ(first, second);
	}
}

TEST_F(VolumeTest, UnknownDevicesAreRejected)
{
	BVolume volume;
	EXPECT_EQ(volume.SetTo(77), B_BAD_VALUE);
	EXPECT_NE(volume.InitCheck(), B_OK);
	fs_info info;
	EXPECT_EQ(fs_stat_dev(77, &info), B_BAD_VALUE);
	EXPECT_EQ(fs_stat_dev(1, nullptr), B_BAD_VALUE);
}

TEST_F(VolumeTest, PathOutsideEveryVolumeBelongsToAnImplicitVolumeWithoutQueries)
{
	std::string outside = MakeFolder("outside");
	dev_t device = dev_for_path(outside.c_str());
	ASSERT_GE(device, platform::kImplicitDeviceBase);
	BVolume volume(device);
	ASSERT_EQ(volume.InitCheck(), B_OK);
	EXPECT_FALSE(volume.KnowsQuery());
	EXPECT_TRUE(volume.KnowsAttr());
	for (dev_t roster : RosterDevices())
		EXPECT_NE(roster, device);
	EXPECT_EQ(dev_for_path("/boot"), 1);
	EXPECT_EQ(dev_for_path("/boot/"), 1);
}

TEST_F(VolumeTest, FileSystemWithoutUserAttributesSaysSo)
{
	dev_t proc = dev_for_path("/proc/self");
	ASSERT_GE(proc, platform::kImplicitDeviceBase);
	BVolume volume(proc);
	EXPECT_FALSE(volume.KnowsAttr());
	EXPECT_FALSE(volume.KnowsQuery());
	EXPECT_TRUE(BVolume(1).KnowsAttr());
}

TEST_F(VolumeTest, MountInsideAListedVolumeIsAVolumeOfItsOwn)
{
	struct stat dev, shm;
	if (stat("/dev", &dev) != 0 || stat("/dev/shm", &shm) != 0 || dev.st_dev == shm.st_dev)
		GTEST_SKIP() << "/dev/shm is not a mount of its own here";
	setenv("HOLLISK_VOLUMES", "/dev", 1);
	platform::ResetStorageForTesting();
	EXPECT_EQ(dev_for_path("/dev"), 2);
	dev_t inner = dev_for_path("/dev/shm");
	EXPECT_GE(inner, platform::kImplicitDeviceBase);
	fs_info info;
	ASSERT_EQ(fs_stat_dev(inner, &info), B_OK);
	EXPECT_STREQ(info.fsh_name, "tmpfs");
	EXPECT_EQ(info.flags & B_FS_HAS_QUERY, 0u);
}

}	// namespace
