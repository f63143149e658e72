// Building a result row: stat data, Kind, three attribute columns and the
// icon, for files with and without icon data of their own, on a warm cache.
#include <Entry.h>
#include <Message.h>
#include <MimeType.h>
#include <QueryColumnListView.h>
#include <Row.h>
#include <StorageTesting.h>
#include <Window.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 2000;

const char kIcon[] = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\">"
	"<rect width=\"16\" height=\"16\" fill=\"#3a7bd5\"/></svg>";


void
SetAttr(const std::string& path, const char* name, const void* value, size_t size,
	const char* type = nullptr)
{
	(void)setxattr(path.c_str(), (std::string("user.") + name).c_str(), value, size, 0);
	if (type != nullptr) {
		(void)setxattr(path.c_str(), (std::string("user.beos.type.") + name).c_str(), type, 4,
			0);
	}
}


// A boot volume with kFiles typed files (every other one with icon data),
// the type with three attribute columns, a saved query for them, and a
// window holding the query's view; the window never runs, so the view is
// the caller's to use.
struct Fixture {
	std::string boot;
	BWindow* window = nullptr;
	QueryColumnListView* view = nullptr;
	std::vector<entry_ref> refs;

	Fixture()
	{
		char folder[] = "/var/tmp/hollisk-rowbench-XXXXXX";
		boot = mkdtemp(folder);
		setenv("HOLLISK_BOOT", boot.c_str(), 1);
		platform::ResetStorageForTesting();

		BMimeType type("application/x-hollisk-bench");
		(void)type.Install();
		(void)type.SetShortDescription("Bench file");
		BMessage info;
		const struct { const char* name; const char* title; uint32 type; } attrs[] = {
			{"Bench:bucket", "Bucket", B_INT32_TYPE},
			{"Bench:tag", "Tag", B_STRING_TYPE},
			{"Bench:when", "When", B_TIME_TYPE},
		};
		for (const auto& attr : attrs) {
			info.AddString("attr:name", attr.name);
			info.AddString("attr:public_name", attr.title);
			info.AddInt32("attr:type", int32(attr.type));
			info.AddBool("attr:viewable", true);
			info.AddInt32("attr:width", 80);
		}
		(void)type.SetAttrInfo(&info);

		const std::string data = boot + "/home/data";
		fs::create_directories(data);
		for (int i = 0; i < kFiles; i++) {
			std::string path = data + "/file" + std::to_string(i);
			close(open(path.c_str(), O_CREAT | O_WRONLY, 0644));
			const char mime[] = "application/x-hollisk-bench";
			SetAttr(path, "BEOS:TYPE", mime, sizeof(mime));
			int32 bucket = i;
			SetAttr(path, "Bench:bucket", &bucket, 4, "LONG");
			SetAttr(path, "Bench:tag", "tag", 4);
			int32 when = 1700000000 + i;
			SetAttr(path, "Bench:when", &when, 4, "TIME");
			if (i % 2 == 0)
				SetAttr(path, "BEOS:V:STD_ICON", kIcon, sizeof(kIcon) - 1, "RAWT");
			entry_ref ref;
			(void)get_ref_for_path(("/boot/home/data/file" + std::to_string(i)).c_str(), &ref);
			refs.push_back(ref);
		}

		const std::string query = boot + "/home/Bench query";
		close(open(query.c_str(), O_CREAT | O_WRONLY, 0644));
		const char queryType[] = "application/x-vnd.Be-query";
		SetAttr(query, "BEOS:TYPE", queryType, sizeof(queryType));
		SetAttr(query, "_trk/qrystr", "Bench:bucket < 0", 17);
		SetAttr(query, "_trk/qryinitmime", "Bench file", 11);
		entry_ref queryRef;
		(void)get_ref_for_path("/boot/home/Bench query", &queryRef);

		window = new BWindow(BRect(0, 0, 800, 600), "bench", B_TITLED_WINDOW, 0);
		view = new QueryColumnListView(BRect(0, 0, 800, 600), "/boot/home/Bench query",
			B_FOLLOW_ALL_SIDES, B_WILL_DRAW, queryRef, new BMessage('qw02'), new BMessenger(),
			B_FANCY_BORDER, true);
		window->Lock();
		window->AddChild(view);
	}
};


