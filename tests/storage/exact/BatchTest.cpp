// Live sets stay exact through the changes that are hardest to follow from
// host events: hard links, folders whose path went stale within a batch,
// a name left and taken again in one batch, inodes the host hands on at
// once, and the volume's own folder moved away, deleted and made again.
// Each sequence runs as fast as the calls go; where it must reach the index
// as one batch, a crowd of files is moved in first to keep the index busy.
#include "ExactTestSupport.h"

#include <cerrno>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace exacttest;
using storagetest::InodeOf;


// Something in the process may already have made the volume's folder again.
bool
MakeFolder(const std::string& path)
{
	return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}


TEST_F(ExactTest, EveryHardLinkIsAnEntryOfItsOwnAndStaysExact)
{
	for (const char* crowd : {"crowd1", "crowd2", "crowd3"})
		MakeCrowd(crowd);
	ASSERT_EQ(mkdir(Host("A").c_str(), 0755), 0);
	ASSERT_EQ(mkdir(Host("B").c_str(), 0755), 0);
	ASSERT_TRUE(Touch(Host("A/x")));
	ASSERT_EQ(link(Host("A/x").c_str(), Host("B/y").c_str()), 0);
	ASSERT_TRUE(TagRed(Host("A/x")));
	Watch({RedTag(), LargerThan150()});

	EXPECT_TRUE(Exact()) << "both links tagged";
	const EntryKey first(InodeOf(Host("A")), "x"), second(InodeOf(Host("B")), "y");
	const EntryMap live = fSets[0]->Entries();
	EXPECT_EQ(live.count(first), 1u) << "A/x not in the live set";
	EXPECT_EQ(live.count(second), 1u) << "B/y not in the live set";

	MoveCrowdIn("crowd1");
	ASSERT_EQ(removexattr(Host("A/x").c_str(), "user.tag"), 0);
	EXPECT_TRUE(Exact()) << "tag removed through A/x: both links leave";

	// Each link changed through the other: both join both sets.
	MoveCrowdIn("crowd2");
	ASSERT_TRUE(TagRed(Host("B/y")));
	const int fd = ::open(Host("A/x").c_str(), O_WRONLY | O_TRUNC);
	ASSERT_GE(fd, 0);
	ASSERT_EQ(::write(fd, std::string(200, 'l').data(), 200), 200);
	::close(fd);
	EXPECT_TRUE(Exact()) << "tagged through B/y, grown through A/x";

	MoveCrowdIn("crowd3");
	ASSERT_EQ(unlink(Host("B/y").c_str()), 0);
	EXPECT_TRUE(Exact()) << "B/y deleted: only it leaves";
}


TEST_F(ExactTest, FoldersAreFollowedByIdentityNotByAPathThatWentStale)
{
	MakeCrowd("crowd1");
	MakeCrowd("crowd2");
	ASSERT_EQ(mkdir(Host("A").c_str(), 0755), 0);
	ASSERT_EQ(mkdir(Host("A/X").c_str(), 0755), 0);
	ASSERT_EQ(mkdir(Host("A/X/Y").c_str(), 0755), 0);
	ASSERT_TRUE(Touch(Host("A/X/Y/s1.mp3")));
	ASSERT_EQ(mkdir(Host("P").c_str(), 0755), 0);
	ASSERT_EQ(mkdir(Host("P/D").c_str(), 0755), 0);
	Watch({Mp3Names(), RedTag()});

	// "A/Y" names the new folder when it is made and the old X/Y once A
	// is swapped: an event read through that path lands in the wrong one.
	MoveCrowdIn("crowd1");
	ASSERT_EQ(mkdir(Host("A/Y").c_str(), 0755), 0);
	ASSERT_EQ(rename(Host("A").c_str(), Host("A2").c_str()), 0);
	ASSERT_EQ(rename(Host("A2/X").c_str(), Host("A").c_str()), 0);
	EXPECT_TRUE(Exact()) << "A swapped for its own child";
	ASSERT_TRUE(Touch(Host("A/Y/s3.mp3")));
	ASSERT_TRUE(Touch(Host("A2/Y/s4.mp3")));
	EXPECT_TRUE(Exact()) << "files made in both Y folders afterwards";

	// A folder made again at a path just moved away: the tag belongs to
	// the new P/D/f only.
	MoveCrowdIn("crowd2");
	ASSERT_TRUE(Touch(Host("P/D/f")));
	ASSERT_EQ(rename(Host("P").c_str(), Host("P2").c_str()), 0);
	ASSERT_EQ(mkdir(Host("P").c_str(), 0755), 0);
	ASSERT_EQ(mkdir(Host("P/D").c_str(), 0755), 0);
	ASSERT_TRUE(Touch(Host("P/D/f")));
	ASSERT_TRUE(TagRed(Host("P/D/f")));
	EXPECT_TRUE(Exact()) << "P moved to P2 and P/D/f made again, tagged";
}


