#include "ActingBrowser.h"

#include "ActingVolume.h"
#include "MailVolume.h"

#include <testsupport/Eventually.h>
#include <testsupport/TemporaryFolder.h>

#include <Column.h>
#include <DisplayServer.h>
#include <Entry.h>
#include <Path.h>
#include <ResultColumns.h>
#include <Row.h>
#include <View.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <unistd.h>

namespace browser_e2e {

namespace fs = std::filesystem;

namespace {

constexpr bigtime_t kWindowTimeout = 60000000;


// Whether a process this one started is the recorder, still running. The
// children are listed by the thread that started them, and the test's X
// server is one of them: only the program tells a recorder.
bool
RecorderRunning()
{
	std::error_code error;
	const fs::path recorder = fs::canonical(RecordedRuns::Program(), error);
	for (const auto& task : fs::directory_iterator("/proc/self/task", error)) {
		std::ifstream children(task.path() / "children");
		std::string pid;
		while (children >> pid) {
			std::error_code gone;
			if (fs::read_symlink("/proc/" + pid + "/exe", gone) == recorder)
				return true;
		}
	}
	return false;
}


BRow*
RowOf(QueryColumnListView* view, const std::string& file)
{
	entry_ref ref;
	if (get_ref_for_path(file.c_str(), &ref) != B_OK)
		return nullptr;
	return view->RowFor(ref);
}


// The platform path of the file a row shows.
std::string
FileOf(QueryColumnListView* view, BRow* row)
{
	entry_ref ref;
	BPath path;
	if (view->RefForRow(row, &ref) != B_OK || path.SetTo(&ref) != B_OK)
		return "(no file)";
	return path.Path();
}

}	// namespace


QueryColumnListView*
ViewOf(QueryWindow* window, const char* query)
{
	return dynamic_cast<QueryColumnListView*>(window->FindView(QueryPath(query).c_str()));
}


BColumn*
NameColumn(QueryColumnListView* view)
{
	for (int32 i = 0; i < view->CountColumns(); i++) {
		BColumn* column = view->ColumnAt(i);
		if (column->LogicalFieldNum() == kNameIndex)
			return column;
	}
	return nullptr;
}


bool
NamePoint(QueryColumnListView* view, const std::string& file, BPoint* screen)
{
	BRow* row = RowOf(view, file);
	BColumn* name = NameColumn(view);
	BView* rows = view->ScrollView();
	BRect rect;
	if (row == nullptr || name == nullptr || rows == nullptr || !view->GetRowRect(row, &rect))
		return false;
	const BRect shown = rows->Bounds();
	if (rect.top < shown.top || rect.bottom > shown.bottom)
		return false;
	// The part of the row in sight that the name column covers.
	const float y = (rect.top + rect.bottom) / 2;
	bool found = false;
	float left = 0, right = 0;
	for (float x = shown.left; x <= shown.right; x++) {
		if (view->ColumnAt(BPoint(x, y)) != name)
			continue;
		if (!found)
			left = x;
		found = true;
		right = x;
	}
	if (!found)
		return false;
	*screen = rows->ConvertToScreen(Middle(BRect(left, rect.top, right, rect.bottom)));
	return true;
}


std::vector<std::string>
RowFiles(QueryColumnListView* view)
{
	std::vector<std::string> files;
	for (int32 i = 0; view != nullptr && i < view->CountRows(); i++)
		files.push_back(FileOf(view, view->RowAt(i)));
	return files;
}


bool
HasRowsOf(QueryColumnListView* view, std::vector<std::string> files)
{
	std::vector<std::string> rows = RowFiles(view);
	std::sort(rows.begin(), rows.end());
	std::sort(files.begin(), files.end());
	return rows == files;
}


std::vector<std::string>
SelectedFiles(QueryColumnListView* view)
{
	std::vector<std::string> files;
	for (BRow* row = view->CurrentSelection(); row != nullptr;
			row = view->CurrentSelection(row))
		files.push_back(FileOf(view, row));
	return files;
}


BPoint
Middle(BRect rect)
{
	return BPoint(float(int((rect.left + rect.right) / 2)),
		float(int((rect.top + rect.bottom) / 2)));
}


std::string
Join(const std::vector<std::string>& texts)
{
	std::string text;
	for (const std::string& each : texts)
		text += (text.empty() ? "" : ", ") + each;
	return "{" + text + "}";
}


std::optional<std::string> ActingBrowserTest::sDisplay;
std::string ActingBrowserTest::sWhy;
std::unique_ptr<testsupport::TemporaryFolder> ActingBrowserTest::sRuntime;


void
ActingBrowserTest::SetUpTestSuite()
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
	platform::UseDisplayServer();
}


