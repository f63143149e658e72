// Delete typed into a result view of 100,000 rows with 1,000 of them
// selected, spread over the whole list: the time until every selected file
// is unlinked and its row gone. The selected files and their rows are made
// again between runs, outside the measurement.
#include <InterfaceDefs.h>
#include <Message.h>
#include <QueryColumnListView.h>
#include <Entry.h>
#include <Row.h>
#include <StorageTesting.h>
#include <StringField.h>
#include <Window.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kRows = 100000;
constexpr int kSelected = 1000;


void
MakeEmptyFile(const std::string& hostPath)
{
	(void)close(open(hostPath.c_str(), O_CREAT | O_WRONLY, 0644));
}


// A boot volume with kRows files, a saved query that matches none of them
// (so no update ever touches the view), and its view in a window that never
// runs and stays locked: the view is the benchmark's alone. Every file gets
// its row as the background adder would give it.
struct Fixture {
	std::string boot;
	BWindow* window = nullptr;
	QueryColumnListView* view = nullptr;
	// The files whose rows are selected: every kRows / kSelected-th.
	std::vector<std::string> selectedPaths;
	std::vector<entry_ref> selectedRefs;

	Fixture()
	{
		char folder[] = "/var/tmp/hollisk-deletebench-XXXXXX";
		boot = mkdtemp(folder);
		setenv("HOLLISK_BOOT", boot.c_str(), 1);
		platform::ResetStorageForTesting();

		const std::string query = boot + "/home/Delete bench";
		fs::create_directories(boot + "/home/data");
		MakeEmptyFile(query);
		const char queryType[] = "application/x-vnd.Be-query";
		(void)setxattr(query.c_str(), "user.BEOS:TYPE", queryType, sizeof(queryType), 0);
		const char predicate[] = "Bench:never == 1";
		(void)setxattr(query.c_str(), "user._trk/qrystr", predicate, sizeof(predicate), 0);
		entry_ref queryRef;
		(void)get_ref_for_path("/boot/home/Delete bench", &queryRef);

		window = new BWindow(BRect(0, 0, 800, 600), "bench", B_TITLED_WINDOW, 0);
		view = new QueryColumnListView(BRect(0, 0, 800, 600), "/boot/home/Delete bench",
			B_FOLLOW_ALL_SIDES, B_WILL_DRAW, queryRef, new BMessage('qw02'), new BMessenger(),
			B_FANCY_BORDER, true);
		window->Lock();
		window->AddChild(view);

		for (int i = 0; i < kRows; i++) {
			const std::string leaf = "file" + std::to_string(i);
			MakeEmptyFile(boot + "/home/data/" + leaf);
			entry_ref ref;
			(void)get_ref_for_path(("/boot/home/data/" + leaf).c_str(), &ref);
			(void)view->AddRowByRef(&ref);
			if (i % (kRows / kSelected) == 0) {
				selectedPaths.push_back(boot + "/home/data/" + leaf);
				selectedRefs.push_back(ref);
			}
		}
	}

	~Fixture()
	{
		window->Quit();
		std::error_code ignored;
		fs::remove_all(boot, ignored);
	}

	// The selected files and rows as they were before a Delete.
	void Restore()
	{
		view->DeselectAll();
		for (size_t i = 0; i < selectedRefs.size(); i++) {
			MakeEmptyFile(selectedPaths[i]);
			(void)view->AddRowByRef(&selectedRefs[i]);
			view->AddToSelection(view->RowFor(selectedRefs[i]));
		}
	}

	bool Deleted() const
	{
		if (view->CountRows() != kRows - kSelected)
			return false;
		for (size_t i = 0; i < selectedRefs.size(); i++) {
			if (fs::exists(selectedPaths[i]) || view->RowFor(selectedRefs[i]) != nullptr)
				return false;
		}
		return true;
	}
};


void
BM_DeleteSelectedRows(benchmark::State& state)
{
	static Fixture* fixture = new Fixture;	// lives to the end: the window owns the view
	const char deleteKey[] = {char(B_DELETE), '\0'};
	for (auto _ : state) {
		state.PauseTiming();
		fixture->Restore();
		state.ResumeTiming();
		fixture->view->KeyDown(deleteKey, 1);
		state.PauseTiming();
		if (!fixture->Deleted()) {
			state.SkipWithError("the selected files or rows were still there");
			break;
		}
		state.ResumeTiming();
	}
	state.SetLabel(std::to_string(kSelected) + " of " + std::to_string(kRows) + " rows");
}
BENCHMARK(BM_DeleteSelectedRows)->Unit(benchmark::kMillisecond)->Iterations(20);

}	// namespace

