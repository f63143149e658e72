// Entries deeper than B_PATH_NAME_LENGTH and than the host's PATH_MAX: the
// index walks down to them, a query finds them and a live query follows
// their changes, and those of folders made down there later, like any
// other entry's.
#include "../HostFiles.h"

#include "index/EntryReader.h"

#include <testsupport/MessageRecorder.h>
#include <testsupport/TemporaryBoot.h>

#include <AppDefs.h>
#include <Descriptors.h>
#include <Messenger.h>
#include <Query.h>
#include <VolumeTable.h>
#include <Volume.h>
#include <VolumeTable.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

using namespace storagetest;
using platform::UniqueFd;

using EntryKey = std::pair<uint64, std::string>;	// folder inode, leaf

constexpr size_t kTreeBytes = 6500;


std::set<EntryKey>
Fetch(const char* predicate)
{
	BVolume volume(platform::kBootDevice);
	BQuery query;
	query.SetVolume(&volume);
	query.SetPredicate(predicate);
	std::set<EntryKey> keys;
	if (query.Fetch() != B_OK)
		return keys;
	entry_ref ref;
	while (query.GetNextRef(&ref) == B_OK)
		keys.emplace(uint64(ref.directory), ref.name);
	return keys;
}


uint64
InodeAt(int folder, const char* leaf)
{
	struct stat st;
	return fstatat(folder, leaf, &st, AT_SYMLINK_NOFOLLOW | AT_EMPTY_PATH) == 0
		? uint64(st.st_ino) : 0;
}


// A chain of folders in a fresh boot volume whose paths run past 6000
// bytes, made name by name with mkdirat and openat: the host takes no path
// to the deep ones, so the test reaches them as the walk must, through the
// folder above. The index reads attributes with the kernel's calls
// relative to a folder (the parameter true), or as on a kernel without them.
class DeepIndexTest : public ::testing::TestWithParam<bool> {
protected:
	struct Level {
		UniqueFd folder;	// O_PATH
		std::string name;
		size_t pathBytes;
		uint64 inode;
	};

