// The real browser in the test process, its windows on an X server of the
// test's own: the counts every saved query reports at start-up, a real
// click on the tree showing a query's rows, and files changed, made, moved
// and removed by other programs changing the counts and rows, all read from
// the window's views under its lock.
//
// Qt's loop runs once per process (it does not start again after the
// application quit), so this file holds one case; ctest runs each case
// in a process of its own anyway.
#include "ActingBrowser.h"
#include "ChildProcess.h"
#include "MailVolume.h"
#include "TestXServer.h"
#include "XWindows.h"

#include <testsupport/TemporaryBoot.h>
#include <testsupport/TemporaryFolder.h>

#include <BrowserRun.h>
#include <BrowserTestSupport.h>

#include <DisplayServer.h>
#include <Entry.h>
#include <Field.h>
#include <IntegerField.h>
#include <Path.h>
#include <QueryColumnListView.h>
#include <Row.h>
#include <SizeField.h>
#include <StringField.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace browser_e2e;
using namespace browser_test;

namespace {

constexpr bigtime_t kWindowTimeout = 60000000;


// The platform paths of the view's matches.
std::set<std::string>
Matches(const QueryColumnListView* view)
{
	std::set<std::string> paths;
	for (const auto& [ref, entry] : view->Results()) {
		BPath path(&ref);
		paths.insert(path.Path() != nullptr ? path.Path() : "(no path)");
	}
	return paths;
}


std::string
Join(const std::set<std::string>& paths)
{
	std::string text;
	for (const std::string& path : paths)
		text += (text.empty() ? "" : ", ") + path;
	return "{" + text + "}";
}


std::string
FieldText(const BField* field)
{
	if (field == nullptr)
		return "(no field)";
	if (auto* text = dynamic_cast<const BStringField*>(field))
		return text->String();
	if (auto* integer = dynamic_cast<const BIntegerField*>(field))
		return std::to_string(integer->Value());
	if (auto* size = dynamic_cast<const BSizeField*>(field))
		return std::to_string(size->Size());
	return "(another kind of field)";
}


// A cell of the row of a file in a view: a fixed field by index, or an
// attribute's.
struct Cell {
	const char* query;
	std::string file;
	std::string attribute;	// empty: index names the field
	int32 index;
	std::string text;
};


std::string
CellText(QueryColumnListView* view, const Cell& cell)
{
	entry_ref ref;
	if (get_ref_for_path(cell.file.c_str(), &ref) != B_OK)
		return "(no such file)";
	BRow* row = view->RowFor(ref);
	if (row == nullptr)
		return "(no row)";
	int32 index = cell.index;
	if (!cell.attribute.empty()) {
		auto found = view->FieldIndexByAttr().find(BString(cell.attribute.c_str()));
		if (found == view->FieldIndexByAttr().end())
			return "(no column for " + cell.attribute + ")";
		index = found->second;
	}
	return FieldText(row->GetField(index));
}


// What the window should show after a change: the matches of the three
// queries with files in them, and cells of their rows.
struct Expected {
	std::set<std::string> unread;
	std::set<std::string> fromAda;
	std::set<std::string> allMail;
	std::vector<Cell> cells;
};


// "" when the window shows what is expected: each view's records and rows,
// the count in the tree beside each query and each group, and the cells;
// else what differs.
std::string
Differences(QueryWindow* window, const Expected& expected)
{
	BOutlineListView* tree = TreeOf(window);
	std::string differences;
	auto check = [&](const char* query, const char* label, const std::set<std::string>& want) {
		QueryColumnListView* view = ViewOf(window, query);
		IconCountItem* item = FindItem(tree, label);
		if (view == nullptr || item == nullptr) {
			differences += std::string(query) + ": no view or item; ";
			return;
		}
		std::set<std::string> have = Matches(view);
		if (have != want)
			differences += std::string(query) + " matches " + Join(have) + "; ";
		if (view->CountShownRows() != want.size()) {
			differences += std::string(query) + " has " + std::to_string(view->CountShownRows())
				+ " rows; ";
		}
		for (const std::string& path : want) {
			entry_ref ref;
			if (get_ref_for_path(path.c_str(), &ref) != B_OK || view->RowFor(ref) == nullptr)
				differences += std::string(query) + " has no row for " + path + "; ";
		}
		if (item->Count() != int32(want.size())) {
			differences += std::string(label) + " shows " + std::to_string(item->Count())
				+ "; ";
		}
	};
	check(kUnreadQuery, "Unread mail", expected.unread);
	check(kFromAdaQuery, "From Ada", expected.fromAda);
	check(kAllMailQuery, "All mail", expected.allMail);
	check(kNothingQuery, "Nothing", {});

	// A group shows the sum of the queries under it.
	const int32 mail = int32(expected.unread.size() + expected.fromAda.size());
	const int32 all = mail + int32(expected.allMail.size());
	IconCountItem* group = FindItem(tree, "Mail");
	IconCountItem* root = FullItem(tree, 0);
	if (group == nullptr || group->Count() != mail)
		differences += "Mail shows " + (group ? std::to_string(group->Count()) : "nothing") + "; ";
	if (root == nullptr || root->Count() != all) {
		differences += "the root shows " + (root ? std::to_string(root->Count()) : "nothing")
			+ "; ";
	}

	for (const Cell& cell : expected.cells) {
		std::string text = CellText(ViewOf(window, cell.query), cell);
		if (text != cell.text) {
			differences += std::string(cell.query) + ", " + cell.file + ", "
				+ (cell.attribute.empty() ? "field " + std::to_string(cell.index)
					: cell.attribute)
				+ ": \"" + text + "\"; ";
		}
	}
	return differences;
}


class BrowserEndToEnd : public ::testing::Test {
protected:
	static void SetUpTestSuite()
	{
		sDisplay = TestDisplay(&sWhy);
		if (sDisplay && !HaveInputTools()) {
			sDisplay.reset();
			sWhy = "needs xdotool and ImageMagick's import (packages xdotool, imagemagick)";
		}
		if (!sDisplay)
			return;
		sRuntime = std::make_unique<testsupport::TemporaryFolder>();
		setenv("XDG_RUNTIME_DIR", sRuntime->Path().c_str(), 1);
		// A stray double click would open the file manager: open nothing.
		setenv("HOLLISK_OPENER", "true", 1);
		platform::UseDisplayServer();
	}

