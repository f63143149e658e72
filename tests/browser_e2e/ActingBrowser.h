// ActingBrowser: the fixture of the end-to-end tests that act on result rows
// as a user does: the mail volume with its actions, the real browser in the
// test process on the test's X server, real clicks and keys through the
// server at the places the views' geometry gives, and every launch recorded
// by the argument recorder, which also stands in for the desktop opener so
// that a file handed to the file manager instead of its action shows too.
//
// A case runs the application once, and Qt's loop runs once per process: a
// case needs a process of its own, as ctest gives it.
#pragma once

#include "TestXServer.h"
#include "XWindows.h"

#include <testsupport/Eventually.h>
#include <testsupport/EventuallyLocked.h>
#include <testsupport/TemporaryBoot.h>
#include <testsupport/TemporaryFolder.h>

#include <BrowserRun.h>
#include <BrowserTestSupport.h>
#include <RecordedRuns.h>

#include <Point.h>
#include <Rect.h>
#include <QueryColumnListView.h>
#include <QueryWindow.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class BColumn;

namespace browser_e2e {

// How long a click may take to show before the user clicks again.
constexpr testsupport::Patience kClickPatience = std::chrono::seconds(10);


// Leaves the window unlocked for a while, and locked again after.
class Unlocked {
public:
	explicit Unlocked(BWindow* window) : fWindow(window) { fWindow->Unlock(); }
	~Unlocked() { EXPECT_TRUE(fWindow->Lock()); }
	Unlocked(const Unlocked&) = delete;
	Unlocked& operator=(const Unlocked&) = delete;

private:
	BWindow* fWindow;
};


// A click at a point of the screen, with the window locked, until effect
// holds. A press that reaches the server before the window is ready for it
// is lost, and a user would click again; so does this, the clicks far
// enough apart never to make a double click.
template<typename Effect>
bool
ClickUntil(BWindow* window, BPoint screen, int button, const char* held, Effect effect)
{
	for (int attempt = 0; attempt < 3; attempt++) {
		{
			Unlocked meanwhile(window);
			if (!ClickOnScreen(int(screen.x), int(screen.y), button, held))
				return false;
		}
		if (testsupport::WaitUntilLocked(window, effect, kClickPatience))
			return true;
	}
	return false;
}


// The result view of a saved query, by its path in the query folder.
QueryColumnListView* ViewOf(QueryWindow* window, const char* query);

// The column that shows the names, or null.
BColumn* NameColumn(QueryColumnListView* view);

// The point of the screen in the middle of the file's name cell; false when
// the file has no row or the row is not wholly in sight.
[[nodiscard]] bool NamePoint(QueryColumnListView* view, const std::string& file,
	BPoint* screen);

// The platform paths of the files the rows show, in display order.
std::vector<std::string> RowFiles(QueryColumnListView* view);

// Whether the view's rows are those of exactly these files, in any order.
bool HasRowsOf(QueryColumnListView* view, std::vector<std::string> files);

// The platform paths of the selected rows, in display order.
std::vector<std::string> SelectedFiles(QueryColumnListView* view);

// The middle of a rectangle, in whole pixels as the pointer moves.
BPoint Middle(BRect rect);

// "{a, b}", for failure messages.
std::string Join(const std::vector<std::string>& texts);


class ActingBrowserTest : public ::testing::Test {
protected:
	static void SetUpTestSuite();
	void SetUp() override;
	void TearDown() override;

	// A file's host path as the launcher passes it: its folder canonical.
	std::string Host(const std::string& platformPath) const;

	// Clicks the query's item in the tree until its view is the one shown;
	// with the window locked.
	[[nodiscard]] bool ShowQuery(QueryWindow* window, const char* label,
		QueryColumnListView* view);

	// A click in the middle of the file's name cell until effect holds;
	// where: the point clicked.
	template<typename Effect>
	bool ClickRow(QueryWindow* window, QueryColumnListView* view, const std::string& file,
		int button, const char* held, Effect effect, BPoint* where = nullptr)
	{
		BPoint point;
		if (!NamePoint(view, file, &point)) {
			ADD_FAILURE() << file << " has no row in sight";
			return false;
		}
		if (where != nullptr)
			*where = point;
		return ClickUntil(window, point, button, held, effect);
	}

	// What was launched since the last call, once at least count launches
	// were recorded and every recorder has ended: each launch's arguments,
	// the program first, sorted. With the window locked.
	std::vector<std::vector<std::string>> Launched(QueryWindow* window, size_t count);

	testsupport::TemporaryBoot fBoot;
	std::unique_ptr<RecordedRuns> fRuns;

private:
	// Whether the window is on the X server where the kit has it, so that
	// points reckoned by the kit are where the server puts the pointer.
	[[nodiscard]] bool WindowInPlace(QueryWindow* window);

	XWindowId fWindowId = 0;
	static std::optional<std::string> sDisplay;
	static std::string sWhy;
	static std::unique_ptr<testsupport::TemporaryFolder> sRuntime;
};

}	// namespace browser_e2e
