// Delete typed into a running result view: the selected files go from the
// disk and their rows at once, the count follows with the updates; a file
// that stays on disk (a folder, or one the system refuses to remove) keeps
// its row and is reported with the reason.
#include "CommandsTestSupport.h"

#include <testsupport/Eventually.h>

#include <Errors.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace commands_test;

namespace {

using ResultDelete = CommandsTest;


TEST_F(ResultDelete, SelectedFilesAndTheirRowsGoAtOnceAndTheCountFollows)
{
	OpenWith({"a", "b", "c", "d", "e"});
	// Apart and at the end: a walk through the selection that loses its
	// place when a row leaves it stops after the first.
	Select({"b", "c", "e"}, "c");
	StdoutCapture output;
	Type(B_DELETE);

	EXPECT_EQ(Rows(), "rows a d");
	for (const char* leaf : {"b", "c", "e"})
		EXPECT_FALSE(fs::exists(fBoot.Host(Data(leaf)))) << leaf;
	for (const char* leaf : {"a", "d"})
		EXPECT_TRUE(fs::exists(fBoot.Host(Data(leaf)))) << leaf;
	EXPECT_TRUE(Reaches("rows a d | records a d"));
	EXPECT_EVENTUALLY(!Counts().empty() && Counts().back() == 2)
		<< (Counts().empty() ? -1 : Counts().back());
	EXPECT_EQ(output.Take().find("Error deleting"), std::string::npos);
	EXPECT_EQ(Selection(), "selected | focus none");
}


// Sets the immutable flag of a file for as long as it lives, so that not
// even root can remove it; Set tells whether the file system allowed it.
class Immutable {
public:
	explicit Immutable(std::string hostPath) : fPath(std::move(hostPath)) {}
	~Immutable()
	{
		if (fSet)
			(void)Change(false);
	}
	Immutable(const Immutable&) = delete;
	Immutable& operator=(const Immutable&) = delete;

	bool Set() { return fSet = Change(true); }

private:
	bool Change(bool on) const
	{
		const int fd = open(fPath.c_str(), O_RDONLY | O_NONBLOCK);
		if (fd < 0)
			return false;
		int flags = 0;
		bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
		flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
		done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
		close(fd);
		return done;
	}

	std::string fPath;
	bool fSet = false;
};


TEST_F(ResultDelete, AFolderRowStaysWithTheReasonPrinted)
{
	MakeFolders(fBoot.Host(Data("folder")));
	MakeFile(fBoot.Host(Data("folder/inside")));
	WriteBytes(Data("folder"), kTagAttribute, WithNul("hit"));
	OpenWith({"a"}, {"folder"});

	Select({"folder", "a"});
	StdoutCapture output;
	Type(B_DELETE);
	const std::string printed = output.Take();

	EXPECT_EQ(Rows(), "rows folder");
	EXPECT_TRUE(fs::exists(fBoot.Host(Data("folder/inside"))));
	EXPECT_FALSE(fs::exists(fBoot.Host(Data("a"))));
	EXPECT_NE(printed.find("Error deleting \"/boot/home/data/folder\": "
		+ std::string(strerror(EISDIR)) + "\n"), std::string::npos) << printed;
	// It is still selected: the user sees what was not deleted.
	EXPECT_EQ(Selection(), "selected folder | focus none");
	EXPECT_TRUE(Reaches("rows folder | records folder"));
}


TEST_F(ResultDelete, AFileThatCannotBeRemovedKeepsItsRow)
{
	// Root removes files from folders it may not write to; only the
	// immutable flag stops it. Anybody else is stopped by the folder.
	const bool root = geteuid() == 0;
	const std::string kept = root ? "kept" : "locked/kept";
	MakeMatch(kept);
	Immutable immutable(fBoot.Host(Data(kept)));
	if (root && !immutable.Set()) {
		GTEST_SKIP() << "the file system here keeps no immutable flag";
	}
	const std::string locked = fBoot.Host(Data("locked"));
	struct Unlock {
		const std::string& folder;
		~Unlock() { (void)chmod(folder.c_str(), 0755); }
	} unlock{locked};
	if (!root) {
		ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
	}
	OpenWith({"a"}, {kept});

	Select({"a", "kept"});
	StdoutCapture output;
	Type(B_DELETE);
	const std::string printed = output.Take();

	EXPECT_EQ(Rows(), "rows " + kept);
	EXPECT_TRUE(fs::exists(fBoot.Host(Data(kept))));
	EXPECT_FALSE(fs::exists(fBoot.Host(Data("a"))));
	EXPECT_NE(printed.find("Error deleting \"" + Data(kept) + "\": "
		+ std::string(strerror(root ? EPERM : EACCES)) + "\n"), std::string::npos) << printed;
}

}	// namespace
