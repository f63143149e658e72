// The result view against the files on the host, after rounds of random
// changes to its matches: files made and tagged, untagged, linked,
// unlinked, renamed and moved between two folders, and those folders renamed
// and moved out of the volume and back, each round made at once
// so that the view hears of it in batches, from its live query and its node
// watches both.
#include "LiveViewTestSupport.h"

#include <Node.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

using namespace results_test;

namespace {

using LiveRandom = LiveViewTest;

// The paths sorted, each after a space.
std::string
Listed(std::vector<std::string> paths)
{
	std::sort(paths.begin(), paths.end());
	std::string list;
	for (const std::string& each : paths)
		list += " " + each;
	return list;
}


// What the view must show, read from the host: every file of the data
// folder tagged "hit", as a path inside the folder, once as a row and once
// as a record.
std::string
TaggedFiles(const std::string& hostFolder)
{
	std::vector<std::string> paths;
	for (const auto& entry : std::filesystem::recursive_directory_iterator(hostFolder)) {
		if (!entry.is_regular_file() || entry.is_symlink())
			continue;
		const std::string relative
			= std::filesystem::relative(entry.path(), hostFolder).string();
		char value[8] = {};
		const ssize_t length = BNode((std::string(kDataFolder) + "/" + relative).c_str())
			.ReadAttr(kTagAttribute, B_STRING_TYPE, 0, value, sizeof(value));
		if (length == 4 && std::string(value, 4) == std::string("hit", 4))
			paths.push_back(relative);
	}
	const std::string list = Listed(std::move(paths));
	return "rows" + list + " | records" + list;
}


// HOLLISK_SEED replays a failing run, whose changes HOLLISK_TRACE prints.
// A failure says what a fresh query lists: whether the index or the view
// is behind.
TEST_F(LiveRandom, RandomChangesLeaveTheViewLikeAFreshQuery)
{
	const char* given = getenv("HOLLISK_SEED");
	const unsigned seed = given != nullptr ? unsigned(strtoul(given, nullptr, 10))
		: unsigned(std::random_device()());
	SCOPED_TRACE("seed " + std::to_string(seed));
	const bool trace = getenv("HOLLISK_TRACE") != nullptr;
	std::mt19937 random(seed);

	MakeFolders(fBoot.Host(Data("sub")));
	MakeMatch("a");
	MakeMatch("sub/b");
	AwaitIndex(2);
	Open();
	ASSERT_TRUE(Reaches("rows a sub/b | records a sub/b"));

	// A folder of matches moves too: renamed, and out of the volume and back.
	const std::vector<std::string> names = {"a", "b", "c", "sub/a", "sub/b", "sub/c", "other/a",
		"other/b"};
	const std::vector<std::string> folders = {"sub", "other"};
	const std::string away = fBoot.Root() + "/away";
	for (int round = 0; round < 20; round++) {
		for (int step = 0; step < 8; step++) {
			const std::string one = names[random() % names.size()];
			const std::string other = names[random() % names.size()];
			const std::string from = fBoot.Host(Data(one));
			const std::string to = fBoot.Host(Data(other));
			const std::string folder = fBoot.Host(Data(folders[random() % 2]));
			const unsigned kind = random() % 8;
			int done = 0;
			switch (kind) {
				case 0:
					if (access(from.c_str(), F_OK) != 0)
						MakeMatch(one);
					break;
				case 1: done = BNode(Data(one).c_str()).RemoveAttr(kTagAttribute); break;
				case 2:
					if (access(from.c_str(), F_OK) == 0)
						WriteBytes(Data(one), kTagAttribute, WithNul("hit"));
					break;
				case 3: done = link(from.c_str(), to.c_str()); break;
				case 4: done = unlink(from.c_str()); break;
				case 5: done = rename(from.c_str(), to.c_str()); break;
				case 6:
					done = rename(folder.c_str(), fBoot.Host(Data(folder == fBoot.Host(Data("sub"))
						? "other" : "sub")).c_str());
					break;
				case 7:
					done = access(away.c_str(), F_OK) == 0 ? rename(away.c_str(), folder.c_str())
						: rename(folder.c_str(), away.c_str());
					break;
			}
			if (trace)
				printf("%d.%d: %u %s %s %s%s\n", round, step, kind, one.c_str(), other.c_str(),
					folder.c_str(), done == 0 ? "" : " (failed)");
		}
		// The view's updates arrive through the window: it is exact once
		// they are handled, however the index split them into batches.
		EXPECT_TRUE(Reaches(TaggedFiles(fBoot.Host(kDataFolder))))
			<< "round " << round << "; the index lists:" << Listed(IndexedMatches());
		if (HasFailure())
			return;
	}
}

}	// namespace
