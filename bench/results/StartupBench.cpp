// Start-up and churn of the browser on a boot volume of 100,000 files with
// 100 saved queries matching 0 to 19,800 files each: when the window is
// shown, when every count is in the tree, when the largest query's rows are
// listed, how long the window takes to answer a message meanwhile (what a
// click on the tree waits for), and how long an rm -rf of half a view's rows
// takes to leave rows and count exact.
//
//   build/bench/results_startup_bench [FILES] [QUERIES] [select|churn]
// With "select", the largest query is selected as soon as the window shows,
// as a user would: its rows then come before those of the views not shown.
// With "churn", the first query matches every file and is selected; once it
// is listed, half the files go with rm -rf of their folders, then the rest
// have an attribute changed 10,000 times a second for three seconds.
#include <GuiApplication.h>
#include <IconCountItem.h>
#include <Message.h>
#include <MimeType.h>
#include <OutlineListView.h>
#include <QueryColumnListView.h>
#include <QueryWindow.h>
#include <Entry.h>
#include <Row.h>
#include <StorageTesting.h>
#include <StringField.h>
#include <TypeConstants.h>

#include <algorithm>
#include <thread>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double
Since(Clock::time_point start)
{
	return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}


void
SetAttr(const std::string& path, const char* name, const void* value, size_t size,
	const char* type = nullptr)
{
	std::string attr = std::string("user.") + name;
	(void)setxattr(path.c_str(), attr.c_str(), value, size, 0);
	if (type != nullptr) {
		std::string companion = std::string("user.beos.type.") + name;
		(void)setxattr(path.c_str(), companion.c_str(), type, 4, 0);
	}
}


// The files: FILES files in folders of 500, each of the bench type, with a
// bucket (0 to FILES - 1, spread), a tag and a time.
void
MakeFiles(const std::string& boot, int files)
{
	// Type codes are stored big-endian, first character first.
	const char int32Type[4] = {'L', 'O', 'N', 'G'};
	const char timeType[4] = {'T', 'I', 'M', 'E'};
	for (int i = 0; i < files; i++) {
		std::string folder = boot + "/home/data/d" + std::to_string(i / 500);
		if (i % 500 == 0)
			fs::create_directories(folder);
		std::string path = folder + "/file" + std::to_string(i) + ".dat";
		int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
		if (fd >= 0) {
			(void)write(fd, "bench", 5);
			close(fd);
		}
		const char type[] = "application/x-hollisk-bench";
		SetAttr(path, "BEOS:TYPE", type, sizeof(type));
		int32 bucket = int32((int64(i) * 7919) % files);
		SetAttr(path, "Bench:bucket", &bucket, sizeof(bucket), int32Type);
		std::string tag = "tag " + std::to_string(i % 13);
		SetAttr(path, "Bench:tag", tag.c_str(), tag.size() + 1);
		int32 when = 1700000000 + i;
		SetAttr(path, "Bench:when", &when, sizeof(when), timeType);
	}
}


void
InstallType()
{
	BMimeType type("application/x-hollisk-bench");
	(void)type.Install();
	(void)type.SetShortDescription("Bench file");
	BMessage info;
	const struct { const char* name; const char* publicName; uint32 type; } attrs[] = {
		{"Bench:bucket", "Bucket", B_INT32_TYPE},
		{"Bench:tag", "Tag", B_STRING_TYPE},
		{"Bench:when", "When", B_TIME_TYPE},
	};
	for (const auto& attr : attrs) {
		info.AddString("attr:name", attr.name);
		info.AddString("attr:public_name", attr.publicName);
		info.AddInt32("attr:type", int32(attr.type));
		info.AddBool("attr:viewable", true);
		info.AddBool("attr:editable", false);
		info.AddInt32("attr:width", 80);
		info.AddInt32("attr:alignment", 0);
	}
	(void)type.SetAttrInfo(&info);
}