TEST_F(ExactTest, NameLeftForOutsideAndTakenAgainInOneBatch)
{
	MakeCrowd("crowd");
	ASSERT_TRUE(Touch(Host("a.mp3")));
	ASSERT_TRUE(TagRed(Host("a.mp3")));
	ASSERT_EQ(mkdir(Host("music").c_str(), 0755), 0);
	ASSERT_TRUE(Touch(Host("music/b.mp3")));
	ASSERT_EQ(mkdir(Outside("Trash").c_str(), 0755), 0);
	Watch({Mp3Names(), RedTag()});

	// As a trash folder outside the volume is used: moved there, and the
	// name made again at once.
	MoveCrowdIn("crowd");
	ASSERT_EQ(rename(Host("a.mp3").c_str(), Outside("a.mp3").c_str()), 0);
	ASSERT_TRUE(Touch(Host("a.mp3")));
	ASSERT_EQ(rename(Host("music/b.mp3").c_str(), Outside("Trash/b.mp3").c_str()), 0);
	ASSERT_TRUE(Touch(Host("music/b.mp3")));
	ASSERT_TRUE(TagRed(Host("music/b.mp3")));
	EXPECT_TRUE(Exact()) << "a.mp3 and music/b.mp3 moved out and made again";
}


// Whether the host hands a freed inode on depends on what else frees
// inodes meanwhile, so each case is made a few times, each time with the
// entry to be deleted made just before: at least one round should see the
// inode reused.
constexpr int kRounds = 5;


TEST_F(ExactTest, NewFolderOnADeletedFoldersInodeIsWalkedAndWatched)
{
	for (int round = 0; round < kRounds; round++)
		MakeCrowd("crowd" + std::to_string(round));
	// A folder matches nothing else, so it gets a predicate of its own that
	// tells when the index has it.
	Watch({Mp3Names(), {"name==\"D*\"", [](const ReferenceEntry& e) {
		return e.leaf.rfind("D", 0) == 0; }}});
	int reused = 0;
	for (int round = 0; round < kRounds; round++) {
		SCOPED_TRACE("round " + std::to_string(round));
		const std::string n = std::to_string(round);
		ASSERT_EQ(mkdir(Host("D" + n).c_str(), 0755), 0);
		const ino_t deleted = InodeOf(Host("D" + n));
		EXPECT_TRUE(Exact()) << "D" << n << " made";

		MoveCrowdIn("crowd" + n);
		ASSERT_EQ(mkdir(Host("T" + n).c_str(), 0755), 0);
		ASSERT_EQ(rmdir(Host("D" + n).c_str()), 0);
		ASSERT_EQ(mkdir(Host("T" + n + "/sub").c_str(), 0755), 0);
		reused += InodeOf(Host("T" + n + "/sub")) == deleted;
		EXPECT_TRUE(Exact()) << "D deleted, T/sub made";
		ASSERT_TRUE(Touch(Host("T" + n + "/sub/x.mp3")));
		ASSERT_EQ(mkdir(Host("T" + n + "/sub/deeper").c_str(), 0755), 0);
		ASSERT_TRUE(Touch(Host("T" + n + "/sub/deeper/y.mp3")));
		EXPECT_TRUE(Exact()) << "files made in T/sub afterwards";
		if (HasFailure())
			break;
	}
	RecordProperty("rounds_with_inode_reused", reused);
	if (reused == 0)
		GTEST_SKIP() << "the host never gave T/sub the deleted folder's inode";
}


