// The event-applying step against a simple reference: file-system changes
// are made, their events read and applied in one batch (the way a busy host
// delivers them), and the index must then equal a fresh walk of the tree.

#include "index/EventApplier.h"
#include "index/IndexWalk.h"
#include "index/InotifyWatcher.h"
#include "index/VolumeIndex.h"

#include <testsupport/TemporaryFolder.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

using platform::EntryTable;
using platform::EventApplier;
using platform::FolderEventBatch;
using platform::IndexChanges;
using platform::InotifyWatcher;
using platform::VolumeIndex;

constexpr dev_t kDevice = 77;


// Watches through the real watcher, refusing any beyond a limit, as the
// host does once its watches are used up. The walk adds watches from all
// its threads at once, so the count is kept under a lock.
class LimitedWatcher : public platform::FolderWatcher {
public:
	explicit LimitedWatcher(InotifyWatcher& watcher) : fWatcher(watcher) {}

	void SetLimit(size_t limit)
	{
		std::lock_guard<std::mutex> lock(fLock);
		fLimit = limit;
	}
	// The next watches fail as for a path that leads nowhere any more.
	void FailNext(int count)
	{
		std::lock_guard<std::mutex> lock(fLock);
		fFailing = count;
	}
	int AddWatch(const std::string& hostPath, dev_t device) override
	{
		std::lock_guard<std::mutex> lock(fLock);
		if (fWatches.size() >= fLimit)
			return kNoRoom;
		if (fFailing > 0) {
			fFailing--;
			return -1;
		}
		const int watch = fWatcher.AddWatch(hostPath, device);
		if (watch >= 0)
			fWatches.insert(watch);
		return watch;
	}
	void RemoveWatch(int watch) override
	{
		std::lock_guard<std::mutex> lock(fLock);
		fWatches.erase(watch);
		fWatcher.RemoveWatch(watch);
	}
	void Ended(int watch)
	{
		std::lock_guard<std::mutex> lock(fLock);
		fWatches.erase(watch);
	}

private:
	InotifyWatcher& fWatcher;
	std::mutex fLock;
	std::set<int> fWatches;
	size_t fLimit = SIZE_MAX;
	int fFailing = 0;
};


// Refuses every watch: for the reference walk, which must not watch.
class NoWatcher : public platform::FolderWatcher {
public:
	int AddWatch(const std::string&, dev_t) override { return -1; }
	void RemoveWatch(int) override {}
};


// Every entry of an index as one line: path, node, type, size and
// attributes, sorted; two indexes of the same tree give the same lines.
std::multiset<std::string>
Describe(const VolumeIndex& index)
{
	std::multiset<std::string> lines;
	const EntryTable& entries = index.Entries();
	for (uint32 slot = 1; slot < entries.SlotLimit(); slot++) {
		if (!entries.IsUsed(slot))
			continue;
		const EntryTable::Entry& entry = entries.At(slot);
		std::string line = index.HostPath(slot).substr(index.HostRoot().size());
		line += " node=" + std::to_string(entry.facts.inode);
		line += " mode=" + std::to_string(entry.facts.mode & S_IFMT);
		if (S_ISREG(entry.facts.mode))
			line += " size=" + std::to_string(entry.facts.size);
		line += " attrs=" + std::to_string(std::hash<std::string_view>()(entries.Attributes(slot)));
		lines.insert(line);
	}
	return lines;
}


class IndexModel : public testing::Test {
public:
	void SetUp() override
	{
		fRoot = fTop.Path() + "/volume";
		fOutside = fTop.Path() + "/outside";
		ASSERT_EQ(mkdir(fRoot.c_str(), 0755), 0);
		ASSERT_EQ(mkdir(fOutside.c_str(), 0755), 0);
	}

	void TearDown() override
	{
		fApplier.reset();
		fIndex.reset();
	}

	std::string At(const std::string& relative) const { return fRoot + "/" + relative; }

	// Walks the tree as it is now into the index under test.
	void Start()
	{
		fIndex = std::make_unique<VolumeIndex>(kDevice, fRoot, fLimited);
		ASSERT_EQ(fIndex->InitRoot(), B_OK);
		platform::IndexWalk(*fIndex).Run();
		fApplier = std::make_unique<EventApplier>(
			[this](dev_t device) { return device == kDevice ? fIndex.get() : nullptr; },
			[this](int watch) { return fWatcher.DeviceOf(watch); },
			[this](int watch) { return fWatcher.FormerDeviceOf(watch); },
			[this](int watch) {
				fWatcher.WatchEnded(watch);
				fLimited.Ended(watch);
			});
	}

