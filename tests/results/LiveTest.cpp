// The result view while its window runs: the initial pass of the background
// adder, entries that start and stop matching, are renamed, moved, deleted
// or changed, many at once, updates that arrive while the initial fetch is
// under way or that cancel each other before a pass, and the end of every
// adder and every watch when the window goes.
#include "LiveViewTestSupport.h"

#include <testsupport/Eventually.h>
#include <testsupport/MessageRecorder.h>

#include <OS.h>
#include <Query.h>
#include <ResultColumns.h>
#include <StorageTesting.h>
#include <Volume.h>
#include <fs_info.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace results_test;

namespace {

using LiveResults = LiveViewTest;


TEST_F(LiveResults, FirstPassListsTheMatchesAndReportsTheirCount)
{
	for (size_t matches : {0u, 3u}) {
		SCOPED_TRACE(std::to_string(matches) + " matches");
		std::string rows = "rows";
		for (size_t i = 0; i < matches; i++) {
			const std::string leaf = "match" + std::to_string(i);
			MakeMatch(leaf);
			rows += " " + leaf;
		}
		MakeFile(fBoot.Host(Data("plain")));
		AwaitIndex(matches);
		const size_t before = Counts().size();
		Open();

		// The count is there before the rows are.
		ASSERT_TRUE(ReportsReach(before + 1));
		EXPECT_EQ(Counts().at(before), int32(matches));
		EXPECT_TRUE(Reaches(rows + " | records" + rows.substr(4)));
		Settle();
		EXPECT_EQ(Counts().back(), int32(matches));
		// The report is a copy of the view's template.
		BMessage report;
		for (const BMessage& each : fRecorder->Messages()) {
			if (each.what == kCountReport)
				report = each;
		}
		EXPECT_STREQ(report.GetString("query", ""), kQueryPath);
		EXPECT_EQ(report.GetInt32("view", -1), 0);
		ASSERT_NO_FATAL_FAILURE(Close());
	}
}


TEST_F(LiveResults, MatchesComeFromEveryQueryVolume)
{
	MakeMatch("on-boot");
	const std::string other = fExtra.Path() + "/on-extra";
	MakeIconFile(other);
	WriteBytes(other, kTagAttribute, WithNul("hit"));
	AwaitIndex(1);
	Open();
	ASSERT_EQ(fView->Volumes().size(), 2u);
	EXPECT_TRUE(Reaches("rows " + other + " on-boot | records " + other + " on-boot"));
}


TEST_F(LiveResults, EntryThatStartsAndStopsMatching)
{
	// A match from the start: once its row is in, the initial pass is over.
	MakeMatch("anchor");
	MakeIconFile(Data("late"));
	AwaitIndex(1);
	Open();
	ASSERT_TRUE(Reaches("rows anchor | records anchor"));
	Settle();
	const size_t initial = Counts().size();
	auto since = [&] {
		std::vector<int32> counts = Counts();
		return std::vector<int32>(counts.begin() + std::ptrdiff_t(initial), counts.end());
	};

	// The update is recorded and reported at once; the row comes with the
	// adder's next pass, which reports again.
	WriteBytes(Data("late"), kTagAttribute, WithNul("hit"));
	EXPECT_TRUE(Reaches("rows anchor late | records anchor late"));
	Settle();
	EXPECT_EQ(since(), (std::vector<int32>{2, 2}));

	WriteBytes(Data("late"), kTagAttribute, WithNul("miss"));
	EXPECT_TRUE(Reaches("rows anchor | records anchor"));
	ASSERT_TRUE(ReportsReach(initial + 3));
	Settle();
	EXPECT_EQ(since(), (std::vector<int32>{2, 2, 1}));

	// Matching again, it comes back, and is watched like any match.
	WriteBytes(Data("late"), kTagAttribute, WithNul("hit"));
	EXPECT_TRUE(Reaches("rows anchor late | records anchor late"));
	Rename("late", "later");
	EXPECT_TRUE(Reaches("rows anchor later | records anchor later"));
}


// A row's Path follows a move of any folder above its entry: its own, one
// further up, and one that is a match itself, before and after it stops
// matching. Once no match is left below them, no folder is watched.
TEST_F(LiveResults, RowsFollowTheMovesOfEveryFolderAboveThem)
{
	MakeFolders(fBoot.Host(Data("deep/inner")));
	MakeFolders(fBoot.Host(Data("elsewhere")));
	MakeMatch("deep/inner/x");
	MakeMatch("deep/y");
	AwaitIndex(2);
	Open();
	ASSERT_TRUE(Reaches("rows deep/inner/x deep/y | records deep/inner/x deep/y"));

	Rename("deep", "renamed");
	EXPECT_TRUE(Reaches("rows renamed/inner/x renamed/y | records renamed/inner/x renamed/y"));
	Rename("renamed/inner", "elsewhere/inner");
	EXPECT_TRUE(Reaches(
		"rows elsewhere/inner/x renamed/y | records elsewhere/inner/x renamed/y"));

	WriteBytes(Data("elsewhere"), kTagAttribute, WithNul("hit"));
	EXPECT_TRUE(Reaches("rows elsewhere elsewhere/inner/x renamed/y"
		" | records elsewhere elsewhere/inner/x renamed/y"));
	Rename("elsewhere", "moved");
	EXPECT_TRUE(Reaches(
		"rows moved moved/inner/x renamed/y | records moved moved/inner/x renamed/y"));
	ASSERT_EQ(BNode(Data("moved").c_str()).RemoveAttr(kTagAttribute), B_OK);
	EXPECT_TRUE(Reaches("rows moved/inner/x renamed/y | records moved/inner/x renamed/y"));
	Rename("moved", "last");
	EXPECT_TRUE(Reaches("rows last/inner/x renamed/y | records last/inner/x renamed/y"));

	ASSERT_EQ(BNode(Data("last/inner/x").c_str()).RemoveAttr(kTagAttribute), B_OK);
	ASSERT_EQ(BNode(Data("renamed/y").c_str()).RemoveAttr(kTagAttribute), B_OK);
	EXPECT_TRUE(Reaches("rows | records"));
	Settle();
	EXPECT_FALSE(platform::HasNodeWatchesForTesting());
}


// A match renamed before the view has handled the news of it: the view
// watches its node only from then on, so the rename must reach it some
// other way. The window is held while the index tells both.
TEST_F(LiveResults, AMatchRenamedBeforeTheViewHearsOfItIsListedUnderItsNewName)
{
	MakeMatch("anchor");
	AwaitIndex(1);
	Open();
	ASSERT_TRUE(Reaches("rows anchor | records anchor"));
	const auto indexed = [](const char* leaf) {
		const std::vector<std::string> matches = IndexedMatches();
		return std::find(matches.begin(), matches.end(), leaf) != matches.end();
	};

	ASSERT_TRUE(fWindow->Lock());
	MakeMatch("late");
	const bool made = testsupport::WaitUntil([&] { return indexed("late"); });
	Rename("late", "renamed");
	const bool renamed = testsupport::WaitUntil([&] { return indexed("renamed"); });
	fWindow->Unlock();
	ASSERT_TRUE(made && renamed);
	EXPECT_TRUE(Reaches("rows anchor renamed | records anchor renamed"));
}


TEST_F(LiveResults, RenamedAndMovedMatchesKeepOneRowUnderTheNewName)
{
	MakeMatch("first");
	MakeFolders(fBoot.Host(Data("sub")));
	AwaitIndex(1);
	Open();
	ASSERT_TRUE(Reaches("rows first | records first"));
	Settle();
	const size_t reports = Counts().size();

	Rename("first", "second");
	EXPECT_TRUE(Reaches("rows second | records second"));
	Rename("second", "sub/third");
	EXPECT_TRUE(Reaches("rows sub/third | records sub/third"));
	entry_ref moved = RefFor(Data("sub/third"));
	EXPECT_TRUE(Locked([&] { return fView->RowFor(moved) != nullptr; }));

	// A match that still matches under its new name changes no count.
	Settle();
	EXPECT_EQ(Counts().size(), reports);
}


// The live query and the node monitor both tell of a deletion, in either
// order: one report, and the watch of the node ends with its record.
TEST_F(LiveResults, DeletedMatchLeavesNoRowNoRecordNoWatchAndOneReport)
{
	MakeMatch("doomed");
	MakeMatch("kept");
	AwaitIndex(2);
	Open();
	ASSERT_TRUE(Reaches("rows doomed kept | records doomed kept"));
	Settle();
	const size_t reports = Counts().size();

	ASSERT_EQ(unlink(fBoot.Host(Data("doomed")).c_str()), 0);
	EXPECT_TRUE(Reaches("rows kept | records kept"));
	ASSERT_TRUE(ReportsReach(reports + 1));
	Settle();
	EXPECT_EQ(Counts().size(), reports + 1);
	EXPECT_EQ(Counts().back(), 1);

	ASSERT_EQ(unlink(fBoot.Host(Data("kept")).c_str()), 0);
	EXPECT_TRUE(Reaches("rows | records"));
	ASSERT_TRUE(ReportsReach(reports + 2));
	Settle();
	EXPECT_FALSE(platform::HasNodeWatchesForTesting());
}


// Two links of one node match. The node monitor and the live query both
// tell of each link removed, and the node monitor of each renamed, by its
// name: each message takes that link's row and record, and no other.
TEST_F(LiveResults, LinksOfOneNodeRemovedOrRenamedTakeOnlyTheirOwnRows)
{
	const auto linked = [&](const char* from, const char* to) {
		return link(fBoot.Host(Data(from)).c_str(), fBoot.Host(Data(to)).c_str()) == 0;
	};
	const auto unlinked = [&](const char* leaf) {
		return unlink(fBoot.Host(Data(leaf)).c_str()) == 0;
	};
	MakeMatch("one");
	ASSERT_TRUE(linked("one", "two"));
	AwaitIndex(2);
	Open();
	ASSERT_TRUE(Reaches("rows one two | records one two"));
	Settle();

	// Reached, and still so once every update is in, with the count.
	const auto staysAt = [&](const char* state, int32 count) {
		EXPECT_TRUE(Reaches(state));
		Settle();
		EXPECT_EQ(State(), state);
		EXPECT_EQ(Counts().back(), count);
	};
	ASSERT_TRUE(unlinked("two"));
	staysAt("rows one | records one", 1);

	// One link removed and the other renamed to its name, most likely in
	// one batch: both tell of an entry of the node by that name, and only
	// the one gone may take a record.
	ASSERT_TRUE(linked("one", "two"));
	ASSERT_TRUE(Reaches("rows one two | records one two"));
	ASSERT_TRUE(unlinked("two"));
	Rename("one", "two");
	staysAt("rows two | records two", 1);

	// One link renamed, then both removed: the node's last link is gone
	// only at the end, and its watch must tell the view of each step.
	ASSERT_TRUE(linked("two", "one"));
	ASSERT_TRUE(Reaches("rows one two | records one two"));
	Rename("one", "three");
	ASSERT_TRUE(unlinked("two"));
	ASSERT_TRUE(unlinked("three"));
	staysAt("rows | records", 0);
}


TEST_F(LiveResults, NodeMonitorRemovalDropsRowAndRecordWithoutAReport)
{
	MakeMatch("one");
	MakeMatch("two");
	AwaitIndex(2);
	Open();
	ASSERT_TRUE(Reaches("rows one two | records one two"));
	Settle();
	const size_t reports = Counts().size();

	node_ref node;
	ASSERT_EQ(BNode(Data("one").c_str()).GetNodeRef(&node), B_OK);
	BMessage removed(B_NODE_MONITOR);
	removed.AddInt32("opcode", B_ENTRY_REMOVED);
	removed.AddInt32("device", int32(node.device));
	removed.AddInt64("directory", int64(RefFor(Data("one")).directory));
	removed.AddInt64("node", int64(node.node));
	Post(removed);
	Settle();
	EXPECT_EQ(State(), "rows two | records two");
	EXPECT_EQ(Counts().size(), reports);
}


TEST_F(LiveResults, SizeAndAttributeChangesRebuildTheRow)
{
	ASSERT_NO_FATAL_FAILURE(OpenOnAChangingMatch());
	const entry_ref ref = RefFor(Data("changing"));
	auto cell = [&](const char* attribute) {
		return Locked([&] {
			int32 index = 2;	// the size
			if (attribute != nullptr)
				index = fView->FieldIndexByAttr().at(BString(attribute));
			return FieldText(fView->RowFor(ref), index);
		});
	};
	ASSERT_EQ(cell(nullptr), "size 0");
	ASSERT_EQ(cell("Test:note"), "text first");

	FILE* file = fopen(fBoot.Host(Data("changing")).c_str(), "a");
	ASSERT_NE(file, nullptr);
	fputs(std::string(500, 'x').c_str(), file);
	fclose(file);
	EXPECT_EVENTUALLY(cell(nullptr) == "size 500") << cell(nullptr);

	WriteBytes(Data("changing"), "Test:note", WithNul("second"));
	EXPECT_EVENTUALLY(cell("Test:note") == "text second")
		<< cell("Test:note");
	EXPECT_EQ(State(), "rows changing | records changing");

	// A burst of changes, built again in as few passes as it takes: the
	// last value shows, in the one row.
	for (int i = 0; i < 200; i++)
		WriteBytes(Data("changing"), "Test:note", WithNul(("burst " + std::to_string(i)).c_str()));
	EXPECT_EVENTUALLY(cell("Test:note") == "text burst 199") << cell("Test:note");
	EXPECT_EQ(State(), "rows changing | records changing");
}


// What a change touches is read again, in the row the user may have
// selected: an attribute column's cell, the change time (any attribute
// written moves it), the stat cells; a change of the file type makes a new
// row, its Kind and icon being the type's.
TEST_F(LiveResults, AChangeReadsAgainWhatItTouchesInTheRowItHas)
{
	ASSERT_NO_FATAL_FAILURE(OpenOnAChangingMatch());
	const entry_ref ref = RefFor(Data("changing"));
	const int32 note = Locked([&] { return fView->FieldIndexByAttr().at("Test:note"); });
	BRow* const first = Locked([&] {
		BRow* row = fView->RowFor(ref);
		fView->AddToSelection(row);
		return row;
	});
	auto cell = [&](int32 index) {
		return Locked([&] { return FieldText(fView->RowFor(ref), index); });
	};
	auto hostChangeTime = [&] {
		struct stat st = {};
		(void)stat(fBoot.Host(Data("changing")).c_str(), &st);
		return "date " + std::to_string(st.st_ctime);
	};
	const std::string created = cell(kCreatedIndex);
	ASSERT_EQ(created, hostChangeTime());

	WriteBytes(Data("changing"), "Test:note", WithNul("second"));
	EXPECT_EVENTUALLY(cell(note) == "text second") << cell(note);

	// Into the next second of the file system's clock, so that the change
	// time shows a new value (an attribute written as it was moves none).
	for (int i = 0; i < 150 && hostChangeTime() == created; i++) {
		usleep(10000);
		WriteBytes(Data("changing"), "Test:elsewhere", WithNul(std::to_string(i).c_str()));
	}
	ASSERT_NE(hostChangeTime(), created);
	EXPECT_EVENTUALLY(cell(kCreatedIndex) == hostChangeTime()) << cell(kCreatedIndex);
	EXPECT_EQ(cell(note), "text second");
	EXPECT_EQ(cell(kKindIndex), "text ") << "a file without a type has no Kind";
	EXPECT_TRUE(Locked([&] { return fView->RowFor(ref) == first && first->IsSelected(); }))
		<< "the row was replaced";

	WriteBytes(Data("changing"), "BEOS:TYPE", WithNul(kNoteType), B_MIME_STRING_TYPE);
	EXPECT_EVENTUALLY(cell(kKindIndex) == "text " + std::string(kNoteDescription))
		<< cell(kKindIndex);
	EXPECT_EQ(cell(note), "text second");
	EXPECT_EQ(State(), "rows changing | records changing");
}


// A folder of matches moved in with one rename: the live query sends every
// creation in one go, each reported at once, and the adder lists them in one
// pass, or two when its request fell among the updates.
TEST_F(LiveResults, HundredsCreatedAtOnceArriveInOneOrTwoPasses)
{
	constexpr int kFiles = 300;
	MakeMatch("anchor");
	const std::string batch = fBoot.Root() + "/batch";
	MakeFolders(batch);
	for (int i = 0; i < kFiles; i++) {
		const std::string path = batch + "/f" + std::to_string(i);
		MakeIconFile(path);
		WriteBytes(path, kTagAttribute, WithNul("hit"));
	}
	AwaitIndex(1);
	Open();
	// Once the first match's row is in, the initial pass is over.
	ASSERT_TRUE(Reaches("rows anchor | records anchor"));
	Settle();
	const size_t initial = Counts().size();

	std::error_code error;
	std::filesystem::rename(batch, fBoot.Host(Data("batch")), error);
	ASSERT_FALSE(error) << error.message();
	const bool listed = testsupport::WaitUntil([&] {
		return Locked([&] {
			return fView->CountRows() == kFiles + 1
				&& fView->Results().Size() == size_t(kFiles + 1);
		});
	});
	ASSERT_TRUE(listed) << State();
	// The pass that added the last rows reported under the same lock.
	Settle();
	// Each update's report counts one more record; a pass's repeats the
	// count before it.
	const std::vector<int32> counts = Counts();
	std::vector<int32> updates;
	size_t passes = 0;
	int32 previous = 1;
	for (size_t i = initial; i < counts.size(); i++) {
		if (counts[i] == previous)
			passes++;
		else
			updates.push_back(counts[i]);
		previous = counts[i];
	}
	ASSERT_EQ(updates.size(), size_t(kFiles));
	EXPECT_EQ(updates.front(), 2);
	EXPECT_EQ(updates.back(), kFiles + 1);
	EXPECT_GE(passes, 1u);
	EXPECT_LE(passes, 2u);
	EXPECT_EQ(counts.back(), kFiles + 1);
	EXPECT_EQ(Locked([&] { return fView->CountShownRows(); }), size_t(kFiles + 1));
}


// The window is held locked while the view is attached and the files
// change, so the changes are all known before the initial fetch is applied;
// the fetch still lists the entries as they were when the query ran.
class LiveResultsInitialFetch : public LiveViewTest {
protected:
	void SetUp() override
	{
		LiveViewTest::SetUp();
		if (HasFatalFailure())
			return;
		fWindow = MakeWindow();
		fWindow->DisableUpdates();
		fWindow->Show();
		BVolume boot(dev_for_path("/boot"));
		ASSERT_EQ(fObserver.SetVolume(&boot), B_OK);
		ASSERT_EQ(fObserver.SetPredicate(kTagPredicate), B_OK);
		ASSERT_EQ(fObserver.SetTarget(BMessenger(fObserved.Get())), B_OK);
	}

