// Keys typed into a result view through the X server, after rows were
// selected with real clicks: Enter opens each selected file with its
// default action (the saved query's, else its type's, else every file's),
// and Delete deletes the selected files, their rows leave every view and
// the counts in the tree fall, while a folder, which cannot be deleted so,
// keeps its row and the reason is printed.
#include "ActingBrowser.h"
#include "ActingVolume.h"
#include "ChildProcess.h"
#include "MailVolume.h"

#include <IconCountItem.h>
#include <OutlineListView.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

using namespace browser_e2e;
using namespace browser_test;

namespace {

// Each query's and group's count by its label, the root's as "root".
std::map<std::string, int32>
Counts(QueryWindow* window)
{
	std::map<std::string, int32> counts;
	BOutlineListView* tree = TreeOf(window);
	for (int32 i = 0; tree != nullptr && i < tree->FullListCountItems(); i++) {
		if (IconCountItem* item = FullItem(tree, i))
			counts[i == 0 ? "root" : item->Text()] = item->Count();
	}
	return counts;
}


std::string
Text(const std::map<std::string, int32>& counts)
{
	std::vector<std::string> texts;
	for (const auto& [label, count] : counts)
		texts.push_back(label + " " + std::to_string(count));
	return Join(texts);
}

}	// namespace


TEST_F(ActingBrowserTest,
	EnterOpensEachSelectedFileWithTheDefaultOfItsQueryElseItsTypeElseAnyFile)
{
	const std::string m1 = MailPath("message 1"), m2 = MailPath("message 2"),
		m3 = MailPath("message 3"), m4 = MailPath("message 4"), note = NotePath();
	const std::string unreadDefault = Host(ActionPath(kUnreadDefault)),
		mailDefault = Host(ActionPath(kMailDefault)),
		genericDefault = Host(ActionPath(kGenericDefault));

	struct Opening {
		const char* what;
		const char* label;
		const char* query;
		std::vector<std::string> rows;
		std::string first;		// clicked alone
		std::string more;		// clicked then with the key held
		const char* held;
		std::vector<std::string> selected;
		std::vector<std::vector<std::string>> launched;
	};
	const Opening openings[] = {
		{"the query's own default beats the type's, for a file of any type", "Unread mail",
			kUnreadQuery, {m1, m2, note}, m1, note, "shift", {m1, m2, note},
			{{unreadDefault, Host(m1)}, {unreadDefault, Host(m2)},
				{unreadDefault, Host(note)}}},
		{"without one, an e-mail opens with the e-mails' default and the note with any "
			"file's", "All mail", kAllMailQuery, {m1, m2, m3, m4, note}, m4, note, "ctrl",
			{m4, note}, {{mailDefault, Host(m4)}, {genericDefault, Host(note)}}},
	};

	RunBrowser([&](QueryWindow* window) {
		for (const Opening& opening : openings) {
			SCOPED_TRACE(opening.what);
			QueryColumnListView* view = ViewOf(window, opening.query);
			ASSERT_TRUE(testsupport::WaitUntilLocked(window,
				[&] { return HasRowsOf(view, opening.rows); }));
			ASSERT_TRUE(ShowQuery(window, opening.label, view));
			ASSERT_TRUE(ClickRow(window, view, opening.first, 1, nullptr, [&] {
				return SelectedFiles(view) == std::vector<std::string>{opening.first};
			})) << "selected: " << Join(SelectedFiles(view));
			ASSERT_TRUE(ClickRow(window, view, opening.more, 1, opening.held, [&] {
				return SelectedFiles(view) == opening.selected;
			})) << "selected: " << Join(SelectedFiles(view));

			{
				Unlocked meanwhile(window);
				ASSERT_TRUE(PressKey("Return"));
			}
			std::vector<std::vector<std::string>> expected = opening.launched;
			std::sort(expected.begin(), expected.end());
			EXPECT_EQ(Launched(window, expected.size()), expected);
		}
	});
}


TEST_F(ActingBrowserTest,
	DeleteRemovesTheSelectedFilesFromEveryViewAndTheCountsFallButAFolderStays)
{
	const std::string m1 = MailPath("message 1"), m2 = MailPath("message 2"),
		m3 = MailPath("message 3"), m4 = MailPath("message 4"), note = NotePath();
	// A folder matches like a file, and unlinking it fails.
	const std::string drafts = MailPath("drafts");
	MakeFolders(fBoot.Host(drafts));
	std::string output;
	ASSERT_EQ(RunProgram({Tool("addattr"), "MAIL:status", "New", fBoot.Host(drafts)}, &output),
		0) << output;

	BrowserRun run = RunBrowser([&](QueryWindow* window) {
		QueryColumnListView* unread = ViewOf(window, kUnreadQuery);
		QueryColumnListView* fromAda = ViewOf(window, kFromAdaQuery);
		QueryColumnListView* allMail = ViewOf(window, kAllMailQuery);
		const std::map<std::string, int32> before{{"root", 11}, {"Mail", 6},
			{"Unread mail", 4}, {"From Ada", 2}, {"All mail", 5}, {"Nothing", 0}};
		ASSERT_TRUE(testsupport::WaitUntilLocked(window, [&] {
			return HasRowsOf(unread, {drafts, m1, m2, note}) && Counts(window) == before;
		})) << "counts " << Text(Counts(window)) << "; unread mail " << Join(RowFiles(unread));

		ASSERT_TRUE(ShowQuery(window, "Unread mail", unread));
		ASSERT_TRUE(ClickRow(window, unread, drafts, 1, nullptr, [&] {
			return SelectedFiles(unread) == std::vector<std::string>{drafts};
		})) << "selected: " << Join(SelectedFiles(unread));
		const std::vector<std::string> selected{drafts, m1, m2};
		ASSERT_TRUE(ClickRow(window, unread, m2, 1, "shift", [&] {
			return SelectedFiles(unread) == selected;
		})) << "selected: " << Join(SelectedFiles(unread));

		{
			Unlocked meanwhile(window);
			ASSERT_TRUE(PressKey("Delete"));
		}
		const std::map<std::string, int32> after{{"root", 6}, {"Mail", 3},
			{"Unread mail", 2}, {"From Ada", 1}, {"All mail", 3}, {"Nothing", 0}};
		EXPECT_TRUE(testsupport::WaitUntilLocked(window, [&] {
			return HasRowsOf(unread, {drafts, note}) && HasRowsOf(fromAda, {m3})
				&& HasRowsOf(allMail, {m3, m4, note}) && Counts(window) == after;
		})) << "counts " << Text(Counts(window)) << "; unread mail " << Join(RowFiles(unread))
			<< "; from Ada " << Join(RowFiles(fromAda)) << "; all mail "
			<< Join(RowFiles(allMail));
		EXPECT_NE(access(fBoot.Host(m1).c_str(), F_OK), 0);
		EXPECT_NE(access(fBoot.Host(m2).c_str(), F_OK), 0);
		EXPECT_EQ(access(fBoot.Host(drafts).c_str(), F_OK), 0);
	});
	EXPECT_NE(run.output.find("Error deleting \"" + drafts + "\": Is a directory"),
		std::string::npos) << run.output;
	// Nothing was opened on the way.
	EXPECT_TRUE(fRuns->Current().empty());
}
