// What an icon costs: the shared theme icons (every untyped row), an entry's
// own SVG drawn afresh (what the system's icon cache spares), the theme
// lookup, expanding an Exec line and starting a program.

#include "ChildReaperPrivate.h"
#include "DesktopEntryPrivate.h"
#include "SpawnProgramPrivate.h"
#include "IconThemePrivate.h"
#include "TrackerIcon.h"

#include <AttributesXattr.h>
#include <Entry.h>
#include <Errors.h>
#include <PathNamespace.h>
#include <StorageTesting.h>
#include <TypeConstants.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

const char kSvg[] = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 16 16'>"
	"<rect x='1' y='1' width='14' height='14' rx='3' fill='#3465a4'/>"
	"<circle cx='8' cy='8' r='4' fill='#fce94f'/></svg>";


// A boot volume in a temporary folder with one file of each kind.
struct Files {
	Files()
	{
		char pattern[] = "/tmp/hollisk-tracker-bench-XXXXXX";
		root = mkdtemp(pattern);
		setenv("HOLLISK_BOOT", root.c_str(), 1);
		platform::ResetStorageForTesting();
		std::string host = platform::HostPath("/boot/typed");
		std::ofstream(host) << "x";
		(void)platform::WriteAttrData({host, true}, "BEOS:TYPE", B_MIME_STRING_TYPE,
			std::string_view("text/plain", 11));
		host = platform::HostPath("/boot/drawn");
		std::ofstream(host) << "x";
		(void)platform::WriteAttrData({host, true}, "BEOS:V:STD_ICON", B_RAW_TYPE,
			std::string_view(kSvg, strlen(kSvg)));
		std::ofstream(platform::HostPath("/boot/notes.txt")) << "plain words\n";
	}
	~Files()
	{
		std::error_code ignored;
		fs::remove_all(root, ignored);
	}

	std::string root;
};

Files&
TheFiles()
{
	static Files files;
	return files;
}


void
IconOf(benchmark::State& state, const char* path)
{
	TheFiles();
	BEntry entry(path);
	uint32 size = uint32(state.range(0));
	for (auto _ : state)
		benchmark::DoNotOptimize(Z::Tracker::GetTrackerIcon(entry, size));
}

}	// namespace


static void
BM_TypedFileIcon(benchmark::State& state)
{
	IconOf(state, "/boot/typed");
}
BENCHMARK(BM_TypedFileIcon)->Arg(16)->Arg(64);


static void
BM_UntypedFileIconByContent(benchmark::State& state)
{
	IconOf(state, "/boot/notes.txt");
}
BENCHMARK(BM_UntypedFileIconByContent)->Arg(16);


static void
BM_OwnSvgIcon(benchmark::State& state)
{
	IconOf(state, "/boot/drawn");
}
BENCHMARK(BM_OwnSvgIcon)->Arg(16)->Arg(64);


static void
BM_ThemeLookupCached(benchmark::State& state)
{
	std::vector<std::string> names = platform::IconTheme::NamesForType("text/plain");
	for (auto _ : state)
		benchmark::DoNotOptimize(platform::IconTheme::Default().Find(names, 16));
}
BENCHMARK(BM_ThemeLookupCached);


static void
BM_ExecExpansion(benchmark::State& state)
{
	platform::DesktopEntry entry;
	(void)entry.SetTo("[Desktop Entry]\nName=Viewer\nIcon=viewer\n"
		"Exec=viewer --title=%c \"--class=big viewer\" %i %F\n", "/apps/viewer.desktop");
	std::vector<std::string> files;
	for (int i = 0; i < 10; i++)
		files.push_back("/boot/home/Documents/file number " + std::to_string(i) + ".txt");
	std::vector<platform::ArgumentVector> commands;
	for (auto _ : state) {
		(void)entry.Commands(files, &commands);
		benchmark::DoNotOptimize(commands.data());
	}
}
BENCHMARK(BM_ExecExpansion);


// What the caller of a launch waits for: the spawn alone, not the child.
static void
BM_SpawnWithoutWaiting(benchmark::State& state)
{
	std::vector<pid_t> pids;
	for (auto _ : state) {
		pid_t pid = -1;
		if (platform::SpawnProgram({"true"}, std::string(), &pid) == B_OK)
			pids.push_back(pid);
	}
	// Outside the timed loop: no child outlives the benchmark.
	for (pid_t pid : pids)
		(void)platform::ChildReaper::Default().WaitForExit(pid, 10000000, nullptr);
}
BENCHMARK(BM_SpawnWithoutWaiting)->Iterations(500);

BENCHMARK_MAIN();