	void SetUp() override
	{
		if (!fBoot.HasAttributes())
			GTEST_SKIP() << "no user attributes on " << fBoot.Host();
		platform::EntryReader::UseAtCallsForTesting(GetParam());
		const UniqueFd root(open(fBoot.Host().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
		ASSERT_TRUE(root.IsValid());
		int above = root.Get();
		size_t bytes = fBoot.Host().size();
		for (int level = 0; bytes < kTreeBytes; level++) {
			char prefix[32];
			snprintf(prefix, sizeof(prefix), "level-%02d-", level);
			const std::string name = prefix + std::string(200 - strlen(prefix), 'a' + level % 26);
			ASSERT_EQ(mkdirat(above, name.c_str(), 0755), 0) << strerror(errno);
			UniqueFd folder(openat(above, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
			ASSERT_TRUE(folder.IsValid());
			bytes += 1 + name.size();
			const uint64 inode = InodeAt(folder.Get(), "");
			fLevels.push_back(Level{std::move(folder), name, bytes, inode});
			above = fLevels.back().folder.Get();
		}
	}

	void TearDown() override { platform::EntryReader::UseAtCallsForTesting(true); }

	// The shallowest folder whose host path is at least this long.
	const Level& Below(size_t bytes) const
	{
		for (const Level& level : fLevels) {
			if (level.pathBytes >= bytes)
				return level;
		}
		ADD_FAILURE() << "no folder " << bytes << " bytes deep";
		return fLevels.back();
	}

	const Level& Bottom() const { return fLevels.back(); }

	// Writes leaf in the folder with Test:tag set to tag (a string).
	static void Tag(const Level& level, const char* leaf, const char* tag)
	{
		UniqueFd file(openat(level.folder.Get(), leaf, O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
		ASSERT_TRUE(file.IsValid()) << strerror(errno);
		ASSERT_EQ(fsetxattr(file.Get(), "user.Test:tag", tag, strlen(tag), 0), 0)
			<< strerror(errno);
	}

	testsupport::TemporaryBoot fBoot;
	std::vector<Level> fLevels;	// shallowest first
};


TEST_P(DeepIndexTest, FetchFindsEntriesPastEveryPathLimit)
{
	// Below the platform's limit, past it, past the host's, at the bottom.
	const size_t kDepths[] = {512, B_PATH_NAME_LENGTH + 1, PATH_MAX + 1, kTreeBytes};
	std::set<EntryKey> expected;
	for (const size_t depth : kDepths) {
		const Level& level = Below(depth);
		const std::string leaf = "tagged-" + std::to_string(depth) + ".txt";
		Tag(level, leaf.c_str(), "red");
		Tag(level, ("other-" + std::to_string(depth)).c_str(), "blue");
		expected.emplace(level.inode, leaf);
	}
	ASSERT_GT(Bottom().pathBytes, size_t(PATH_MAX));

	EXPECT_EQ(Fetch("Test:tag==\"red\""), expected);
	// Every folder of the chain is in the index, each in the one above
	// (known by the start of its name, as the rest is filler).
	const auto shortened = [](const std::set<EntryKey>& keys) {
		std::set<EntryKey> result;
		for (const auto& [folder, leaf] : keys)
			result.emplace(folder, leaf.substr(0, strlen("level-00")));
		return result;
	};
	std::set<EntryKey> folders;
	uint64 above = InodeOf(fBoot.Host());
	for (const Level& level : fLevels) {
		folders.emplace(above, level.name);
		above = level.inode;
	}
	EXPECT_EQ(shortened(Fetch("name==\"level-*\"")), shortened(folders));
}


TEST_P(DeepIndexTest, DeepEntriesAreReadWithEveryAttributeInFull)
{
	// More names than a first listing takes, a typed value among them, and
	// a value as large as the file system holds (ext4 keeps an entry's
	// attributes in one block, tmpfs takes more).
	UniqueFd file(openat(Bottom().folder.Get(), "full.dat", O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
	ASSERT_TRUE(file.IsValid());
	for (int i = 0; i < 40; i++) {
		const std::string name = "user.Test:filler-" + std::to_string(100 + i) + "-attribute";
		ASSERT_EQ(fsetxattr(file.Get(), name.c_str(), "v", 1, 0), 0) << strerror(errno);
	}
	const int32 count = 7;
	const uint8 code[4] = {'L', 'O', 'N', 'G'};
	ASSERT_EQ(fsetxattr(file.Get(), "user.Test:count", &count, sizeof(count), 0), 0);
	ASSERT_EQ(fsetxattr(file.Get(), "user.beos.type.Test:count", code, sizeof(code), 0), 0);
	bool stored = false;
	for (const size_t size : {size_t(20000), size_t(1500)}) {
		const std::string big = std::string(size, 'x') + "y";
		if (fsetxattr(file.Get(), "user.Test:big", big.data(), big.size(), 0) == 0) {
			stored = true;
			break;
		}
	}
	ASSERT_TRUE(stored) << strerror(errno);

	const std::set<EntryKey> expected = {{Bottom().inode, "full.dat"}};
	EXPECT_EQ(Fetch("Test:big==\"x*y\""), expected);
	EXPECT_EQ(Fetch("Test:count==7 && Test:filler-139-attribute==\"v\""), expected);
}


TEST_P(DeepIndexTest, LiveQueryFollowsChangesPastTheHostsPathLength)
{
	const Level& bottom = Bottom();
	Tag(bottom, "song.mp3", "red");
	const uint64 song = InodeAt(bottom.folder.Get(), "song.mp3");

	testsupport::ScopedRecorder recorder;
	BVolume volume(platform::kBootDevice);
	BQuery query;
	query.SetVolume(&volume);
	query.SetPredicate("Test:tag==\"red\" || name==\"fresh\"");
	query.SetTarget(BMessenger(recorder.Get()));
	ASSERT_EQ(query.Fetch(), B_OK);
	entry_ref ref;
	ASSERT_EQ(query.GetNextRef(&ref), B_OK);
	EXPECT_EQ(EntryKey(uint64(ref.directory), ref.name), EntryKey(bottom.inode, "song.mp3"));
	EXPECT_EQ(query.GetNextRef(&ref), B_ENTRY_NOT_FOUND);

	// Each step waits for its update, so the next one's is told apart.
	size_t expected = 0;
	const auto nextUpdate = [&](int32 opcode, uint64 folder, const char* leaf) {
		expected++;
		ASSERT_TRUE(recorder->WaitForCount(expected)) << "no update for " << leaf;
		const BMessage update = recorder->Messages()[expected - 1];
		EXPECT_EQ(update.what, B_QUERY_UPDATE);
		EXPECT_EQ(update.GetInt32("opcode", 0), opcode) << leaf;
		EXPECT_EQ(uint64(update.GetInt64("directory", 0)), folder) << leaf;
		if (opcode == B_ENTRY_CREATED) {
			EXPECT_STREQ(update.GetString("name", ""), leaf);
		}
	};

	// A change to an entry the walk found down there.
	{
		UniqueFd file(openat(bottom.folder.Get(), "song.mp3", O_RDONLY | O_CLOEXEC));
		ASSERT_EQ(fsetxattr(file.Get(), "user.Test:tag", "blue", 4, 0), 0);
	}
	nextUpdate(B_ENTRY_REMOVED, bottom.inode, "song.mp3");
	EXPECT_EQ(uint64(recorder->Messages().back().GetInt64("node", 0)), song);

	// A new entry in a folder the walk watched.
	Tag(bottom, "new.mp3", "red");
	nextUpdate(B_ENTRY_CREATED, bottom.inode, "new.mp3");

	// A folder made there after the walk is watched as it is indexed.
	ASSERT_EQ(mkdirat(bottom.folder.Get(), "fresh", 0755), 0);
	nextUpdate(B_ENTRY_CREATED, bottom.inode, "fresh");
	Level fresh{UniqueFd(openat(bottom.folder.Get(), "fresh", O_PATH | O_DIRECTORY | O_CLOEXEC)),
		"fresh", bottom.pathBytes + 6, 0};
	ASSERT_TRUE(fresh.folder.IsValid());
	fresh.inode = InodeAt(fresh.folder.Get(), "");
	Tag(fresh, "inside.mp3", "red");
	nextUpdate(B_ENTRY_CREATED, fresh.inode, "inside.mp3");

	ASSERT_EQ(unlinkat(bottom.folder.Get(), "new.mp3", 0), 0);
	nextUpdate(B_ENTRY_REMOVED, bottom.inode, "new.mp3");
	EXPECT_EQ(Fetch("Test:tag==\"red\""), (std::set<EntryKey>{{fresh.inode, "inside.mp3"}}));
}


INSTANTIATE_TEST_SUITE_P(AttributeCalls, DeepIndexTest, ::testing::Bool(),
	[](const ::testing::TestParamInfo<bool>& info) {
		return info.param ? "WithXattrAt" : "WithoutXattrAt";
	});

}	// namespace