TEST_F(ExactTest, MatchingFileDeletedAndAnotherMadeOnItsInodeInOneBatch)
{
	for (int round = 0; round < kRounds; round++)
		MakeCrowd("crowd" + std::to_string(round));
	Watch({Mp3Names(), RedTag()});
	int reused = 0;
	for (int round = 0; round < kRounds; round++) {
		SCOPED_TRACE("round " + std::to_string(round));
		const std::string x = Host("x" + std::to_string(round));
		const std::string y = Host("y" + std::to_string(round));
		ASSERT_EQ(mkdir(x.c_str(), 0755), 0);
		ASSERT_EQ(mkdir(y.c_str(), 0755), 0);
		ASSERT_TRUE(Touch(x + "/a.mp3"));
		ASSERT_TRUE(TagRed(x + "/a.mp3"));
		const ino_t deleted = InodeOf(x + "/a.mp3");
		EXPECT_TRUE(Exact()) << "a.mp3 made";

		MoveCrowdIn("crowd" + std::to_string(round));
		ASSERT_EQ(unlink((x + "/a.mp3").c_str()), 0);
		ASSERT_TRUE(Touch(y + "/b.mp3"));
		reused += InodeOf(y + "/b.mp3") == deleted;
		EXPECT_TRUE(Exact()) << "x/a.mp3 deleted, y/b.mp3 made";
		if (HasFailure())
			break;
	}
	RecordProperty("rounds_with_inode_reused", reused);
	if (reused == 0)
		GTEST_SKIP() << "the host never gave b.mp3 the deleted file's inode";
}


TEST_F(ExactTest, VolumeFolderMovedAwayDeletedAndMadeAgain)
{
	ASSERT_TRUE(Touch(Host("a.mp3")));
	ASSERT_EQ(mkdir(Host("sub").c_str(), 0755), 0);
	ASSERT_TRUE(Touch(Host("sub/b.mp3")));
	Watch({Mp3Names()});
	const std::string root = fBoot.Host();
	const std::string away = Outside("moved-root");

	ASSERT_EQ(rename(root.c_str(), away.c_str()), 0);
	EXPECT_TRUE(Exact()) << "the volume's folder moved away: nothing left";
	// What happens in the folder that went away is no longer the volume's.
	ASSERT_EQ(unlink((away + "/a.mp3").c_str()), 0);
	ASSERT_TRUE(Touch(away + "/sub/c.mp3"));
	EXPECT_TRUE(Exact()) << "changes in the folder moved away";

	ASSERT_TRUE(MakeFolder(root));
	ASSERT_TRUE(Touch(root + "/c.mp3"));
	ASSERT_EQ(mkdir((root + "/sub2").c_str(), 0755), 0);
	ASSERT_TRUE(Touch(root + "/sub2/d.mp3"));
	EXPECT_TRUE(Exact()) << "a new folder at the volume's path";

	std::error_code error;
	std::filesystem::remove_all(root, error);
	ASSERT_FALSE(error) << error.message();
	EXPECT_TRUE(Exact()) << "the volume's folder deleted";

	ASSERT_TRUE(MakeFolder(root));
	ASSERT_TRUE(Touch(root + "/e.mp3"));
	EXPECT_TRUE(Exact()) << "made again after its deletion";
}

}	// namespace