void
MakeQueries(const std::string& boot, int queries, int step, bool everything)
{
	std::string folder = boot + "/home/config/settings/Morvane/Hollisk/Queries";
	for (int group = 0; group < 10; group++)
		fs::create_directories(folder + "/Group " + std::to_string(group));
	for (int i = 0; i < queries; i++) {
		std::string path = folder + "/Group " + std::to_string(i % 10) + "/Query "
			+ std::to_string(i);
		close(open(path.c_str(), O_CREAT | O_WRONLY, 0644));
		const char type[] = "application/x-vnd.Be-query";
		SetAttr(path, "BEOS:TYPE", type, sizeof(type));
		std::string predicate = "Bench:bucket < " + std::to_string(i * step);
		if (everything && i == 0)
			predicate = "Bench:bucket >= 0";
		SetAttr(path, "_trk/qrystr", predicate.c_str(), predicate.size() + 1);
		SetAttr(path, "_trk/qryinitmime", "Bench file", 11);
	}
}


struct Views {
	std::vector<IconCountItem*> items;
	std::vector<QueryColumnListView*> views;
};


void
Collect(BView* view, Views& found)
{
	for (int32 i = 0; i < view->CountChildren(); i++) {
		BView* child = view->ChildAt(i);
		if (auto* result = dynamic_cast<QueryColumnListView*>(child))
			found.views.push_back(result);
		else
			Collect(child, found);
	}
}


// How long the window takes to answer a message right now.
double
RoundTrip(BWindow* window)
{
	BMessenger messenger(window);
	BMessage ping('bnch');
	BMessage reply;
	Clock::time_point start = Clock::now();
	(void)messenger.SendMessage(&ping, &reply);
	return Since(start);
}

}	// namespace


