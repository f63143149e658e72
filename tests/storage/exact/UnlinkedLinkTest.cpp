// A program that keeps a file open after its name is unlinked still changes
// the node, which other links show: the index must hear of it and read them.
#include "ExactTestSupport.h"

#include <sys/xattr.h>
#include <unistd.h>

namespace {

using namespace exacttest;

TEST_F(ExactTest, ChangesThroughAnUnlinkedButOpenLinkShowInTheOtherLinks)
{
	ASSERT_EQ(mkdir(Host("A").c_str(), 0755), 0);
	ASSERT_EQ(mkdir(Host("B").c_str(), 0755), 0);
	ASSERT_TRUE(Touch(Host("A/x")));
	ASSERT_EQ(link(Host("A/x").c_str(), Host("B/y").c_str()), 0);
	Watch({RedTag(), LargerThan150()});
	ASSERT_TRUE(Exact()) << "before";

	const int fd = ::open(Host("A/x").c_str(), O_WRONLY);
	ASSERT_GE(fd, 0);
	ASSERT_EQ(unlink(Host("A/x").c_str()), 0);
	// The index has taken the unlink before anything is written.
	EXPECT_TRUE(Exact()) << "A/x unlinked";
	ASSERT_EQ(::write(fd, std::string(200, 'u').data(), 200), 200);
	EXPECT_TRUE(Exact()) << "grown through the unlinked name: B/y is larger";
	ASSERT_EQ(fsetxattr(fd, "user.tag", "red", 3, 0), 0);
	::close(fd);
	EXPECT_TRUE(Exact()) << "tagged through the unlinked name: B/y is red";
}


// The link made and the old name unlinked in one batch: read after both, the
// node counts one link only, yet the unlinked name is still written.
TEST_F(ExactTest, ChangesThroughANameUnlinkedInTheBatchThatLinkedItElsewhere)
{
	MakeCrowd("crowd");
	ASSERT_EQ(mkdir(Host("A").c_str(), 0755), 0);
	ASSERT_EQ(mkdir(Host("B").c_str(), 0755), 0);
	ASSERT_TRUE(Touch(Host("A/x")));
	Watch({LargerThan150()});
	ASSERT_TRUE(Exact()) << "before";

	const int fd = ::open(Host("A/x").c_str(), O_WRONLY);
	ASSERT_GE(fd, 0);
	MoveCrowdIn("crowd");
	ASSERT_EQ(link(Host("A/x").c_str(), Host("B/y").c_str()), 0);
	ASSERT_EQ(unlink(Host("A/x").c_str()), 0);
	EXPECT_TRUE(Exact()) << "linked as B/y, A/x unlinked";
	ASSERT_EQ(::write(fd, std::string(200, 'u').data(), 200), 200);
	::close(fd);
	EXPECT_TRUE(Exact()) << "grown through the unlinked name: B/y is larger";
}


// A link made, changed through and removed before the index reads it: its
// events name only the link, gone by the time they are read, and the node's
// other link hears nothing (a folder is told of changes made through names
// in it alone). Only the node's status time shows it.
TEST_F(ExactTest, ChangesThroughALinkMadeAndRemovedInOneBatchShowInTheOtherLinks)
{
	MakeCrowd("crowd");
	ASSERT_EQ(mkdir(Host("A").c_str(), 0755), 0);
	ASSERT_EQ(mkdir(Host("B").c_str(), 0755), 0);
	ASSERT_TRUE(Touch(Host("A/x")));
	Watch({RedTag()});
	ASSERT_TRUE(Exact()) << "before";

	MoveCrowdIn("crowd");
	ASSERT_EQ(link(Host("A/x").c_str(), Host("B/y").c_str()), 0);
	ASSERT_TRUE(TagRed(Host("B/y")));
	ASSERT_EQ(unlink(Host("B/y").c_str()), 0);
	EXPECT_TRUE(Exact()) << "tagged through B/y, which is gone: A/x is red";
}


// The same through a folder made a moment before, not watched yet when the
// link comes and goes in it: the node matches before and after, and must
// stay a member through the link's short life.
TEST_F(ExactTest, ALinkMadeAndRemovedInANewFolderLeavesTheNodeAMember)
{
	ASSERT_EQ(mkdir(Host("A").c_str(), 0755), 0);
	ASSERT_TRUE(Touch(Host("A/x")));
	ASSERT_TRUE(TagRed(Host("A/x")));
	Watch({RedTag(), LargerThan150()});
	ASSERT_TRUE(Exact()) << "before";

	for (int round = 0; round < 20; round++) {
		const std::string folder = Host("N" + std::to_string(round));
		ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
		ASSERT_EQ(link(Host("A/x").c_str(), (folder + "/y").c_str()), 0);
		ASSERT_EQ(setxattr((folder + "/y").c_str(), "user.year", "2000", 4, 0), 0);
		ASSERT_EQ(unlink((folder + "/y").c_str()), 0);
		EXPECT_TRUE(Exact()) << "round " << round;
	}
}

}	// namespace