	// Reads every event the changes made, in batches as they come, applies
	// them, and gives back every change seen.
	IndexChanges Apply()
	{
		IndexChanges all;
		// One batch holds everything made since the last call.
		while (fWatcher.Wait(200)) {
			FolderEventBatch batch;
			fWatcher.Read(batch);
			ApplyBatch(batch, &all);
		}
		return all;
	}

	void ApplyBatch(const FolderEventBatch& batch, IndexChanges* all = nullptr)
	{
		{
			EXPECT_FALSE(batch.overflow);
			if (getenv("HOLLISK_TRACE") != nullptr) {
				for (const auto& event : batch.events) {
					printf("  event %d watch %d (%s) %s cookie %u%s\n", int(event.kind), event.watch,
						fIndex->HostPath(fIndex->FolderOfWatch(event.watch)).c_str(),
						event.name.c_str(), event.cookie, event.paired ? " paired" : "");
				}
			}
			std::map<dev_t, IndexChanges> changes;
			fApplier->Apply(batch.events, changes);
			for (auto& change : changes[kDevice]) {
				if (getenv("HOLLISK_TRACE") != nullptr)
					printf("  change %d node %llu slot %u %s\n", int(change.kind),
						(unsigned long long)change.node, change.slot, change.name.c_str());
				if (all != nullptr)
					all->push_back(std::move(change));
			}
		}
	}

	// The tree as it is now, walked into an index that watches nothing;
	// with the index it replaces, as after an overflow.
	std::unique_ptr<VolumeIndex> Walked(const VolumeIndex* previous = nullptr)
	{
		auto index = std::make_unique<VolumeIndex>(kDevice, fRoot, fNoWatcher);
		EXPECT_EQ(index->InitRoot(), B_OK);
		platform::IndexWalk(*index, nullptr, previous).Run();
		return index;
	}

	void ExpectLikeAFreshWalk(const std::string& what)
	{
		const auto expected = Describe(*Walked());
		const auto actual = Describe(*fIndex);
		if (expected == actual)
			return;
		std::string difference;
		for (const auto& line : expected) {
			if (actual.count(line) == 0)
				difference += "  missing: " + line + "\n";
		}
		for (const auto& line : actual) {
			if (expected.count(line) == 0)
				difference += "  stale:   " + line + "\n";
		}
		ADD_FAILURE() << what << ": the index differs from the tree\n" << difference;
	}