Fixture&
Shared()
{
	// Lives to the end: the window owns the view. Its volume goes at exit.
	static Fixture* fixture = [] {
		auto* made = new Fixture;
		static std::string boot = made->boot;
		std::atexit([] {
			std::error_code ignored;
			fs::remove_all(boot, ignored);
		});
		return made;
	}();
	return *fixture;
}


// One row built and put in, then taken out again.
void
BM_AddRowByRef(benchmark::State& state)
{
	Fixture& fixture = Shared();
	const bool withIcon = state.range(0) != 0;
	size_t i = withIcon ? 0 : 1;
	for (auto _ : state) {
		entry_ref& ref = fixture.refs[i % fixture.refs.size()];
		(void)fixture.view->AddRowByRef(&ref);
		state.PauseTiming();
		(void)fixture.view->RemoveRowByRef(&ref);
		state.ResumeTiming();
		i += 2;
	}
	state.SetLabel(withIcon ? "icon data of its own (cached)" : "type icon");
}

// A row built as the background adder builds a batch: without the list,
// the types' descriptions read once per batch.
void
BM_BuildRowInBatch(benchmark::State& state)
{
	Fixture& fixture = Shared();
	const bool withIcon = state.range(0) != 0;
	size_t i = withIcon ? 0 : 1;
	QueryColumnListView::KindCache kinds;
	for (auto _ : state) {
		std::unique_ptr<BRow> row = fixture.view->BuildRow(fixture.refs[i % fixture.refs.size()],
			&kinds);
		benchmark::DoNotOptimize(row.get());
		i += 2;
	}
	state.SetLabel(withIcon ? "icon data of its own (cached)" : "type icon");
}
BENCHMARK(BM_BuildRowInBatch)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// What the adder reads again of a row after a change of one attribute
// column ("Bench:tag"): that cell and the stat cells, its change time
// having moved.
void
BM_BuildPatchForAnAttributeChange(benchmark::State& state)
{
	Fixture& fixture = Shared();
	const int32 tag = fixture.view->FieldIndexByAttr().at("Bench:tag");
	const auto parts = QueryColumnListView::kStaleStat | (QueryColumnListView::StaleParts(1) << tag);
	size_t i = 0;
	for (auto _ : state) {
		QueryColumnListView::RowPatch patch
			= fixture.view->BuildPatch(fixture.refs[i % fixture.refs.size()], parts);
		benchmark::DoNotOptimize(patch.data());
		i++;
	}
}
BENCHMARK(BM_BuildPatchForAnAttributeChange)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_AddRowByRef)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The host calls a row makes, alone, as plain system calls: what building a
// row cannot take less than on this machine. Without its own icon: the
// folder checked, the file looked at, opened, its stat and its attribute
// names taken, the type, three values and two type companions read, closed.
// With one: its icon's value and type companion as well.
void
BM_RowHostCallsAlone(benchmark::State& state)
{
	Fixture& fixture = Shared();
	const bool withIcon = state.range(0) != 0;
	const std::string folder = fixture.boot + "/home/data";
	std::vector<std::string> paths;
	for (int i = withIcon ? 0 : 1; i < kFiles; i += 2)
		paths.push_back(folder + "/file" + std::to_string(i));
	std::vector<const char*> names = {"user.BEOS:TYPE", "user.Bench:bucket",
		"user.beos.type.Bench:bucket", "user.Bench:tag", "user.Bench:when",
		"user.beos.type.Bench:when"};
	if (withIcon) {
		names.push_back("user.beos.type.BEOS:V:STD_ICON");
		names.push_back("user.BEOS:V:STD_ICON");
	}
	char buffer[2048];
	struct stat st;
	size_t i = 0;
	for (auto _ : state) {
		const std::string& path = paths[i++ % paths.size()];
		(void)fstatat(AT_FDCWD, folder.c_str(), &st, 0);
		(void)fstatat(AT_FDCWD, path.c_str(), &st, AT_SYMLINK_NOFOLLOW);
		const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
		(void)fstat(fd, &st);
		benchmark::DoNotOptimize(flistxattr(fd, buffer, sizeof(buffer)));
		for (const char* name : names)
			benchmark::DoNotOptimize(fgetxattr(fd, name, buffer, sizeof(buffer)));
		close(fd);
	}
	state.SetLabel(withIcon ? "14 calls" : "12 calls");
}
BENCHMARK(BM_RowHostCallsAlone)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}	// namespace