	void StartLocked()
	{
		ASSERT_EQ(fObserver.Fetch(), B_OK);
		ASSERT_TRUE(fWindow->Lock());
		fView = MakeView(kQueryPath, BMessenger(fRecorder.Get()));
		fWindow->AddChild(fView);
	}

	// Waits until a query like the view's has seen this many updates: the
	// view's queries were sent theirs in the same batch.
	void WaitForUpdates(size_t count)
	{
		ASSERT_TRUE(fObserved->WaitForCount(count));
	}

	testsupport::ScopedRecorder fObserved;
	BQuery fObserver;
};


TEST_F(LiveResultsInitialFetch, EntryRematchedUnderANewNameHasOneRecordAndOneRow)
{
	MakeMatch("before");
	AwaitIndex(1);
	StartLocked();
	// Changes the index sees in one batch cancel out: it must see the
	// entry stop matching before it matches again.
	WriteBytes(Data("before"), kTagAttribute, WithNul("miss"));
	ASSERT_NO_FATAL_FAILURE(WaitForUpdates(1));
	Rename("before", "after");
	WriteBytes(Data("after"), kTagAttribute, WithNul("hit"));
	ASSERT_NO_FATAL_FAILURE(WaitForUpdates(2));
	fWindow->Unlock();

	EXPECT_TRUE(Reaches("rows after | records after"));
	Settle();
	EXPECT_EQ(Counts().back(), 1);
}


// Renamed after the view fetched, before its adder read the fetch, and the
// index already knows the new name: the watch that started with the fetch
// tells, and the live query never will.
TEST_F(LiveResultsInitialFetch, EntryRenamedBeforeTheAdderReadsTheFetchShowsItsNewName)
{
	MakeMatch("before");
	AwaitIndex(1);
	StartLocked();
	Rename("before", "after");
	auto indexKnows = [] {
		BVolume boot(dev_for_path("/boot"));
		BQuery query;
		entry_ref ref;
		return query.SetVolume(&boot) == B_OK && query.SetPredicate(kTagPredicate) == B_OK
			&& query.Fetch() == B_OK && query.GetNextRef(&ref) == B_OK
			&& strcmp(ref.name, "after") == 0;
	};
	ASSERT_EVENTUALLY(indexKnows());
	fWindow->Unlock();

	EXPECT_TRUE(Reaches("rows after | records after"));
}


TEST_F(LiveResultsInitialFetch, EntryDeletedBeforeTheFetchIsAppliedLeavesNoRow)
{
	MakeMatch("gone");
	MakeMatch("stays");
	AwaitIndex(2);
	StartLocked();
	ASSERT_EQ(unlink(fBoot.Host(Data("gone")).c_str()), 0);
	ASSERT_NO_FATAL_FAILURE(WaitForUpdates(1));
	fWindow->Unlock();

	EXPECT_TRUE(Reaches("rows stays | records stays"));
	Settle();
	EXPECT_EQ(Counts().back(), 1);
}


TEST_F(LiveResultsInitialFetch, EntryCreatedMeanwhileHasOneRecordAndOneRow)
{
	MakeMatch("old");
	AwaitIndex(1);
	StartLocked();
	MakeMatch("new");
	ASSERT_NO_FATAL_FAILURE(WaitForUpdates(1));
	// The same entry once more, as a query would tell it twice.
	Post(QueryUpdate(B_ENTRY_CREATED, Data("old")));
	fWindow->Unlock();

	EXPECT_TRUE(Reaches("rows new old | records new old"));
	Settle();
	EXPECT_EQ(Counts().back(), 2);
}


// Updates that cancel each other before a pass lists them leave nothing,
// whether the adder's request came before, between or after them.
TEST_F(LiveResults, CreatedThenRemovedBeforeAPassLeavesNoRow)
{
	MakeMatch("real");
	MakeIconFile(Data("ghost"));
	AwaitIndex(1);
	Open();
	ASSERT_TRUE(Reaches("rows real | records real"));
	for (int round = 0; round < 5; round++) {
		SCOPED_TRACE("round " + std::to_string(round));
		Settle();
		const size_t reports = Counts().size();
		Post(QueryUpdate(B_ENTRY_CREATED, Data("ghost")));
		Post(QueryUpdate(B_ENTRY_REMOVED, Data("ghost")));
		// Two for the updates, one for the pass that was handed the ghost;
		// the creation's at once.
		ASSERT_TRUE(ReportsReach(reports + 3));
		Settle();
		EXPECT_EQ(State(), "rows real | records real");
		EXPECT_EQ(Counts().size(), reports + 3);
		EXPECT_EQ(Counts().at(reports), 2);
		EXPECT_EQ(Counts().back(), 1);
	}
}


TEST_F(LiveResults, AHiddenViewStaysHiddenThroughItsPasses)
{
	for (bool hidden : {true, false}) {
		SCOPED_TRACE(hidden ? "hidden" : "shown");
		const std::string first = hidden ? "a" : "b";
		const std::string second = hidden ? "c" : "d";
		MakeMatch(first);
		AwaitIndex(hidden ? 1 : 3);
		Open({kQueryPath}, hidden);
		const std::string before = hidden ? "a" : "a b c";
		ASSERT_TRUE(Reaches("rows " + before + " | records " + before));
		EXPECT_EQ(Locked([&] { return fView->IsHidden(); }), hidden);
		MakeMatch(second);
		const std::string after = hidden ? "a c" : "a b c d";
		ASSERT_TRUE(Reaches("rows " + after + " | records " + after));
		EXPECT_EQ(Locked([&] { return fView->IsHidden(); }), hidden);
		ASSERT_NO_FATAL_FAILURE(Close());
	}
}


// Many views in one window, each with watched matches: when the window goes,
// every view's adder ends and none of their watches is left.
TEST_F(LiveResults, ClosingTheWindowEndsEveryAdderAndEveryWatch)
{
	constexpr int kViews = 24;
	constexpr int kMatches = 5;
	ASSERT_FALSE(platform::HasNodeWatchesForTesting()) << "watches left from before the test";
	std::vector<std::string> queries;
	for (int i = 0; i < kViews; i++) {
		queries.push_back("/boot/home/queries/q" + std::to_string(i));
		MakeResultQuery(fBoot, queries.back());
	}
	for (int i = 0; i < kMatches; i++)
		MakeMatch("m" + std::to_string(i));
	AwaitIndex(kMatches);
	Open(queries);
	for (int i = 0; i < kViews; i++) {
		EXPECT_TRUE(testsupport::Eventually([&] {
			std::vector<int32> counts = Counts(i);
			return !counts.empty() && counts.back() == kMatches;
		}, "a report of every match")) << "view " << i;
	}
	ASSERT_TRUE(platform::HasNodeWatchesForTesting());

	std::vector<thread_id> adders;
	for (QueryColumnListView* view : fViews)
		adders.push_back(Locked([&] { return view->AdderThread(); }));
	// The views are gone before the window's messenger stops being valid.
	ASSERT_NO_FATAL_FAILURE(Close());
	EXPECT_FALSE(platform::HasNodeWatchesForTesting());
	for (thread_id adder : adders) {
		EXPECT_TRUE(testsupport::Eventually([&] {
			thread_info info;
			return get_thread_info(adder, &info) != B_OK;
		}, "the adder's end")) << "adder " << adder;
	}
}

}	// namespace
