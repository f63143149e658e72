// The event-applying step against a simple reference: file-system changes
// are made, their events read and applied in one batch (the way a busy host
// delivers them), and the index must then equal a fresh walk of the tree.

#include "index/EventApplier.h"
#include "index/IndexRescan.h"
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
#include <thread>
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


// The names random changes pick from: folders and files at a few depths,
// some of them names of folders and of files in turn.
std::vector<std::string>
RandomNames()
{
	return {"a", "b", "a/c", "b/d", "a/f1", "b/f2", "a/c/f3", "b/d/f4", "e", "a/e", "b/d/e",
		"f5"};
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

	// What the service does when it looks again between batches: entries
	// waiting for their folder tried again, files swept where a name came
	// and went unseen, folders without a watch read again.
	void Maintain()
	{
		std::map<dev_t, IndexChanges> waited;
		if (fApplier->Waiting() > 0)
			fApplier->TryWaiting(waited);
		IndexChanges changes;
		if (!fApplier->TakeVolumesToSweep().empty()) {
			uint32 next = 0;
			while (next != EntryTable::kNone)
				next = fIndex->SweepStatus(next, 100, changes);
		}
		if (fIndex->WaitsForWatches())
			fIndex->RetryWatches(changes);
	}

	// The tree as it is now, walked into an index that watches nothing.
	std::unique_ptr<VolumeIndex> Walked()
	{
		auto index = std::make_unique<VolumeIndex>(kDevice, fRoot, fNoWatcher);
		EXPECT_EQ(index->InitRoot(), B_OK);
		platform::IndexWalk(*index).Run();
		return index;
	}

	// Reads the tree again into the index in place, as after an overflow,
	// and gives back the changes told. during(), when given, runs while the
	// walk does.
	static IndexChanges Rescan(VolumeIndex& index, const std::function<void()>& during = nullptr)
	{
		IndexChanges changes;
		EXPECT_EQ(index.ReadRootAgain(changes), B_OK);
		platform::IndexRescan rescan(index, nullptr);
		std::thread other;
		if (during != nullptr)
			other = std::thread(during);
		EXPECT_TRUE(rescan.Walk());
		if (other.joinable())
			other.join();
		rescan.Apply(changes);
		if (getenv("HOLLISK_TRACE") != nullptr) {
			for (const auto& change : changes)
				printf("  rescan change %d node %llu slot %u %s -> %s\n", int(change.kind),
					(unsigned long long)change.node, change.slot, change.fromName.c_str(),
					change.name.c_str());
		}
		return changes;
	}

	// The seed of a random run: HOLLISK_SEED replays a failing one, whose
	// changes HOLLISK_TRACE prints.
	static unsigned RandomSeed()
	{
		const char* given = getenv("HOLLISK_SEED");
		return given != nullptr ? unsigned(strtoul(given, nullptr, 10))
			: unsigned(std::random_device()());
	}

	// The tree random changes start from, walked into the index under test.
	void StartRandomTree()
	{
		for (const char* folder : {"a", "b", "a/c", "b/d"})
			MakeFolders(folder);
		Start();
	}

	// One change of a random kind to random names of the tree.
	void RandomChange(std::mt19937& random, const std::vector<std::string>& names,
		const std::string& step, bool trace)
	{
		const std::string one = names[random() % names.size()];
		const std::string other = names[random() % names.size()];
		const unsigned kind = random() % 12;
		int done = 0;
		switch (kind) {
			case 0: done = mkdir(At(one).c_str(), 0755); break;
			case 1: {
				const int fd = open(At(one).c_str(), O_CREAT | O_WRONLY, 0644);
				if (fd >= 0)
					close(fd);
				done = fd >= 0 ? 0 : -1;
				break;
			}
			case 2: done = setxattr(At(one).c_str(), "user.tag", "red", 3, 0); break;
			case 3: done = unlink(At(one).c_str()) == 0 ? 0 : rmdir(At(one).c_str()); break;
			case 4: done = rename(At(one).c_str(), At(other).c_str()); break;
			case 5: done = link(At(one).c_str(), At(other).c_str()); break;
			case 6: done = rename(At(one).c_str(), (fOutside + "/away").c_str()); break;
			case 7: done = rename((fOutside + "/away").c_str(), At(one).c_str()); break;
			case 8: done = removexattr(At(one).c_str(), "user.tag"); break;
			case 9: done = setxattr(At(one).c_str(), "user.tag", "blue", 4, 0); break;
			case 10: done = truncate(At(one).c_str(), off_t(random() % 300)); break;
			case 11: done = symlink(other.c_str(), At(one).c_str()); break;
		}
		if (trace)
			printf("%s: %u %s %s%s\n", step.c_str(), kind, one.c_str(), other.c_str(),
				done == 0 ? "" : " (failed)");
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

	void Link(const std::string& from, const std::string& to)
	{
		ASSERT_EQ(link(from.c_str(), to.c_str()), 0) << from << " -> " << to;
	}

	void Truncate(const std::string& relative, off_t size)
	{
		ASSERT_EQ(truncate(At(relative).c_str(), size), 0) << relative;
	}

	void Unlink(const std::string& relative)
	{
		ASSERT_EQ(unlink(At(relative).c_str()), 0) << relative;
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
	Maintain();
	ExpectLikeAFreshWalk(GetParam().name);
	if (GetParam().later == nullptr)
		return;
	GetParam().later(*this);
	Apply();
	Maintain();
	ExpectLikeAFreshWalk(std::string(GetParam().name) + ", later");
}


INSTANTIATE_TEST_SUITE_P(Batches, IndexModelCases, testing::Values(
	Case{"AttributeChangeThroughOneLinkReachesTheOther",
		[](IndexModel& t) {
			t.MakeFolders("A");
			t.MakeFolders("B");
			t.MakeFile("A/x");
			t.Link(t.At("A/x"), t.At("B/y"));
		},
		[](IndexModel& t) {
			t.Tag("A/x", "red");
			t.Truncate("A/x", 5);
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
			t.Unlink("x/a.mp3");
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
		[](IndexModel& t) { t.Rename(t.At("a"), t.At("b")); }},
	Case{"FolderTaggedThenMoved",
		[](IndexModel& t) {
			t.MakeFolders("P/D");
			t.MakeFolders("Q");
			t.MakeFile("P/f");
		},
		[](IndexModel& t) {
			t.Tag("P/D", "red");
			t.Tag("P/f", "red");
			t.Rename(t.At("P/D"), t.At("Q/D"));
			t.Rename(t.At("P/f"), t.At("Q/f"));
		}},
	Case{"FolderTaggedThenMovedOutOfItsFolderWhichMoves",
		[](IndexModel& t) {
			t.MakeFolders("P/D");
			t.MakeFolders("Q");
		},
		[](IndexModel& t) {
			t.Tag("P/D", "red");
			t.Rename(t.At("P"), t.At("Q/P"));
			t.Rename(t.At("Q/P/D"), t.At("D"));
		}},
	// A node changed through a name the index never reads: no event names
	// the node's other link, and only its status time shows the change.
	Case{"WrittenThroughALinkMadeAndRemoved",
		[](IndexModel& t) { t.MakeFile("x"); },
		[](IndexModel& t) {
			t.Link(t.At("x"), t.At("y"));
			t.Truncate("y", 7);
			t.Unlink("y");
		}},
	Case{"ChangedThroughALinkRenamedOver",
		[](IndexModel& t) {
			t.MakeFile("x");
			t.MakeFile("z");
		},
		[](IndexModel& t) {
			t.Link(t.At("x"), t.At("y"));
			t.Tag("y", "red");
			t.Rename(t.At("z"), t.At("y"));
		}},
	Case{"ChangedThroughALinkWhoseFolderLeaves",
		[](IndexModel& t) {
			t.MakeFile("x");
			t.MakeFolders("B");
		},
		[](IndexModel& t) {
			t.Link(t.At("x"), t.At("B/y"));
			t.Truncate("B/y", 7);
			t.Rename(t.At("B"), t.fOutside + "/B");
		}},
	Case{"ChangedThroughALinkMovedInAndOut",
		[](IndexModel& t) {
			t.MakeFile("x");
			t.Link(t.At("x"), t.fOutside + "/y");
		},
		[](IndexModel& t) {
			t.Rename(t.fOutside + "/y", t.At("y"));
			t.Tag("y", "red");
			t.Rename(t.At("y"), t.fOutside + "/y");
		}},
	Case{"ChangedThroughALinkInAFolderMadeMeanwhile",
		[](IndexModel& t) { t.MakeFile("x"); },
		[](IndexModel& t) {
			t.MakeFolders("N");
			t.Link(t.At("x"), t.At("N/y"));
			t.Truncate("N/y", 7);
			t.Unlink("N/y");
		}},
	Case{"ChangedThroughALinkInAFolderMovedInFromOutside",
		[](IndexModel& t) {
			t.MakeFile("x");
			std::filesystem::create_directories(t.fOutside + "/F/c");
		},
		[](IndexModel& t) {
			t.Rename(t.fOutside + "/F", t.At("F"));
			t.Link(t.At("x"), t.At("F/c/y"));
			t.Tag("F/c/y", "red");
			t.Unlink("F/c/y");
		}}),
	[](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });


// A stat of every file is the price of a name that may have been such a
// link, or of a folder made (unwatched until read): changes that leave
// nothing unread ask for none.
TEST_F(IndexModel, ChangesThatLeaveNothingUnreadAskForNoSweep)
{
	MakeFolders("A/sub");
	MakeFile("A/a", "red");
	Start();
	MakeFile("A/new", "blue");
	Truncate("A/new", 5);
	Rename(At("A/a"), At("A/b"));
	Rename(At("A/sub"), At("sub"));
	Link(At("A/b"), At("sub/c"));
	Apply();
	EXPECT_TRUE(fApplier->TakeVolumesToSweep().empty());
	ExpectLikeAFreshWalk("after");
}


// A name read after a file was moved onto it, in the batch before the
// move's own: the index holds the file under both names until the move is
// applied, which then tells the old name gone and nothing of the new. Told
// as the new name gone and the old moved onto it, a watcher of the file
// would hear of two entries by one name, the one gone and the one there.
TEST_F(IndexModel, AMoveOntoANameReadAfterItTellsTheOldNameGone)
{
	MakeFolders("sub");
	MakeFile("a", "red");
	MakeFile("sub/b");
	Start();
	Tag("sub/b", "blue");
	Rename(At("a"), At("sub/b"));
	ASSERT_TRUE(fWatcher.Wait(200));
	FolderEventBatch batch;
	fWatcher.Read(batch);
	ASSERT_FALSE(batch.events.empty());
	FolderEventBatch first;
	first.events.push_back(batch.events.front());
	ASSERT_EQ(first.events.front().name, "b");
	batch.events.erase(batch.events.begin());
	IndexChanges changes;
	ApplyBatch(first);
	struct stat moved;
	ASSERT_EQ(stat(At("sub/b").c_str(), &moved), 0);
	size_t names = 0;
	for (const std::string& line : Describe(*fIndex))
		names += line.find(" node=" + std::to_string(moved.st_ino) + " ") != std::string::npos;
	ASSERT_EQ(names, 2u) << "a and sub/b, both of the moved file";
	ApplyBatch(batch, &changes);
	std::vector<std::string> told;
	for (const platform::IndexChange& change : changes) {
		if (change.kind != platform::IndexChange::Kind::kChanged)
			told.push_back(std::to_string(int(change.kind)) + " " + change.name);
	}
	const std::vector<std::string> removedA = {
		std::to_string(int(platform::IndexChange::Kind::kRemoved)) + " a"};
	EXPECT_EQ(told, removedA);
	Maintain();
	ExpectLikeAFreshWalk("after");
}


// Random changes of every kind, several runs of them, each applied as one
// batch while the tree goes on changing (as it does on a busy host, where a
// batch is read and applied while the next one is made): the index must
// equal the tree once every batch is applied and the service has looked
// again between batches.
TEST_F(IndexModel, RandomBatchesLeaveTheIndexLikeAFreshWalk)
{
	const unsigned seed = RandomSeed();
	const bool trace = getenv("HOLLISK_TRACE") != nullptr;
	SCOPED_TRACE("seed " + std::to_string(seed));
	std::mt19937 random(seed);
	StartRandomTree();

	const std::vector<std::string> names = RandomNames();
	const auto change = [&](int round, int step) {
		RandomChange(random, names, std::to_string(round) + "." + std::to_string(step), trace);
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
		Maintain();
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


// A rescan reads attributes only where a node's status changed since the
// index read it: the others keep what the index had (here a stand-in that
// no read could give), the changed ones are read.
TEST_F(IndexModel, ARescanReadsAttributesOnlyWhereANodesStatusChanged)
{
	MakeFolders("a/b");
	for (const char* file : {"kept", "retagged", "untagged", "grown", "a/b/kept", "a/b/tagged"})
		MakeFile(file, "red");
	const std::unique_ptr<VolumeIndex> index = Walked();
	const std::string standIn = "not what the host has";
	EntryTable& entries = index->Entries();
	for (uint32 slot = 1; slot < entries.SlotLimit(); slot++) {
		if (entries.IsUsed(slot) && !index->IsFolder(slot)) {
			platform::EntryRecord record;
			record.facts = entries.At(slot).facts;
			record.attributes = standIn;
			entries.Update(slot, std::move(record));
		}
	}

	Tag("retagged", "blue");
	ASSERT_EQ(removexattr(At("untagged").c_str(), "user.tag"), 0);
	Truncate("grown", 10);
	Tag("a/b/tagged", "green");
	MakeFile("new", "red");

	Rescan(*index);
	const std::unique_ptr<VolumeIndex> fresh = Walked();

	std::map<std::string, std::string> read, expected;
	for (const VolumeIndex* one : {index.get(), fresh.get()}) {
		for (uint32 slot = 1; slot < one->Entries().SlotLimit(); slot++) {
			if (one->Entries().IsUsed(slot) && !one->IsFolder(slot))
				(one == index.get() ? read : expected)[
					one->HostPath(slot).substr(fRoot.size())] = one->Entries().Attributes(slot);
		}
	}
	for (const char* kept : {"/kept", "/a/b/kept"})
		expected[kept] = standIn;
	EXPECT_EQ(read, expected);
}


// A folder's facts are read again without its attributes whenever something
// changes in it; that must not pass for a read of its attributes, or a
// rescan would keep attributes set on the folder meanwhile.
TEST_F(IndexModel, ARescanReadsAFolderWhoseFactsAloneWereReadSince)
{
	MakeFolders("F");
	const std::unique_ptr<VolumeIndex> index = Walked();
	Tag("F", "red");
	MakeFile("F/new");
	IndexChanges changes;
	index->RefreshFacts(index->Entries().FindChild(EntryTable::kRoot, "F"), changes);

	Rescan(*index);
	EXPECT_EQ(Describe(*index), Describe(*Walked()));
}


// What a rescan tells must be what it did: replayed from the index before,
// its changes give the index after, entry by entry (a removal, a move and a
// change each of an entry there, a creation of one not there), and no
// entry differs from before without a change that names it.
class ToldChanges {
public:
	struct Known {
		uint64 folder;
		std::string leaf;
		uint64 node;
		std::string line;	// everything the index has of it but its place
	};
	using Entries = std::map<uint64, Known>;	// by serial

	static Entries Of(const VolumeIndex& index)
	{
		Entries known;
		const EntryTable& entries = index.Entries();
		for (uint32 slot = 1; slot < entries.SlotLimit(); slot++) {
			if (!entries.IsUsed(slot))
				continue;
			const EntryTable::Entry& entry = entries.At(slot);
			// Its place is told by the moves of its folders too.
			std::string line = std::string(entries.Leaf(slot))
				+ " mode=" + std::to_string(entry.facts.mode)
				+ " size=" + std::to_string(entry.facts.size)
				+ " modified=" + std::to_string(entry.facts.modified)
				+ " owner=" + std::to_string(entry.facts.owner)
				+ " attrs=" + std::string(entries.Attributes(slot));
			known[entry.serial] = Known{index.FolderInode(slot), std::string(entries.Leaf(slot)),
				entry.facts.inode, line};
		}
		return known;
	}

	// Empty when the changes take `before` to `after`; what went wrong
	// otherwise.
	static std::string Check(const Entries& before, const IndexChanges& changes,
		const Entries& after, uint64 rootSerial)
	{
		Entries model = before;
		std::set<uint64> named;
		std::string wrong;
		for (const platform::IndexChange& change : changes) {
			if (change.serial == rootSerial)
				continue;
			named.insert(change.serial);
			auto found = model.find(change.serial);
			const std::string what = "serial " + std::to_string(change.serial) + " ("
				+ change.name + ")";
			switch (change.kind) {
				case platform::IndexChange::Kind::kCreated:
					if (found != model.end())
						wrong += what + " created twice\n";
					model[change.serial] = Known{change.toFolder, change.name, change.node, ""};
					break;
				case platform::IndexChange::Kind::kRemoved:
					if (found == model.end() || found->second.folder != change.fromFolder
						|| found->second.leaf != change.name)
						wrong += what + " removed where it was not\n";
					else
						model.erase(found);
					break;
				case platform::IndexChange::Kind::kMoved:
					if (found == model.end() || found->second.folder != change.fromFolder
						|| found->second.leaf != change.fromName)
						wrong += what + " moved from where it was not\n";
					else
						found->second = Known{change.toFolder, change.name, change.node, ""};
					break;
				case platform::IndexChange::Kind::kChanged:
					if (found == model.end())
						wrong += what + " changed while not there\n";
					break;
			}
		}
		for (const auto& [serial, known] : after) {
			auto modelled = model.find(serial);
			if (modelled == model.end() || modelled->second.folder != known.folder
					|| modelled->second.leaf != known.leaf || modelled->second.node != known.node)
				wrong += "serial " + std::to_string(serial) + " not told as " + known.line + "\n";
			auto was = before.find(serial);
			if (named.count(serial) == 0 && was != before.end() && was->second.line != known.line)
				wrong += "untold: " + was->second.line + " -> " + known.line + "\n";
		}
		for (const auto& [serial, known] : model) {
			if (after.count(serial) == 0)
				wrong += "serial " + std::to_string(serial) + " told but not there: "
					+ known.leaf + "\n";
		}
		return wrong;
	}
};


// Random changes of every kind that the index never heard of (their events
// dropped, as in an overflow), found by a rescan in place: the index must
// equal a fresh walk, the changes told must be exactly what the rescan did,
// and the index must go on following the tree by its events afterwards
// (folders found by the rescan are watched). In every other round the tree
// goes on changing while the rescan walks it; the events of those changes,
// and the rescan that follows once the tree is quiet, bring the index level
// with the tree.
TEST_F(IndexModel, RandomChangesUnseenAreFoundByARescanAndToldAsDone)
{
	const unsigned seed = RandomSeed();
	const bool trace = getenv("HOLLISK_TRACE") != nullptr;
	SCOPED_TRACE("seed " + std::to_string(seed));
	std::mt19937 random(seed);
	StartRandomTree();
	const std::vector<std::string> names = RandomNames();
	const uint64 rootSerial = fIndex->Entries().At(EntryTable::kRoot).serial;
	int unsettled = 0;

	for (int round = 0; round < 30; round++) {
		const std::string name = "round " + std::to_string(round);
		for (int step = 0; step < 40; step++)
			RandomChange(random, names, name + "." + std::to_string(step), trace);
		// Lost, as in an overflow: only the watches that ended are noted.
		while (fWatcher.Wait(50)) {
			FolderEventBatch batch;
			fWatcher.Read(batch);
			std::erase_if(batch.events, [](const platform::FolderEvent& event) {
				return event.kind != platform::FolderEvent::Kind::kWatchGone;
			});
			ApplyBatch(batch);
		}

		const ToldChanges::Entries before = ToldChanges::Of(*fIndex);
		if (trace) {
			for (uint32 slot = 0; slot < fIndex->Entries().SlotLimit(); slot++) {
				if (fIndex->Entries().IsUsed(slot))
					printf("  before %u %s node %llu\n", slot, fIndex->HostPath(slot).c_str(),
						(unsigned long long)fIndex->Entries().At(slot).facts.inode);
			}
			fflush(stdout);
		}
		const bool meanwhile = round % 2 == 1;
		std::mt19937 during(seed + unsigned(round));
		const IndexChanges changes = Rescan(*fIndex, meanwhile ? std::function<void()>([&] {
			for (int step = 0; step < 40; step++)
				RandomChange(during, names, name + " during " + std::to_string(step), trace);
		}) : nullptr);
		EXPECT_EQ(ToldChanges::Check(before, changes, ToldChanges::Of(*fIndex), rootSerial), "")
			<< name;
		if (!meanwhile)
			ExpectLikeAFreshWalk(name + ", rescanned");
		Apply();
		Maintain();
		if (meanwhile) {
			// The events of changes that raced with the walk may not tell
			// all: the service reads the volume once more when it is quiet.
			if (Describe(*fIndex) != Describe(*Walked()))
				unsettled++;
			const ToldChanges::Entries settling = ToldChanges::Of(*fIndex);
			const IndexChanges again = Rescan(*fIndex);
			EXPECT_EQ(ToldChanges::Check(settling, again, ToldChanges::Of(*fIndex), rootSerial),
				"") << name << ", settled";
		}
		ExpectLikeAFreshWalk(name + ", with the events since");

		for (int step = 0; step < 20; step++)
			RandomChange(random, names, name + " after " + std::to_string(step), trace);
		Apply();
		Maintain();
		ExpectLikeAFreshWalk(name + ", changes after");
		if (HasFailure())
			return;
	}
	RecordProperty("rounds_left_to_settle", unsettled);
}


// Moves found by a rescan are told as moves of the entries the index had,
// whatever else took their places: names swapped, a folder moved into a
// folder made meanwhile, a file moved out of a folder that was deleted.
TEST_F(IndexModel, ARescanTellsMovesAsMoves)
{
	MakeFolders("old/inner");
	MakeFile("x", "red");
	MakeFile("y", "blue");
	MakeFile("old/inner/kept", "red");
	MakeFile("old/leaving", "red");
	const std::unique_ptr<VolumeIndex> index = Walked();
	const EntryTable& entries = index->Entries();
	const auto serialOf = [&](const std::string& path) {
		uint32 slot = EntryTable::kRoot;
		for (size_t start = 0; slot != EntryTable::kNone && start <= path.size();) {
			const size_t end = std::min(path.find('/', start), path.size());
			slot = entries.FindChild(slot, path.substr(start, end - start));
			start = end + 1;
		}
		return slot == EntryTable::kNone ? 0 : entries.At(slot).serial;
	};
	const std::map<std::string, uint64> was = {{"x", serialOf("x")}, {"y", serialOf("y")},
		{"inner", serialOf("old/inner")}, {"kept", serialOf("old/inner/kept")},
		{"leaving", serialOf("old/leaving")}};

	Rename(At("x"), At("t"));
	Rename(At("y"), At("x"));
	Rename(At("t"), At("y"));
	MakeFolders("new");
	Rename(At("old/inner"), At("new/inner"));
	Rename(At("old/leaving"), At("left"));
	std::filesystem::remove_all(At("old"));

	const IndexChanges changes = Rescan(*index);
	EXPECT_EQ(Describe(*index), Describe(*Walked()));
	const std::map<std::string, uint64> now = {{"x", serialOf("y")}, {"y", serialOf("x")},
		{"inner", serialOf("new/inner")}, {"kept", serialOf("new/inner/kept")},
		{"leaving", serialOf("left")}};
	EXPECT_EQ(now, was);
	std::multiset<std::string> told;
	for (const platform::IndexChange& change : changes) {
		if (change.kind == platform::IndexChange::Kind::kMoved)
			told.insert(change.fromName + ">" + change.name);
		else if (change.kind != platform::IndexChange::Kind::kChanged)
			told.insert((change.kind == platform::IndexChange::Kind::kCreated ? "+" : "-")
				+ change.name);
	}
	EXPECT_EQ(told, (std::multiset<std::string>{"x>y", "y>x", "inner>inner", "leaving>left",
		"+new", "-old"}));
}

}	// namespace
