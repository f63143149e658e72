// The browser window's messages, posted to the real window of the real
// application: count reports marking and summing, selection showing result
// views, invocation opening the file manager, folders made while it runs.
//
// The result views report their own counts once their queries ran, at any
// moment, and each report marks its item and the groups above it. So a
// report the tests send carries the count the view finds itself, and a flag
// that must stay clear belongs to a group no saved query lies under.
#include "BrowserRun.h"
#include "BrowserTestSupport.h"
#include "RecordedRuns.h"

#include <testsupport/Eventually.h>
#include <testsupport/EventuallyLocked.h>
#include <testsupport/TemporaryBoot.h>

#include <Entry.h>
#include <Node.h>
#include <NodeMonitor.h>
#include <QueryColumnListView.h>
#include <View.h>
#include <WindowTesting.h>

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace browser_test;

namespace {

constexpr const char* kQueries = "/boot/home/config/settings/Morvane/Hollisk/Queries";
constexpr const char* kNothing = "name == \"hollisk-matches-nothing\"";


// Hands the message to the window and returns once the window handled it.
// The caller holds the window's lock, and holds it again afterwards.
void
Deliver(QueryWindow* window, BMessage message)
{
	window->Unlock();
	BMessage reply;
	// No reply comes: the send returns when the window is done with it.
	(void)BMessenger(window).SendMessage(&message, &reply);
	ASSERT_TRUE(window->Lock());
}


BMessage
Report(IconCountItem* item, int32 count)
{
	BMessage report(kCountReportMessage);
	report.AddInt32("qclvCount", count);
	report.AddPointer("itemPointer", item);
	return report;
}


BMessage
AtIndex(uint32 what, int32 index)
{
	BMessage message(what);
	message.AddInt32("index", index);
	return message;
}


// Whether no program this process started runs any more: every launch made
// before has then left its record.
bool
NoChildrenLeft()
{
	for (const auto& task : fs::directory_iterator("/proc/self/task")) {
		std::ifstream children(task.path() / "children");
		std::string pid;
		if (children >> pid)
			return false;
	}
	return true;
}


class WindowMessages : public ::testing::Test {
protected:
	std::string Q(const std::string& relative = "") const
	{
		return relative.empty() ? kQueries : std::string(kQueries) + "/" + relative;
	}
	std::string HostQ(const std::string& relative = "") const { return fBoot.Host(Q(relative)); }

	void Group(const std::string& relative) { MakeFolders(HostQ(relative)); }
	void Query(const std::string& relative, const char* predicate = kNothing)
	{
		MakeSavedQuery(fBoot, Q(relative), predicate);
	}

	QueryColumnListView* ViewOf(QueryWindow* window, const std::string& relative) const
	{
		return dynamic_cast<QueryColumnListView*>(window->FindView(Q(relative).c_str()));
	}

	// The rightmost column in the item's row that is not the tree's
	// background, and whether any pixel of the row is drawn red. The
	// window is unlocked meanwhile, as the buffer is read on its lock.
	static void ReadRow(QueryWindow* window, IconCountItem* item, int* rightmost, bool* red)
	{
		BOutlineListView* tree = TreeOf(window);
		const BRect frame = tree->ConvertToWindow(tree->ItemFrame(tree->IndexOf(item)));
		window->Unlock();
		QImage image = platform::WindowBuffer(window).convertToFormat(QImage::Format_ARGB32);
		ASSERT_TRUE(window->Lock());
		ASSERT_FALSE(image.isNull());
		const int y0 = int(frame.top), y1 = int(frame.bottom);
		const QRgb background = image.pixel(int(frame.right) - 1, (y0 + y1) / 2);
		*rightmost = -1;
		*red = false;
		for (int y = y0; y <= y1; y++) {
			for (int x = int(frame.left); x < int(frame.right); x++) {
				const QRgb pixel = image.pixel(x, y);
				if (pixel == background)
					continue;
				*rightmost = std::max(*rightmost, x);
				*red = *red || (qRed(pixel) > qGreen(pixel) + 80 && qRed(pixel) > qBlue(pixel) + 80);
			}
		}
	}