void
ActingBrowserTest::SetUp()
{
	if (!sDisplay)
		GTEST_SKIP() << sWhy;
	// Before the application starts: its launches take the environment then.
	fRuns = std::make_unique<RecordedRuns>();
	setenv("HOLLISK_OPENER", RecordedRuns::Program().c_str(), 1);
	ASSERT_EQ(MakeMailVolume(fBoot), "");
	ASSERT_EQ(AddActions(fBoot, RecordedRuns::Program()), "");
}


void
ActingBrowserTest::TearDown()
{
	unsetenv("HOLLISK_OPENER");
	fRuns.reset();
}


std::string
ActingBrowserTest::Host(const std::string& platformPath) const
{
	const fs::path host = fBoot.Host(platformPath);
	std::error_code error;
	const fs::path folder = fs::canonical(host.parent_path(), error);
	return ((error ? host.parent_path() : folder) / host.filename()).string();
}


bool
ActingBrowserTest::WindowInPlace(QueryWindow* window)
{
	QRect frame;
	{
		Unlocked meanwhile(window);
		if (fWindowId == 0)
			fWindowId = WaitForWindow(getpid(), "Hollisk", kWindowTimeout);
		if (fWindowId != 0)
			frame = WindowFrame(fWindowId);
	}
	if (fWindowId == 0) {
		ADD_FAILURE() << "the window never showed on the X server";
		return false;
	}
	const BRect kit = window->Frame();
	if (frame.x() != int(kit.left) || frame.y() != int(kit.top)) {
		ADD_FAILURE() << "the X server shows the window at " << frame.x() << "," << frame.y()
			<< ", the kit at " << kit.left << "," << kit.top;
		return false;
	}
	return true;
}


bool
ActingBrowserTest::ShowQuery(QueryWindow* window, const char* label, QueryColumnListView* view)
{
	if (!WindowInPlace(window))
		return false;
	BOutlineListView* tree = browser_test::TreeOf(window);
	IconCountItem* item = tree != nullptr ? browser_test::FindItem(tree, label) : nullptr;
	if (item == nullptr || view == nullptr) {
		ADD_FAILURE() << "no item or view for " << label;
		return false;
	}
	const BRect frame = tree->ItemFrame(tree->IndexOf(item));
	if (!tree->Bounds().Contains(frame)) {
		ADD_FAILURE() << label << " is not in sight:\n" << browser_test::Describe(tree);
		return false;
	}
	const BPoint where = tree->ConvertToScreen(Middle(frame));
	return ClickUntil(window, where, 1, nullptr, [&] {
		return window->CurrentViewForTesting() == view;
	});
}


std::vector<std::vector<std::string>>
ActingBrowserTest::Launched(QueryWindow* window, size_t count)
{
	// With the window locked again after the records appeared, the handler
	// that launched them is done, and so is every launch it made.
	(void)testsupport::WaitUntilLocked(window,
		[&] { return fRuns->Current().size() >= count; });
	{
		Unlocked meanwhile(window);
		(void)testsupport::WaitUntil([&] { return !RecorderRunning(); });
	}
	std::vector<std::vector<std::string>> launched;
	for (const RecordedRun& run : fRuns->Current())
		launched.push_back(run.arguments);
	// The next step's records start afresh.
	std::error_code error;
	for (const auto& entry : fs::directory_iterator(fRuns->Folder(), error)) {
		std::error_code ignored;
		fs::remove(entry.path(), ignored);
	}
	return launched;
}

}	// namespace browser_e2e
