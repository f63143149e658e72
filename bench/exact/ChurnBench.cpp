// How soon live queries are exact again after four workers churn a small
// tree for three seconds (files, attributes, renames, folders moved out of
// the volume and back, hard links, symlinks, inodes handed on), and how many
// changes a second the index applied from the churn's start until then.
#include "Churn.h"
#include "LiveSet.h"

#include <StorageTesting.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/stat.h>

namespace {

using namespace exacttest;

constexpr int kWorkers = 4;
constexpr auto kChurnTime = std::chrono::seconds(3);
constexpr auto kGenerous = std::chrono::seconds(30);


// A boot volume of the benchmark's own with a folder beside it, outside the
// volume; made once per process, gone at its end.
class BenchFolders {
public:
	BenchFolders()
	{
		const char* base = getenv("HOLLISK_BENCH_DIR");
		std::string pattern = std::string(base != nullptr ? base : "/tmp")
			+ "/hollisk-exact-bench-XXXXXX";
		if (mkdtemp(pattern.data()) == nullptr) {
			perror("mkdtemp");
			return;
		}
		fTop = std::filesystem::canonical(pattern).string();
		fBoot = fTop + "/boot";
		fOutside = fTop + "/outside";
		mkdir(fBoot.c_str(), 0755);
		mkdir(fOutside.c_str(), 0755);
		setenv("HOLLISK_BOOT", fBoot.c_str(), 1);
		unsetenv("HOLLISK_VOLUMES");
		platform::ResetStorageForTesting();
	}
	~BenchFolders()
	{
		std::error_code ignored;
		if (!fTop.empty())
			std::filesystem::remove_all(fTop, ignored);
	}

	const std::string& Boot() const { return fBoot; }
	const std::string& Outside() const { return fOutside; }

private:
	std::string fTop, fBoot, fOutside;
};


const BenchFolders&
Folders()
{
	static BenchFolders folders;
	return folders;
}


void
BM_LiveSetsExactAfterChurn(benchmark::State& state)
{
	const BenchFolders& folders = Folders();
	double exactAfter = 0, applied = 0, operations = 0, updates = 0;
	int run = 0, exactRuns = 0;
	for (auto _ : state) {
		state.PauseTiming();
		// Each run churns a tree of its own, watched from an exact start.
		const std::string tree = folders.Boot() + "/run" + std::to_string(run);
		mkdir(tree.c_str(), 0755);
		const Churn churn(tree, folders.Outside(), uint32(run + 1));
		churn.MakeTree();
		LiveSets sets;
		for (const auto& predicate : ChurnPredicates())
			sets.push_back(std::make_unique<LiveSet>(predicate));
		std::string difference;
		if (!WaitUntilExact(folders.Boot(), sets, kGenerous, nullptr, &difference)) {
			state.SkipWithError(("not exact before the churn: " + difference).c_str());
			break;
		}
		state.ResumeTiming();

		const ChurnFigures figures = churn.Run(kWorkers, kChurnTime);
		std::chrono::duration<double> waited{};
		const bool exact = WaitUntilExact(folders.Boot(), sets, kGenerous, &waited,
			&difference);

		state.PauseTiming();
		operations += double(figures.operations);
		if (exact) {
			exactRuns++;
			exactAfter += waited.count() * 1000;
			applied += double(figures.operations) / (figures.seconds + waited.count());
		} else {
			fprintf(stderr, "run %d (seed %d) not exact after %.0f ms: %.2000s\n", run, run + 1,
				waited.count() * 1000, difference.c_str());
		}
		for (auto& set : sets)
			updates += double(set->Updates());
		sets.clear();
		std::error_code ignored;
		std::filesystem::remove_all(tree, ignored);
		for (const auto& item : std::filesystem::directory_iterator(folders.Outside(), ignored))
			std::filesystem::remove_all(item.path(), ignored);
		run++;
		state.ResumeTiming();
	}
	if (run == 0)
		return;
	// The times are those of the runs that became exact; the others are
	// counted, and said on stderr with what differed.
	state.counters["exact_after_ms"] = exactRuns > 0 ? exactAfter / exactRuns : -1;
	state.counters["applied_per_s"] = exactRuns > 0 ? applied / exactRuns : 0;
	state.counters["operations"] = operations / run;
	state.counters["updates"] = updates / run;
	state.counters["inexact_runs"] = run - exactRuns;
}
BENCHMARK(BM_LiveSetsExactAfterChurn)->Iterations(3)->Unit(benchmark::kMillisecond)
	->UseRealTime();

}	// namespace

BENCHMARK_MAIN();