	testsupport::TemporaryBoot fBoot;
};


TEST_F(WindowMessages, ReportOfNothingMarksTheQueryAndEveryGroupAboveRedWithoutANumber)
{
	Group("A/B");
	Query("A/B/q");
	Group("A/Empty");
	Group("Other");

	RunBrowser([&](QueryWindow* window) {
		BOutlineListView* tree = TreeOf(window);
		IconCountItem* q = FindItem(tree, "q");
		ASSERT_NE(q, nullptr);
		std::vector<IconCountItem*> marked{FullItem(tree, 0), FindItem(tree, "A"),
			FindItem(tree, "B"), q};
		std::vector<int> before;
		for (IconCountItem* item : marked) {
			int rightmost;
			bool red;
			ReadRow(window, item, &rightmost, &red);
			before.push_back(rightmost);
		}

		Deliver(window, Report(q, 0));
		for (size_t i = 0; i < marked.size(); i++) {
			EXPECT_TRUE(marked[i]->IsNew()) << marked[i]->Text();
			EXPECT_EQ(marked[i]->Count(), 0) << marked[i]->Text();
			int rightmost;
			bool red;
			ReadRow(window, marked[i], &rightmost, &red);
			EXPECT_TRUE(red) << marked[i]->Text();
			// No " (0)" after the label.
			EXPECT_EQ(rightmost, before[i]) << marked[i]->Text();
		}
		for (const char* label : {"Empty", "Other"})
			EXPECT_FALSE(FindItem(tree, label)->IsNew()) << label;
	});
}


TEST_F(WindowMessages, ReportsSetTheCountAndTheGroupsSumTheirQueries)
{
	MakeFile(fBoot.Host("/boot/home/data/alpha-1"));
	MakeFile(fBoot.Host("/boot/home/data/alpha-2"));
	MakeFile(fBoot.Host("/boot/home/data/beta-1"));
	Group("Sums/Inner");
	Group("Sums/Empty");
	Query("Sums/Alpha", "name == \"alpha-*\"");
	Query("Sums/Inner/Beta", "name == \"beta-*\"");
	Query("Top", "name == \"alpha-1\"");

	RunBrowser([&](QueryWindow* window) {
		BOutlineListView* tree = TreeOf(window);
		IconCountItem* empty = FindItem(tree, "Empty");
		ASSERT_NE(empty, nullptr);
		// What a report needs is there, or the report is dropped.
		BMessage noCount(kCountReportMessage);
		noCount.AddPointer("itemPointer", empty);
		BMessage noItem(kCountReportMessage);
		noItem.AddInt32("qclvCount", 5);
		for (BMessage* incomplete : {&noCount, &noItem})
			Deliver(window, *incomplete);
		EXPECT_FALSE(empty->IsNew());
		EXPECT_EQ(empty->Count(), 0);

		// The counts each view finds itself.
		Deliver(window, Report(FindItem(tree, "Alpha"), 2));
		Deliver(window, Report(FindItem(tree, "Beta"), 1));
		Deliver(window, Report(FindItem(tree, "Top"), 1));
		EXPECT_EQ(FindItem(tree, "Inner")->Count(), 1);
		EXPECT_EQ(FindItem(tree, "Sums")->Count(), 3);
		EXPECT_EQ(FullItem(tree, 0)->Count(), 4);
		EXPECT_FALSE(empty->IsNew());

		// The views' own reports as files go and come, down and up: the
		// groups keep the sums a walk of the whole tree finds.
		auto sums = [&] {
			return std::vector<int32>{FindItem(tree, "Inner")->Count(),
				FindItem(tree, "Sums")->Count(), FullItem(tree, 0)->Count()};
		};
		window->Unlock();
		ASSERT_EQ(unlink(fBoot.Host("/boot/home/data/alpha-1").c_str()), 0);
		ASSERT_EQ(unlink(fBoot.Host("/boot/home/data/beta-1").c_str()), 0);
		ASSERT_TRUE(window->Lock());
		EXPECT_TRUE(testsupport::WaitUntilLocked(window,
			[&] { return sums() == std::vector<int32>{0, 1, 1}; }));
		window->Unlock();
		MakeFile(fBoot.Host("/boot/home/data/alpha-3"));
		MakeFile(fBoot.Host("/boot/home/data/beta-3"));
		ASSERT_TRUE(window->Lock());
		EXPECT_TRUE(testsupport::WaitUntilLocked(window,
			[&] { return sums() == std::vector<int32>{1, 3, 3}; }));
		EXPECT_EQ(window->CountItemEntries(FullItem(tree, 0)), 3);
		EXPECT_EQ(sums(), (std::vector<int32>{1, 3, 3}));
	});
}


TEST_F(WindowMessages, CountItemEntriesSumsNestedGroupsCollapsedOrNot)
{
	Group("A/B");
	Group("A/Empty");
	Query("A/q1");
	Query("A/B/q2");
	Query("A/B/q3");
	Query("q4");

	RunBrowser([&](QueryWindow* window) {
		BOutlineListView* tree = TreeOf(window);
		auto item = [&](const char* label) { return FindItem(tree, label); };
		// All under one hold of the lock: no report comes in between.
		tree->Collapse(item("B"));
		item("q1")->Count(1);
		item("q2")->Count(2);
		item("q3")->Count(4);
		item("q4")->Count(8);
		item("Empty")->Count(16);
		item("A")->Count(1000);

		EXPECT_EQ(window->CountItemEntries(item("B")), 6);
		EXPECT_EQ(item("A")->Count(), 1000);
		EXPECT_EQ(window->CountItemEntries(item("q3")), 4);
		EXPECT_EQ(window->CountItemEntries(FullItem(tree, 0)), 31);
		EXPECT_EQ(item("A")->Count(), 23);	// an empty group counts as its own count
		EXPECT_EQ(item("B")->Count(), 6);
		EXPECT_EQ(FullItem(tree, 0)->Count(), 31);
	});
}


TEST_F(WindowMessages, SelectingAQueryShowsItsViewAndNothingElseChangesIt)
{
	Query("Q1");
	Query("Q2");
	Group("G/E");
	Group("Empty");

	RunBrowser([&](QueryWindow* window) {
		BOutlineListView* tree = TreeOf(window);
		QueryColumnListView* q1 = ViewOf(window, "Q1");
		QueryColumnListView* q2 = ViewOf(window, "Q2");
		ASSERT_TRUE(q1 != nullptr && q2 != nullptr);
		// The selection of the root at start shows nothing.
		EXPECT_EQ(window->CurrentViewForTesting(), nullptr);

		auto indexOf = [&](const char* label) { return tree->IndexOf(FindItem(tree, label)); };
		BMessage noIndex(kSelectMessage);
		struct Step {
			const char* what;
			BMessage message;
			QueryColumnListView* shown;
		} steps[] = {
			{"a query", AtIndex(kSelectMessage, indexOf("Q1")), q1},
			{"the query shown", AtIndex(kSelectMessage, indexOf("Q1")), q1},
			{"a group holding a group", AtIndex(kSelectMessage, indexOf("G")), q1},
			{"an empty group", AtIndex(kSelectMessage, indexOf("E")), q1},
			{"another empty group", AtIndex(kSelectMessage, indexOf("Empty")), q1},
			{"the root", AtIndex(kSelectMessage, 0), q1},
			{"another query", AtIndex(kSelectMessage, indexOf("Q2")), q2},
			{"past the last item", AtIndex(kSelectMessage, tree->CountItems()), q2},
			{"before the first", AtIndex(kSelectMessage, -1), q2},
			{"no index", noIndex, q2},
		};
		for (const Step& step : steps) {
			Deliver(window, step.message);
			EXPECT_EQ(window->CurrentViewForTesting(), step.shown) << step.what;
			EXPECT_EQ(q1->IsHidden(), step.shown != q1) << step.what;
			EXPECT_EQ(q2->IsHidden(), step.shown != q2) << step.what;
		}

		// The tree's own selection message carries the index.
		tree->Select(indexOf("Q1"));
		Deliver(window, BMessage(FourCC("noop")));
		EXPECT_EQ(window->CurrentViewForTesting(), q1);
	});
}


TEST_F(WindowMessages, IndexCountsOnlyTheItemsTheTreeShows)
{
	Group("X");
	Group("Y");
	Query("X/qx");
	Query("Y/qy");

	RunBrowser([&](QueryWindow* window) {
		BOutlineListView* tree = TreeOf(window);
		IconCountItem* x = FindItem(tree, "X");
		IconCountItem* y = FindItem(tree, "Y");
		// Whichever group the folder lists first is collapsed, so the other
		// query's place in the shown list is before its place in the full one.
		const bool xFirst = tree->FullListIndexOf(x) < tree->FullListIndexOf(y);
		tree->Collapse(xFirst ? x : y);
		IconCountItem* target = FindItem(tree, xFirst ? "qy" : "qx");
		const int32 index = tree->IndexOf(target);
		ASSERT_LT(index, tree->FullListIndexOf(target));

		Deliver(window, AtIndex(kSelectMessage, index));
		EXPECT_EQ(window->CurrentViewForTesting(), ViewOf(window, xFirst ? "Y/qy" : "X/qx"));
	});
}


TEST_F(WindowMessages, SelectingAnItemClearsOnlyItsOwnMark)
{
	Group("G/E");
	Group("Empty");
	Query("q");

	RunBrowser([&](QueryWindow* window) {
		BOutlineListView* tree = TreeOf(window);
		IconCountItem* g = FindItem(tree, "G");
		IconCountItem* e = FindItem(tree, "E");
		IconCountItem* empty = FindItem(tree, "Empty");
		Deliver(window, Report(e, 3));
		Deliver(window, Report(empty, 4));
		ASSERT_TRUE(g->IsNew() && e->IsNew() && empty->IsNew());

		Deliver(window, AtIndex(kSelectMessage, tree->IndexOf(e)));
		EXPECT_FALSE(e->IsNew());
		EXPECT_TRUE(g->IsNew());
		EXPECT_TRUE(empty->IsNew());
		EXPECT_TRUE(FullItem(tree, 0)->IsNew());

		// A group with items under it too.
		Deliver(window, AtIndex(kSelectMessage, tree->IndexOf(g)));
		EXPECT_FALSE(g->IsNew());
		EXPECT_TRUE(empty->IsNew());
		EXPECT_EQ(e->Count(), 3);
	});
}


TEST_F(WindowMessages, InvokingAnItemOpensItInTheFileManagerExceptTheRoot)
{
	Group("Mail");
	Query("Mail/Unread", "name == \"letter-*\"");
	const std::string letter = fBoot.Host("/boot/home/mail/letter-1");
	MakeFile(letter);
	setenv("HOLLISK_OPENER", RecordedRuns::Program().c_str(), 1);
	RecordedRuns runs;

	RunBrowser([&](QueryWindow* window) {
		BOutlineListView* tree = TreeOf(window);
		BMessage noIndex(kOpenMessage);
		Deliver(window, noIndex);
		Deliver(window, AtIndex(kOpenMessage, tree->CountItems()));
		Deliver(window, AtIndex(kOpenMessage, 0));
		Deliver(window, AtIndex(kOpenMessage, tree->IndexOf(FindItem(tree, "Mail"))));
		// The tree's own invocation message carries the index.
		tree->Select(tree->IndexOf(FindItem(tree, "Unread")));
		ASSERT_EQ(tree->Invoke(), B_OK);
		Deliver(window, BMessage(FourCC("noop")));
	});
	unsetenv("HOLLISK_OPENER");

	ASSERT_EQ(runs.WaitFor(2).size(), 2u);
	ASSERT_EVENTUALLY(NoChildrenLeft());
	std::vector<RecordedRun> recorded = runs.Current();
	ASSERT_EQ(recorded.size(), 2u);
	std::vector<std::string> opened;
	for (const RecordedRun& run : recorded) {
		ASSERT_EQ(run.arguments.size(), 2u);
		EXPECT_EQ(run.arguments[0], RecordedRuns::Program());
		opened.push_back(run.arguments[1]);
	}
	std::sort(opened.begin(), opened.end(), [](const std::string& a, const std::string& b) {
		return fs::path(a).filename() < fs::path(b).filename();
	});
	EXPECT_EQ(opened[0], HostQ("Mail"));
	// A saved query opens as the folder of its matches.
	EXPECT_EQ(fs::path(opened[1]).filename(), "Unread");
	EXPECT_TRUE(fs::is_directory(opened[1]));
	EXPECT_EQ(fs::read_symlink(fs::path(opened[1]) / "letter-1"), letter);
}


TEST_F(WindowMessages, FoldersMadeWhileRunningBecomeGroupsAtEveryLevel)
{
	Group("Old");
	Query("Old/q");

	std::string tree;
	BrowserRun run = RunBrowser([&](QueryWindow* window) {
		BOutlineListView* list = TreeOf(window);
		auto appears = [&](const char* label) {
			return testsupport::WaitUntilLocked(window,
				[&] { return FindItem(list, label) != nullptr; });
		};
		window->Unlock();
		MakeFolders(HostQ("New"));
		ASSERT_TRUE(window->Lock());
		ASSERT_TRUE(appears("New"));
		IconCountItem* created = FindItem(list, "New");
		EXPECT_STREQ(created->Path(), Q("New").c_str());
		EXPECT_NE(created->Icon(), nullptr);
		EXPECT_FALSE(created->IsNew());
		EXPECT_EQ(list->Superitem(created), FullItem(list, 0));

		// Entries of the new group are followed too; only folders join.
		window->Unlock();
		Query("New/Later");
		ASSERT_EQ(symlink(HostQ("Old").c_str(), HostQ("New/Link").c_str()), 0);
		MakeFolders(HostQ("New/Inner"));
		MakeFolders(HostQ("Old/Sub"));
		ASSERT_TRUE(window->Lock());
		ASSERT_TRUE(appears("Inner"));
		ASSERT_TRUE(appears("Sub"));
		window->Unlock();
		MakeFolders(HostQ("New/Inner/Deepest"));
		ASSERT_TRUE(window->Lock());
		ASSERT_TRUE(appears("Deepest"));

		EXPECT_TRUE(created->IsExpanded());
		EXPECT_EQ(FindItem(list, "Deepest")->OutlineLevel(), 3u);
		// The creations came in order: the query's and the link's were
		// handled before the folder made after them.
		EXPECT_EQ(FindItem(list, "Later"), nullptr);
		EXPECT_EQ(FindItem(list, "Link"), nullptr);
		EXPECT_EQ(window->FindView(Q("New/Later").c_str()), nullptr);
		tree = Describe(list);
	});
	const std::string old = "  Old [+]\n    q\n    Sub\n";
	const std::string created = "  New [+]\n    Inner [+]\n      Deepest\n";
	EXPECT_EQ(tree, "Queries [+]\n" + old + created);
	// Every node monitor message is written out.
	EXPECT_NE(run.output.find("Deepest"), std::string::npos);
}


TEST_F(WindowMessages, NodeMonitorMessagesThatNameNoNewGroupChangeNothing)
{
	Group("Old");
	Query("Old/q");
	MakeFolders(fBoot.Host("/boot/home/elsewhere/Sub"));

	RunBrowser([&](QueryWindow* window) {
		auto nodeOf = [](const std::string& path) {
			node_ref node;
			EXPECT_EQ(BNode(path.c_str()).GetNodeRef(&node), B_OK) << path;
			return node;
		};
		auto created = [](const node_ref& folder, const char* name) {
			BMessage message(B_NODE_MONITOR);
			message.AddInt32("opcode", B_ENTRY_CREATED);
			message.AddInt32("device", folder.device);
			message.AddInt64("directory", folder.node);
			if (name != nullptr)
				message.AddString("name", name);
			return message;
		};
		const node_ref root = nodeOf(Q());
		BMessage removed = created(root, "Old");
		removed.ReplaceInt32("opcode", B_ENTRY_REMOVED);
		BMessage noOpcode = created(root, "Old");
		noOpcode.RemoveName("opcode");

		struct Case {
			const char* what;
			BMessage message;
		} cases[] = {
			{"a folder outside the tree", created(nodeOf("/boot/home/elsewhere"), "Sub")},
			{"a folder in the tree already", created(root, "Old")},
			{"an entry that is not there", created(root, "Gone")},
			{"no name", created(root, nullptr)},
			{"a removal", removed},
			{"no opcode", noOpcode},
		};
		const std::string before = Describe(TreeOf(window));
		for (const Case& each : cases) {
			Deliver(window, each.message);
			EXPECT_EQ(Describe(TreeOf(window)), before) << each.what;
		}
	});
}

}	// namespace
