// The folders a result view watches for moves: every folder its records sit
// in and every one above, each once, the volume's root never; moved, the
// way up changes, and the folders whose rows' paths changed are told.
#include <FolderWatches.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr dev_t kDevice = 3;

node_ref
Folder(ino_t node)
{
	return node_ref(kDevice, node);
}


// A tree of folders by number, 1 the volume's root: 2 and 3 in it, 4 and 5
// in 2, 6 in 4.
class FolderWatchesTest : public testing::Test {
protected:
	std::map<ino_t, ino_t> fParents = {{2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 4}};
	std::set<ino_t> fWatched;
	int fWatchCalls = 0;
	FolderWatches fWatches{
		[this](const node_ref& folder, bool watch) {
			fWatchCalls++;
			if (watch)
				EXPECT_TRUE(fWatched.insert(folder.node).second) << folder.node;
			else
				EXPECT_EQ(fWatched.erase(folder.node), 1u) << folder.node;
		},
		[this](const node_ref& folder, node_ref* parent) {
			auto found = fParents.find(folder.node);
			if (found == fParents.end())
				return false;
			*parent = Folder(found->second);
			return true;
		}};

	std::string Watched() const
	{
		std::string text;
		for (const ino_t node : fWatched)
			text += (text.empty() ? "" : " ") + std::to_string(node);
		return text;
	}

	static std::string Nodes(std::vector<node_ref> folders)
	{
		std::sort(folders.begin(), folders.end());
		std::string text;
		for (const node_ref& folder : folders)
			text += (text.empty() ? "" : " ") + std::to_string(folder.node);
		return text;
	}
};


TEST_F(FolderWatchesTest, EachFolderOnTheWayUpIsWatchedOnceWhileRecordsNeedIt)
{
	fWatches.Hold(Folder(6));
	EXPECT_EQ(Watched(), "2 4 6");
	fWatches.Hold(Folder(5));
	fWatches.Hold(Folder(4));
	EXPECT_EQ(Watched(), "2 4 5 6");
	EXPECT_TRUE(fWatches.Watches(Folder(4)));
	EXPECT_FALSE(fWatches.Watches(Folder(1))) << "the root cannot move";

	// 4 still holds records and keeps 6's way up; 6 goes alone.
	fWatches.Release(Folder(6));
	EXPECT_EQ(Watched(), "2 4 5");
	fWatches.Release(Folder(4));
	EXPECT_EQ(Watched(), "2 5");
	fWatches.Release(Folder(5));
	EXPECT_EQ(Watched(), "");
	EXPECT_FALSE(fWatches.Watches(Folder(2)));
	// A folder released twice, or never held, changes nothing.
	const int calls = fWatchCalls;
	fWatches.Release(Folder(5));
	fWatches.Release(Folder(3));
	EXPECT_EQ(fWatchCalls, calls);
}


TEST_F(FolderWatchesTest, AMovedFolderTellsTheHeldFoldersBelowItAndChangesTheWayUp)
{
	fWatches.Hold(Folder(6));
	fWatches.Hold(Folder(5));
	fWatches.Hold(Folder(3));
	EXPECT_EQ(Watched(), "2 3 4 5 6");

	// 2 renamed in place: everything below it.
	EXPECT_EQ(Nodes(fWatches.Moved(Folder(2), Folder(1))), "5 6");
	EXPECT_EQ(Nodes(fWatches.Moved(Folder(6), Folder(4))), "6");
	// 4 moved into 3: 2 is still kept by 5; 3 now keeps 4 and 6.
	fParents[4] = 3;
	EXPECT_EQ(Nodes(fWatches.Moved(Folder(4), Folder(3))), "6");
	EXPECT_EQ(Nodes(fWatches.Moved(Folder(3), Folder(1))), "3 6");
	EXPECT_EQ(Nodes(fWatches.Moved(Folder(2), Folder(1))), "5");
	// Once 5 goes, nothing keeps 2.
	fWatches.Release(Folder(5));
	EXPECT_EQ(Watched(), "3 4 6");
	// 4 moved into a folder not kept before: that one is watched now, its
	// way up with it.
	fParents[7] = 1;
	EXPECT_EQ(Nodes(fWatches.Moved(Folder(4), Folder(7))), "6");
	EXPECT_EQ(Watched(), "3 4 6 7");
	// A folder not watched: nothing.
	EXPECT_EQ(Nodes(fWatches.Moved(Folder(5), Folder(1))), "");

	fWatches.Release(Folder(6));
	fWatches.Release(Folder(3));
	EXPECT_EQ(Watched(), "");
}

}	// namespace
