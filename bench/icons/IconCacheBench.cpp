// What the icon cache saves a row: getBitmap for a file with its own SVG
// icon when the cache has it (read, digest, copy) against when it renders
// (the same plus drawing and storing), and a file without icon data, which
// goes to the platform's type icon every time. A row hands getBitmap the
// node it has open; by path the node is opened first. Reading the icon data
// alone is the floor under every hit.

#include "NodeUtilities.h"
#include "SVGCache.h"

#include <Bitmap.h>
#include <Node.h>
#include <StorageTesting.h>
#include <TypeConstants.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace {

const char kSvg[] = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 16 16'>"
	"<rect x='1' y='1' width='14' height='14' rx='3' fill='#3465a4'/>"
	"<circle cx='8' cy='8' r='4' fill='#fce94f'/></svg>";


// A boot volume in a temporary folder with a file of each kind.
struct Files {
	Files()
	{
		char pattern[] = "/tmp/hollisk-icons-bench-XXXXXX";
		root = mkdtemp(pattern);
		setenv("HOLLISK_BOOT", root.c_str(), 1);
		platform::ResetStorageForTesting();
		std::ofstream(root + "/drawn") << "x";
		(void)BNode("/boot/drawn").WriteAttr("BEOS:V:STD_ICON", B_RAW_TYPE, 0, kSvg,
			strlen(kSvg));
		std::ofstream(root + "/typed") << "x";
		(void)BNode("/boot/typed").WriteAttr("BEOS:TYPE", B_MIME_STRING_TYPE, 0, "text/plain",
			11);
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
IconOf(benchmark::State& state, const char* path, bool useCache, bool byPath = false)
{
	TheFiles();
	int32 size = int32(state.range(0));
	BNode node(path);
	// The first call fills the cache for the hits.
	delete getBitmap(node, path, size, true);
	for (auto _ : state) {
		std::unique_ptr<BBitmap> icon(byPath ? getBitmap(path, size, useCache)
			: getBitmap(node, path, size, useCache));
		benchmark::DoNotOptimize(icon.get());
	}
}

}	// namespace


static void
BM_CacheHit(benchmark::State& state)
{
	IconOf(state, "/boot/drawn", true);
}
BENCHMARK(BM_CacheHit)->Arg(16)->Arg(64);

static void
BM_CacheHitByPath(benchmark::State& state)
{
	IconOf(state, "/boot/drawn", true, true);
}
BENCHMARK(BM_CacheHitByPath)->Arg(16)->Arg(64);


// The work of every miss: useCache false renders and stores each time.
static void
BM_CacheMiss(benchmark::State& state)
{
	IconOf(state, "/boot/drawn", false);
}
BENCHMARK(BM_CacheMiss)->Arg(16)->Arg(64);


// Opening the node and reading its icon data, as every call does first.
static void
BM_ReadIconData(benchmark::State& state)
{
	TheFiles();
	for (auto _ : state) {
		int32 length = 0;
		char* data = ReadAttribute(BNode("/boot/drawn"), "BEOS:V:STD_ICON", &length);
		benchmark::DoNotOptimize(data);
		free(data);
	}
}
BENCHMARK(BM_ReadIconData);


static void
BM_NoIconData(benchmark::State& state)
{
	IconOf(state, "/boot/typed", true);
}
BENCHMARK(BM_NoIconData)->Arg(16)->Arg(64);

BENCHMARK_MAIN();