int
main(int argc, char** argv)
{
	const int files = argc > 1 ? atoi(argv[1]) : 100000;
	const int queries = argc > 2 ? atoi(argv[2]) : 100;
	const int step = std::max(1, files / 5 / std::max(1, queries));	// largest ~ files / 5
	const bool churn = argc > 3 && strcmp(argv[3], "churn") == 0;
	const bool select = churn || (argc > 3 && strcmp(argv[3], "select") == 0);

	setenv("QT_QPA_PLATFORM", "offscreen", 1);
	char bootTemplate[] = "/var/tmp/hollisk-startup-XXXXXX";
	if (mkdtemp(bootTemplate) == nullptr)
		return 1;
	const std::string boot = bootTemplate;
	setenv("HOLLISK_BOOT", boot.c_str(), 1);
	char runtime[] = "/tmp/hollisk-bench-runtime-XXXXXX";
	if (mkdtemp(runtime) != nullptr)
		setenv("XDG_RUNTIME_DIR", runtime, 1);
	if (platform::EnsureGuiApplication() != B_OK)
		return 1;
	platform::ResetStorageForTesting();

	Clock::time_point made = Clock::now();
	MakeFiles(boot, files);
	InstallType();
	MakeQueries(boot, queries, step, churn);
	printf("volume: %d files, %d queries (largest matches %d), made in %.0f ms\n", files,
		queries, (queries - 1) * step, Since(made));
	// Drop what the walk would find cached from making the files? No: the
	// figures are for a warm cache, as a user's second start is.

	Clock::time_point start = Clock::now();
	auto* window = new QueryWindow(BRect(50, 50, 1050, 750));
	const double shown = Since(start);

	Views found;
	double worstAnswer = 0;
	double worstAt = 0;
	double counted = -1;
	double listed = -1;
	QueryColumnListView* largest = nullptr;
	bool selected = false;
	while (Since(start) < 120000 && (counted < 0 || listed < 0)) {
		const double answer = RoundTrip(window);
		if (answer > worstAnswer) {
			worstAnswer = answer;
			worstAt = Since(start);
		}
		if (!window->Lock())
			break;
		if (found.views.empty()) {
			Collect(window->ChildAt(0), found);
			for (QueryColumnListView* view : found.views) {
				if (churn) {
					if (view->Predicate() == "Bench:bucket >= 0")
						largest = view;
					continue;
				}
				if (largest == nullptr || view->Predicate().Length() > largest->Predicate().Length()
					|| (view->Predicate().Length() == largest->Predicate().Length()
						&& view->Predicate() > largest->Predicate()))
					largest = view;
			}
		}
		auto* tree = dynamic_cast<BOutlineListView*>(window->FindView("Queries"));
		int32 reported = 0;
		int32 queryItems = 0;
		for (int32 i = 0; tree != nullptr && i < tree->FullListCountItems(); i++) {
			auto* item = dynamic_cast<IconCountItem*>(tree->FullListItemAt(i));
			if (item == nullptr || tree->CountItemsUnder(item, true) > 0
				|| item->Path()[0] == '\0')
				continue;
			queryItems++;
			if (item->IsNew())
				reported++;
		}
		if (select && largest != nullptr && !selected) {
			for (int32 i = 0; tree != nullptr && i < tree->CountItems(); i++) {
				auto* item = dynamic_cast<IconCountItem*>(tree->ItemAt(i));
				if (item != nullptr && strcmp(item->Path(), largest->BHandler::Name()) == 0) {
					BMessage message(kSelectMessage);
					message.AddInt32("index", i);
					(void)window->PostMessage(&message);
					selected = true;
				}
			}
		}
		if (counted < 0 && queryItems > 0 && reported == queryItems)
			counted = Since(start);
		if (listed < 0 && largest != nullptr
			&& largest->CountShownRows() == size_t(churn ? files : (queries - 1) * step))
			listed = Since(start);
		window->Unlock();
		usleep(2000);
	}
	printf("window shown after %.0f ms\n", shown);
	printf("every count in the tree after %.0f ms\n", counted);
	printf("rows of the largest query (%zu%s) listed after %.0f ms\n",
		largest != nullptr ? largest->CountShownRows() : size_t(0),
		selected ? ", selected at once" : ", not selected", listed);
	printf("longest wait for the window to answer during start-up: %.1f ms (ending %.0f ms "
		"after exec)\n", worstAnswer, worstAt);

	if (churn && largest != nullptr) {
		Clock::time_point deleting = Clock::now();
		for (int folder = 0; folder < files / 1000; folder++)
			fs::remove_all(boot + "/home/data/d" + std::to_string(folder));
		const size_t left = size_t(files - (files / 1000) * 500);
		const double unlinked = Since(deleting);
		double exact = -1;
		double worst = 0;
		while (Since(deleting) < 60000) {
			worst = std::max(worst, RoundTrip(window));
			window->Lock();
			bool done = largest->Results().Size() == left && largest->CountShownRows() == left;
			window->Unlock();
			if (done) {
				exact = Since(deleting);
				break;
			}
			usleep(2000);
		}
		printf("rm -rf of %d of %d matches: done in %.0f ms, rows and count exact after %.0f ms "
			"(window answered within %.1f ms)\n", files - int(left), files, unlinked, exact,
			worst);
		// The other views' removals may still wait in the window's queue:
		// the changes start once it answers at once again.
		while (Since(deleting) < 120000 && RoundTrip(window) > 5)
			usleep(2000);
		printf("every view's removals handled after %.0f ms\n", Since(deleting));

		// Attribute changes at 10,000 a second on the files left.
		std::vector<std::string> paths;
		for (int i = (files / 1000) * 500; i < files; i++) {
			paths.push_back(boot + "/home/data/d" + std::to_string(i / 500) + "/file"
				+ std::to_string(i) + ".dat");
		}
		Clock::time_point changing = Clock::now();
		// The window is asked from a thread of its own, so that a busy
		// window slows the measure, not the writer.
		std::atomic<bool> writing{true};
		worst = 0;
		std::thread asking([&] {
			while (writing.load()) {
				worst = std::max(worst, RoundTrip(window));
				usleep(10000);
			}
		});
		int changes = 0;
		while (Since(changing) < 3000) {
			for (int burst = 0; burst < 100; burst++, changes++) {
				std::string tag = "changed " + std::to_string(changes);
				SetAttr(paths[size_t(changes) % paths.size()], "Bench:tag", tag.c_str(),
					tag.size() + 1);
			}
			while (Since(changing) < changes / 10.0)
				usleep(500);
		}
		writing = false;
		asking.join();
		// Exact: every row shows the tag its file now has. The files are read
		// and their refs made outside the window's lock, which is held only
		// to compare: holding it through 50,000 reads would hold the window
		// up and slow the very updates being measured.
		std::vector<entry_ref> refs(paths.size());
		for (size_t i = 0; i < paths.size(); i++) {
			const std::string& path = paths[i];
			std::string leaf = path.substr(path.rfind('/') + 1);
			std::string folder = "/boot" + path.substr(boot.size(), path.rfind('/') - boot.size());
			(void)get_ref_for_path((folder + "/" + leaf).c_str(), &refs[i]);
		}
		double settled = -1;
		std::vector<std::string> tags(paths.size());
		while (Since(changing) < 60000) {
			for (size_t i = 0; i < paths.size(); i++) {
				char tag[64] = "";
				ssize_t size = getxattr(paths[i].c_str(), "user.Bench:tag", tag, sizeof(tag) - 1);
				tags[i] = size < 0 ? std::string("\x01missing") : std::string(tag);
			}
			window->Lock();
			size_t wrong = 0;
			for (size_t i = 0; i < paths.size(); i++) {
				BRow* row = largest->RowFor(refs[i]);
				auto* field = row != nullptr
					? dynamic_cast<BStringField*>(row->GetField(9)) : nullptr;
				if (field == nullptr || tags[i] != field->String())
					wrong++;
			}
			window->Unlock();
			if (wrong == 0) {
				settled = Since(changing);
				break;
			}
			usleep(20000);
		}
		printf("%d attribute changes in 3 s: window answered within %.1f ms, every row exact "
			"after %.0f ms\n", changes, worst, settled);
	}

	// rm -rf of a folder holding half of the largest view's rows is not
	// possible with this layout; delete the files of the first folders
	// instead until half the largest view's matches are gone.
	if (largest != nullptr && !churn) {
		window->Lock();
		size_t before = largest->Results().Size();
		window->Unlock();
		size_t target = before / 2;
		std::vector<std::string> removed;
		Clock::time_point deleting = Clock::now();
		size_t gone = 0;
		for (int i = 0; i < files && gone < target; i++) {
			int32 bucket = int32((int64(i) * 7919) % files);
			if (bucket >= (queries - 1) * step)
				continue;
			std::string path = boot + "/home/data/d" + std::to_string(i / 500) + "/file"
				+ std::to_string(i) + ".dat";
			if (unlink(path.c_str()) == 0)
				gone++;
		}
		double unlinked = Since(deleting);
		double exact = -1;
		while (Since(deleting) < 60000) {
			window->Lock();
			bool done = largest->Results().Size() == before - gone
				&& largest->CountShownRows() == before - gone;
			window->Unlock();
			if (done) {
				exact = Since(deleting);
				break;
			}
			usleep(2000);
		}
		printf("deleting %zu of %zu matches: unlinked in %.0f ms, rows and count exact after "
			"%.0f ms\n", gone, before, unlinked, exact);
	}

	// Closed once the window has handled what the deletions sent every view,
	// so that the figure is the close's own.
	Clock::time_point settling = Clock::now();
	while (Since(settling) < 120000 && RoundTrip(window) > 5)
		usleep(2000);
	Clock::time_point closing = Clock::now();
	window->Lock();
	window->Quit();
	printf("window closed in %.0f ms\n", Since(closing));

	std::error_code ignored;
	fs::remove_all(boot, ignored);
	fs::remove_all(runtime, ignored);
	return 0;
}