	void MakeFile(const std::string& relative, const char* tag = nullptr)
	{
		const int fd = open(At(relative).c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
		ASSERT_GE(fd, 0) << relative;
		close(fd);
		if (tag != nullptr)
			Tag(relative, tag);
	}

	void Tag(const std::string& relative, const char* tag)
	{
		ASSERT_EQ(setxattr(At(relative).c_str(), "user.tag", tag, strlen(tag), 0), 0) << relative;
	}

	void MakeFolders(const std::string& relative)
	{
		std::filesystem::create_directories(At(relative));
	}

	void Rename(const std::string& from, const std::string& to)
	{
		ASSERT_EQ(rename(from.c_str(), to.c_str()), 0) << from << " -> " << to;
	}

	testsupport::TemporaryFolder fTop;
	std::string fRoot, fOutside;
	InotifyWatcher fWatcher;
	LimitedWatcher fLimited{fWatcher};
	NoWatcher fNoWatcher;
	std::unique_ptr<VolumeIndex> fIndex;
	std::unique_ptr<EventApplier> fApplier;
};


// Each case: a tree to start from, then changes made in one go, then
// (where given) more changes in a batch of their own, which find the index
// still watching what it should.
struct Case {
	const char* name;
	std::function<void(IndexModel&)> before;
	std::function<void(IndexModel&)> changes;
	std::function<void(IndexModel&)> later = nullptr;
};


void
PrintTo(const Case& value, std::ostream* stream)
{
	*stream << value.name;
}


class IndexModelCases : public IndexModel, public testing::WithParamInterface<Case> {};


TEST_P(IndexModelCases, OneBatchOfChangesLeavesTheIndexLikeAFreshWalk)
{
	GetParam().before(*this);
	Start();
	GetParam().changes(*this);
	Apply();
	ExpectLikeAFreshWalk(GetParam().name);
	if (GetParam().later == nullptr)
		return;
	GetParam().later(*this);
	Apply();
	ExpectLikeAFreshWalk(std::string(GetParam().name) + ", later");
}


INSTANTIATE_TEST_SUITE_P(Batches, IndexModelCases, testing::Values(
	Case{"AttributeChangeThroughOneLinkReachesTheOther",
		[](IndexModel& t) {
			t.MakeFolders("A");
			t.MakeFolders("B");
			t.MakeFile("A/x");
			ASSERT_EQ(link(t.At("A/x").c_str(), t.At("B/y").c_str()), 0);
		},
		[](IndexModel& t) {
			t.Tag("A/x", "red");
			ASSERT_EQ(truncate(t.At("A/x").c_str(), 5), 0);
		}},
	Case{"NewFolderReadThroughAPathAnotherFolderHasTaken",
		[](IndexModel& t) {
			t.MakeFolders("A/X/Y");
			t.MakeFile("A/X/Y/s1.mp3");
		},
		[](IndexModel& t) {
			ASSERT_EQ(mkdir(t.At("A/Y").c_str(), 0755), 0);
			t.Rename(t.At("A"), t.At("A2"));
			t.Rename(t.At("A2/X"), t.At("A"));
			t.MakeFile("A/Y/s3.mp3");
		}},
	Case{"FileReadThroughAFolderPathMadeAgain",
		[](IndexModel& t) { t.MakeFolders("P/D"); },
		[](IndexModel& t) {
			t.MakeFile("P/D/f");
			t.Rename(t.At("P"), t.At("P2"));
			t.MakeFolders("P/D");
			t.MakeFile("P/D/f", "red");
		}},
	Case{"MovedOutThenMadeAgainUnderItsName",
		[](IndexModel& t) { t.MakeFile("a.mp3", "red"); },
		[](IndexModel& t) {
			t.Rename(t.At("a.mp3"), t.fOutside + "/a.mp3");
			t.MakeFile("a.mp3");
		}},
	Case{"NewFolderWithTheNumberOfADeletedOne",
		[](IndexModel& t) { t.MakeFolders("D"); },
		[](IndexModel& t) {
			ASSERT_EQ(mkdir(t.At("T").c_str(), 0755), 0);
			ASSERT_EQ(rmdir(t.At("D").c_str()), 0);
			ASSERT_EQ(mkdir(t.At("T/sub").c_str(), 0755), 0);
			t.MakeFile("T/sub/x.mp3");
		}},
	Case{"NewFileWithTheNumberOfADeletedOne",
		[](IndexModel& t) {
			t.MakeFolders("x");
			t.MakeFolders("y");
			t.MakeFile("x/a.mp3", "red");
		},
		[](IndexModel& t) {
			ASSERT_EQ(unlink(t.At("x/a.mp3").c_str()), 0);
			t.MakeFile("y/b.mp3", "blue");
		}},
	Case{"FolderMovedOutAndBackUnderAnotherName",
		[](IndexModel& t) {
			t.MakeFolders("M/N");
			t.MakeFile("M/N/f", "red");
		},
		[](IndexModel& t) {
			t.Rename(t.At("M"), t.fOutside + "/M");
			t.MakeFile(("../outside/M/N/g"));
			t.Rename(t.fOutside + "/M", t.At("M2"));
		}},
	Case{"FolderMovedIntoAFolderJustMade",
		[](IndexModel& t) {
			t.MakeFolders("G/sub");
			t.MakeFile("G/a.log", "red");
			t.MakeFile("G/sub/b.log", "red");
		},
		[](IndexModel& t) {
			ASSERT_EQ(mkdir(t.At("X").c_str(), 0755), 0);
			t.Rename(t.At("G"), t.At("X/G"));
		},
		[](IndexModel& t) {
			t.MakeFile("X/G/sub/c.log", "red");
			t.Tag("X/G/a.log", "blue");
		}},
	Case{"FolderMovedIntoAFolderJustMadeThatMovesOn",
		[](IndexModel& t) {
			t.MakeFolders("G/sub");
			t.MakeFile("G/a.log", "red");
		},
		[](IndexModel& t) {
			ASSERT_EQ(mkdir(t.At("X").c_str(), 0755), 0);
			t.Rename(t.At("G"), t.At("X/G"));
			t.Rename(t.At("X"), t.At("Y"));
		},
		[](IndexModel& t) { t.MakeFile("Y/G/sub/c.log", "red"); }},
	// A folder read early in a batch is read through what was opened then,
	// wherever it moves, never through a folder that takes its path.
	Case{"FolderReadEarlyInTheBatchMovesAndAnotherTakesItsPath",
		[](IndexModel& t) {
			t.MakeFolders("P/D");
			t.MakeFile("P/D/a");
			t.MakeFile("P/D/b");
		},
		[](IndexModel& t) {
			t.Tag("P/D/a", "red");
			t.Rename(t.At("P/D"), t.At("P/E"));
			t.MakeFolders("P/D");
			t.MakeFile("P/D/b", "blue");
			t.Tag("P/E/b", "red");
			t.MakeFile("P/E/c", "red");
		},
		[](IndexModel& t) {
			t.Tag("P/E/a", "blue");
			t.Tag("P/D/b", "red");
		}},
	// More folders in one batch than are kept open, each come to twice, far
	// apart (a rename between, so that each name is read again): those let
	// go are opened again.
	Case{"MoreFoldersInOneBatchThanAreKeptOpen",
		[](IndexModel& t) {
			for (int i = 0; i < 300; i++) {
				t.MakeFolders("many/d" + std::to_string(i));
				t.MakeFile("many/d" + std::to_string(i) + "/f");
			}
			t.MakeFile("many/moving");
		},
		[](IndexModel& t) {
			for (int round = 0; round < 2; round++) {
				for (int i = 0; i < 300; i++)
					t.Tag("many/d" + std::to_string(i) + "/f", round == 0 ? "red" : "blue");
				if (round == 0)
					t.Rename(t.At("many/moving"), t.At("many/moved"));
			}
			t.MakeFile("many/d7/g", "red");
		}},
	Case{"RenamedOverAnotherEntry",
		[](IndexModel& t) {
			t.MakeFile("a", "red");
			t.MakeFile("b", "blue");
		},
		[](IndexModel& t) { t.Rename(t.At("a"), t.At("b")); }}),
	[](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });


// Random changes of every kind, several runs of them, each applied as one
// batch while the tree goes on changing (as it does on a busy host, where a
// batch is read and applied while the next one is made): the index must
// equal the tree once every batch is applied.
TEST_F(IndexModel, RandomBatchesLeaveTheIndexLikeAFreshWalk)
{
	// HOLLISK_SEED replays a failing run; HOLLISK_TRACE prints its changes.
	const char* given = getenv("HOLLISK_SEED");
	const unsigned seed = given != nullptr ? unsigned(strtoul(given, nullptr, 10))
		: unsigned(std::random_device()());
	const bool trace = getenv("HOLLISK_TRACE") != nullptr;
	SCOPED_TRACE("seed " + std::to_string(seed));
	std::mt19937 random(seed);
	for (const char* folder : {"a", "b", "a/c", "b/d"})
		MakeFolders(folder);
	Start();

	std::vector<std::string> names = {"a", "b", "a/c", "b/d", "a/f1", "b/f2", "a/c/f3",
		"b/d/f4", "e", "a/e", "b/d/e", "f5"};
	const auto any = [&] { return names[random() % names.size()]; };
	const auto change = [&](int round, int step) {
			const std::string one = any(), other = any();
			const unsigned kind = random() % 12;
			if (trace)
				printf("%d.%d: %u %s %s\n", round, step, kind, one.c_str(), other.c_str());
			switch (kind) {
				case 0: (void)mkdir(At(one).c_str(), 0755); break;
				case 1: {
					const int fd = open(At(one).c_str(), O_CREAT | O_WRONLY, 0644);
					if (fd >= 0)
						close(fd);
					break;
				}
				case 2: (void)setxattr(At(one).c_str(), "user.tag", "red", 3, 0); break;
				case 3: (void)unlink(At(one).c_str()); (void)rmdir(At(one).c_str()); break;
				case 4: (void)rename(At(one).c_str(), At(other).c_str()); break;
				case 5: (void)link(At(one).c_str(), At(other).c_str()); break;
				case 6: (void)rename(At(one).c_str(), (fOutside + "/away").c_str()); break;
				case 7: (void)rename((fOutside + "/away").c_str(), At(one).c_str()); break;
				case 8: (void)removexattr(At(one).c_str(), "user.tag"); break;
				case 9: (void)setxattr(At(one).c_str(), "user.tag", "blue", 4, 0); break;
				case 10: (void)truncate(At(one).c_str(), off_t(random() % 300)); break;
				case 11: (void)symlink(other.c_str(), At(one).c_str()); break;
			}
	};
	for (int round = 0; round < 30; round++) {
		for (int step = 0; step < 25; step++)
			change(round, step);
		// Read now, applied after more changes.
		FolderEventBatch early;
		if (fWatcher.Wait(100))
			fWatcher.Read(early);
		for (int step = 25; step < 35; step++)
			change(round, step);
		ApplyBatch(early);
		Apply();
		ExpectLikeAFreshWalk("round " + std::to_string(round));
		if (HasFailure())
			return;
	}
}


// Folders the host would not watch are read again, and watched, once
// watches are free: nothing made in them meanwhile is missed.
TEST_F(IndexModel, FoldersPastTheWatchLimitAreCaughtUpWhenWatchesFree)
{
	MakeFolders("kept");
	Start();
	fLimited.SetLimit(2);	// the root and "kept"
	MakeFolders("late/deeper");
	Apply();
	EXPECT_GT(fIndex->CountUnwatched(), 0u);
	MakeFile("late/new.mp3", "red");
	MakeFile("late/deeper/newer.mp3");
	Apply();

	fLimited.SetLimit(SIZE_MAX);
	IndexChanges changes;
	fIndex->RetryWatches(changes);
	EXPECT_EQ(fIndex->CountUnwatched(), 0u);
	ExpectLikeAFreshWalk("after the retry");
	MakeFile("late/deeper/newest.mp3");
	Apply();
	ExpectLikeAFreshWalk("after a change in a folder watched late");
}

// A folder that moved on before its watch started (its path led nowhere)
// is watched once its place is known, and read again then.
TEST_F(IndexModel, AFolderWhoseWatchFoundNothingIsWatchedWhenFound)
{
	Start();
	fLimited.FailNext(1);
	MakeFolders("n");
	MakeFile("n/x");
	Apply();
	EXPECT_TRUE(fIndex->WaitsForWatches());
	MakeFile("n/y", "red");
	Apply();

	IndexChanges changes;
	fIndex->RetryWatches(changes);
	EXPECT_FALSE(fIndex->WaitsForWatches());
	ExpectLikeAFreshWalk("once watched");
	MakeFile("n/z");
	Apply();
	ExpectLikeAFreshWalk("a change after");
}


// A walk again after an overflow reads attributes only where a node's status
// changed since the index it replaces: the others keep what that index had
// (here a stand-in that no read could give), the changed ones are read.
TEST_F(IndexModel, AWalkAgainReadsAttributesOnlyWhereANodesStatusChanged)
{
	MakeFolders("a/b");
	for (const char* file : {"kept", "retagged", "untagged", "grown", "a/b/kept", "a/b/tagged"})
		MakeFile(file, "red");
	const std::unique_ptr<VolumeIndex> previous = Walked();
	const std::string standIn = "not what the host has";
	EntryTable& entries = previous->Entries();
	for (uint32 slot = 1; slot < entries.SlotLimit(); slot++) {
		if (entries.IsUsed(slot) && !previous->IsFolder(slot)) {
			platform::EntryRecord record;
			record.facts = entries.At(slot).facts;
			record.attributes = standIn;
			entries.Update(slot, std::move(record));
		}
	}

	Tag("retagged", "blue");
	ASSERT_EQ(removexattr(At("untagged").c_str(), "user.tag"), 0);
	ASSERT_EQ(truncate(At("grown").c_str(), 10), 0);
	Tag("a/b/tagged", "green");
	MakeFile("new", "red");

	const std::unique_ptr<VolumeIndex> again = Walked(previous.get());
	const std::unique_ptr<VolumeIndex> fresh = Walked();

	std::map<std::string, std::string> read, expected;
	for (const VolumeIndex* index : {again.get(), fresh.get()}) {
		for (uint32 slot = 1; slot < index->Entries().SlotLimit(); slot++) {
			if (index->Entries().IsUsed(slot) && !index->IsFolder(slot))
				(index == again.get() ? read : expected)[
					index->HostPath(slot).substr(fRoot.size())] = index->Entries().Attributes(slot);
		}
	}
	for (const char* kept : {"/kept", "/a/b/kept"})
		expected[kept] = standIn;
	EXPECT_EQ(read, expected);
}


// A folder's facts are read again without its attributes whenever something
// changes in it; that must not pass for a read of its attributes, or a walk
// after an overflow would keep attributes set on the folder meanwhile.
TEST_F(IndexModel, AWalkAgainReadsAFolderWhoseFactsAloneWereReadSince)
{
	MakeFolders("F");
	const std::unique_ptr<VolumeIndex> previous = Walked();
	Tag("F", "red");
	MakeFile("F/new");
	IndexChanges changes;
	previous->RefreshFacts(previous->Entries().FindChild(EntryTable::kRoot, "F"), changes);

	EXPECT_EQ(Describe(*Walked(previous.get())), Describe(*Walked()));
}

}	// namespace