	void SetUp() override
	{
		if (!sDisplay)
			GTEST_SKIP() << sWhy;
		ASSERT_EQ(MakeMailVolume(fBoot), "");
	}

	// What a program in a terminal calls the file at a platform path.
	std::string Host(const std::string& path) const { return fBoot.Host(path); }

	static std::optional<std::string> sDisplay;
	static std::string sWhy;
	static std::unique_ptr<testsupport::TemporaryFolder> sRuntime;
	testsupport::TemporaryBoot fBoot;
};

std::optional<std::string> BrowserEndToEnd::sDisplay;
std::string BrowserEndToEnd::sWhy;
std::unique_ptr<testsupport::TemporaryFolder> BrowserEndToEnd::sRuntime;

}	// namespace


TEST_F(BrowserEndToEnd, ShowsCountsAndRowsAndFollowsWhatOtherProgramsDoToTheFiles)
{
	const std::string m1 = MailPath("message 1"), m2 = MailPath("message 2"),
		m3 = MailPath("message 3"), m4 = MailPath("message 4");
	const std::string arrived = MailPath("message 5");
	const std::string moved = std::string(kArchiveFolder) + "/message 3 (kept)";
	struct stat first = {};
	ASSERT_EQ(stat(Host(m1).c_str(), &first), 0);

	RunBrowser([&](QueryWindow* window) {
		BOutlineListView* tree = TreeOf(window);
		ASSERT_NE(tree, nullptr);

		// Every query reports its count as its initial fetch lands; each
		// report marks the item and its groups red. The root is selected
		// from the start, and that selection may clear it after a report.
		Expected start{{m1, m2},
			{m1, m3},
			{m1, m2, m3, m4}, {}};
		// Each step builds on the one before: the first that fails ends
		// the case.
		std::string differences;
		ASSERT_TRUE(testsupport::WaitUntilLocked(window, [&] {
			differences = Differences(window, start);
			for (const char* label : {"Mail", "Unread mail", "From Ada", "All mail", "Nothing"})
				if (FindItem(tree, label) == nullptr || !FindItem(tree, label)->IsNew())
					differences += std::string(label) + " is not marked; ";
			return differences.empty();
		})) << differences << "\n" << Describe(tree);

		// The user clicks the query in the tree.
		IconCountItem* unread = FindItem(tree, "Unread mail");
		QueryColumnListView* unreadView = ViewOf(window, kUnreadQuery);
		ASSERT_TRUE(unread != nullptr && unreadView != nullptr);
		const BRect frame = tree->ItemFrame(tree->IndexOf(unread));
		ASSERT_TRUE(tree->Bounds().Contains(frame)) << "not on screen:\n" << Describe(tree);
		// The X window is the kit window's content, at scale 1 on Xvfb.
		const BPoint where = tree->ConvertToWindow(
			BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2));
		XWindowId id;
		{
			Unlocked meanwhile(window);
			id = WaitForWindow(getpid(), "Hollisk", kWindowTimeout);
		}
		ASSERT_NE(id, 0u) << "the window never showed on the X server";
		// A press that reaches the server before the window is ready for it
		// is lost; a user would click again, and so does the test, the
		// clicks far enough apart never to make a double click.
		bool shown = false;
		for (int attempt = 0; attempt < 3 && !shown; attempt++) {
			{
				Unlocked meanwhile(window);
				ASSERT_TRUE(ClickInWindow(id, int(where.x), int(where.y)));
			}
			shown = testsupport::WaitUntilLocked(window, [&] {
				return window->CurrentViewForTesting() == unreadView;
			}, kClickPatience);
		}
		ASSERT_TRUE(shown) << "the clicks did not select the query";
		EXPECT_FALSE(unreadView->IsHidden());
		EXPECT_TRUE(ViewOf(window, kFromAdaQuery)->IsHidden());
		EXPECT_EQ(tree->CurrentSelection(), tree->IndexOf(unread));
		// Seen: only the selected item loses its mark.
		EXPECT_FALSE(unread->IsNew());
		EXPECT_TRUE(FindItem(tree, "From Ada")->IsNew());
		EXPECT_TRUE(FindItem(tree, "Mail")->IsNew());

		// Its rows: stat columns and the type's attribute columns.
		const std::vector<Cell> firstRow{
			{kUnreadQuery, m1, "", 1, "message 1"},
			{kUnreadQuery, m1, "", 2, std::to_string(first.st_size)},
			{kUnreadQuery, m1, "", 6, kMailFolder},
			{kUnreadQuery, m1, "MAIL:from", 0, "Ada Lovelace <ada@example.com>"},
			{kUnreadQuery, m1, "MAIL:subject", 0, "Engines"},
			{kUnreadQuery, m1, "MAIL:status", 0, "New"},
			{kUnreadQuery, m1, "MAIL:priority", 0, "3"},
			{kUnreadQuery, m2, "MAIL:from", 0, "Grace Hopper <grace@example.com>"},
		};
		for (const Cell& cell : firstRow)
			EXPECT_EQ(CellText(unreadView, cell), cell.text) << cell.file << " " << cell.index
				<< cell.attribute;

		// Other programs change the files, as a user in a terminal would.
		struct Change {
			const char* what;
			std::vector<std::vector<std::string>> commands;
			Expected expected;
		};
		const std::string addattr = Tool("addattr");
		const std::vector<Change> changes{
			{"an attribute change makes a file match",
				{{addattr, "MAIL:status", "New", Host(m3)}},
				{{m1, m2, m3},
					{m1, m3},
					{m1, m2, m3, m4},
					{{kUnreadQuery, m3, "MAIL:status", 0, "New"},
						{kUnreadQuery, m3, "MAIL:subject", 0, "Notes"}}}},
			{"an attribute change of a matching file rebuilds its row in every view",
				{{addattr, "MAIL:subject", "Engines, revised", Host(m1)}},
				{{m1, m2, m3},
					{m1, m3},
					{m1, m2, m3, m4},
					{{kUnreadQuery, m1, "MAIL:subject", 0, "Engines, revised"},
						{kFromAdaQuery, m1, "MAIL:subject", 0,
							"Engines, revised"},
						{kAllMailQuery, m1, "MAIL:subject", 0,
							"Engines, revised"}}}},
			{"an attribute change makes a file stop matching",
				{{addattr, "MAIL:status", "Read", Host(m2)}},
				{{m1, m3},
					{m1, m3},
					{m1, m2, m3, m4},
					{{kAllMailQuery, m2, "MAIL:status", 0, "Read"}}}},
			{"a new file made by one program and given attributes by another",
				{{"touch", Host(arrived)},
					{addattr, "MAIL:status", "New", Host(arrived)},
					{addattr, "MAIL:from", "Ada Byron <byron@example.com>", Host(arrived)}},
				{{m1, m3, arrived},
					{m1, m3, arrived},
					{m1, m2, m3, m4},
					{{kFromAdaQuery, arrived, "", 1, "message 5"},
						{kFromAdaQuery, arrived, "MAIL:from", 0,
							"Ada Byron <byron@example.com>"},
						{kUnreadQuery, arrived, "", 2, "0"}}}},
			{"a file moved to another folder under another name",
				{{"mv", Host(m3), Host(moved)}},
				{{m1, moved, arrived},
					{m1, moved, arrived},
					{m1, m2, moved, m4},
					{{kUnreadQuery, moved, "", 1, "message 3 (kept)"},
						{kUnreadQuery, moved, "", 6, kArchiveFolder},
						{kFromAdaQuery, moved, "", 6, kArchiveFolder}}}},
			{"a file removed",
				{{"rm", Host(m1)}},
				{{moved, arrived}, {moved, arrived},
					{m2, moved, m4}, {}}},
		};
		for (const Change& change : changes) {
			SCOPED_TRACE(change.what);
			for (const std::vector<std::string>& command : change.commands) {
				std::string output;
				ASSERT_EQ(RunProgram(command, &output), 0) << CommandLine(command) << ": "
					<< output;
			}
			ASSERT_TRUE(testsupport::WaitUntilLocked(window, [&] {
				differences = Differences(window, change.expected);
				return differences.empty();
			})) << differences;
		}
		// Each new count is news, the selected query's too.
		EXPECT_TRUE(unread->IsNew());
	});
}
