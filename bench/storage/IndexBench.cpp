// The volume index and its queries: first and second fetch over 100,000
// files (HOLLISK_BENCH_FILES for another number) against getfattr over the
// same tree (wall time and CPU per entry, in this process and in a fresh
// one, on all cores and on a few), live latency from setxattr to
// B_QUERY_UPDATE, memory per file, and the cost of following a steady stream
// of changes with 20 live queries.
#include "index/EntryReader.h"
#include "index/IndexRescan.h"
#include "index/IndexService.h"
#include "index/IndexWalk.h"
#include "index/VolumeIndex.h"

#include "BenchTree.h"
#include "UpdateWaiter.h"

#include <AppDefs.h>
#include <Looper.h>
#include <Message.h>
#include <NodeMonitor.h>
#include <Query.h>
#include <StorageTesting.h>
#include <Volume.h>
#include <VolumeTable.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/xattr.h>
#include <unistd.h>

namespace {

using namespace storagebench;


size_t
FetchCount(const char* predicate, BMessenger target = BMessenger(),
	std::unique_ptr<BQuery>* keep = nullptr)
{
	BVolume volume(platform::kBootDevice);
	auto query = std::make_unique<BQuery>();
	query->SetVolume(&volume);
	query->SetPredicate(predicate);
	if (target.IsValid())
		query->SetTarget(target);
	if (query->Fetch() != B_OK)
		return 0;
	size_t count = 0;
	entry_ref ref;
	while (query->GetNextRef(&ref) == B_OK)
		count++;
	if (keep != nullptr)
		*keep = std::move(query);
	return count;
}


void
BM_InitialFetch(benchmark::State& state)
{
	Tree();
	size_t matches = 0;
	double cpu = 0;
	for (auto _ : state) {
		state.PauseTiming();
		platform::IndexService::Default().ForgetIndexesForTesting();
		state.ResumeTiming();
		const double start = ProcessCpuSeconds();
		matches = FetchCount("Bench:tag==\"red\"");
		cpu += ProcessCpuSeconds() - start;
	}
	state.counters["matches"] = double(matches);
	state.counters["cpu_us_per_entry"] = cpu * 1e6 / Entries() / double(state.iterations());
}
BENCHMARK(BM_InitialFetch)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();


// Reading the volume again in place, as after an overflow of the host's
// event queue: a stat of every entry against the index (nothing changed
// here, so no attribute is read), and the memory it takes beside the index,
// from the process's peak resident size during the first rescan over its
// size before. No watches, so that only the walk is measured.
class NoWatches : public platform::FolderWatcher {
public:
	int AddWatch(const std::string&, dev_t) override { return -1; }
	void RemoveWatch(int) override {}
};


// A size from /proc/self/status ("VmRSS:", "VmHWM:"), in bytes.
double
StatusBytes(const char* field)
{
	FILE* status = fopen("/proc/self/status", "r");
	if (status == nullptr)
		return 0;
	char line[256];
	double bytes = 0;
	while (fgets(line, sizeof(line), status) != nullptr) {
		if (strncmp(line, field, strlen(field)) == 0)
			bytes = strtod(line + strlen(field), nullptr) * 1024;
	}
	fclose(status);
	return bytes;
}


void
BM_Rescan(benchmark::State& state)
{
	const std::string root = Tree();
	NoWatches watcher;
	platform::VolumeIndex index(99, root, watcher);
	if (index.InitRoot() != B_OK) {
		state.SkipWithError("no tree");
		return;
	}
	platform::IndexWalk(index).Run();
	const double indexBytes = double(index.Entries().MemoryBytes());
	double cpu = 0, extra = -1;
	size_t changed = 0;
	for (auto _ : state) {
		// Resets the peak to the size now.
		if (FILE* refs = fopen("/proc/self/clear_refs", "w")) {
			fputs("5", refs);
			fclose(refs);
		}
		const double before = StatusBytes("VmRSS:");
		const double start = ProcessCpuSeconds();
		platform::IndexChanges changes;
		(void)index.ReadRootAgain(changes);
		platform::IndexRescan rescan(index, nullptr);
		if (rescan.Walk())
			rescan.Apply(changes);
		cpu += ProcessCpuSeconds() - start;
		if (extra < 0)
			extra = StatusBytes("VmHWM:") - before;
		changed += changes.size();
	}
	state.counters["cpu_us_per_entry"] = cpu * 1e6 / Entries() / double(state.iterations());
	state.counters["index_MB"] = indexBytes / 1e6;
	state.counters["extra_MB"] = extra / 1e6;
	state.counters["peak_over_index"] = (indexBytes + extra) / indexBytes;
	state.counters["changes"] = double(changed);
}
BENCHMARK(BM_Rescan)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();


// A stat of every file against the index, as after a name that may have
// been a link was made and removed unseen: here nothing changed.
void
BM_SweepStatus(benchmark::State& state)
{
	const std::string root = Tree();
	NoWatches watcher;
	platform::VolumeIndex index(99, root, watcher);
	if (index.InitRoot() != B_OK) {
		state.SkipWithError("no tree");
		return;
	}
	platform::IndexWalk(index).Run();
	double cpu = 0;
	// The service holds its lock for one step of the sweep at a time.
	std::chrono::steady_clock::duration longestStep{};
	for (auto _ : state) {
		const double start = ProcessCpuSeconds();
		platform::IndexChanges changes;
		for (uint32 next = 0; next != platform::EntryTable::kNone;) {
			const auto stepStart = std::chrono::steady_clock::now();
			next = index.SweepStatus(next, platform::VolumeIndex::kSweepStep, changes);
			longestStep = std::max(longestStep, std::chrono::steady_clock::now() - stepStart);
		}
		cpu += ProcessCpuSeconds() - start;
		benchmark::DoNotOptimize(changes.size());
	}
	state.counters["cpu_us_per_entry"] = cpu * 1e6 / Entries() / double(state.iterations());
	state.counters["longest_step_ms"] =
		std::chrono::duration<double, std::milli>(longestStep).count();
}
BENCHMARK(BM_SweepStatus)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();


// The same on a kernel without the attribute calls relative to a folder.
void
BM_InitialFetchWithoutXattrAt(benchmark::State& state)
{
	platform::EntryReader::UseAtCallsForTesting(false);
	BM_InitialFetch(state);
	platform::EntryReader::UseAtCallsForTesting(true);
}
BENCHMARK(BM_InitialFetchWithoutXattrAt)->Unit(benchmark::kMillisecond)->Iterations(3)
	->UseRealTime();


void
RunProgramBenchmark(benchmark::State& state, const char* const* argv, int cores)
{
	double cpu = 0;
	for (auto _ : state) {
		double wall, seconds;
		if (!RunProgram(argv, cores, &wall, &seconds)) {
			state.SkipWithError((std::string(argv[0]) + " could not be run").c_str());
			return;
		}
		state.SetIterationTime(wall);
		cpu += seconds;
	}
	state.counters["cpu_us_per_entry"] = cpu * 1e6 / Entries() / double(state.iterations());
}


// The same question asked of the host directly, as a user would.
void
BM_GetfattrTree(benchmark::State& state)
{
	const std::string root = Tree();
	const char* argv[] = {"getfattr", "-R", "-n", "user.Bench:tag", root.c_str(), nullptr};
	RunProgramBenchmark(state, argv, int(state.range(0)));
}
BENCHMARK(BM_GetfattrTree)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)
	->UseManualTime();
BENCHMARK(BM_GetfattrTree)->Name("BM_GetfattrTreeOnCores")->Arg(8)->Arg(2)
	->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();


// Every user attribute of every entry with its value, as the walk reads
// them, for a comparison of like with like.
void
BM_GetfattrDumpTree(benchmark::State& state)
{
	const std::string root = Tree();
	const char* argv[] = {"getfattr", "-R", "-d", root.c_str(), nullptr};
	RunProgramBenchmark(state, argv, int(state.range(0)));
}
BENCHMARK(BM_GetfattrDumpTree)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)
	->UseManualTime();


// A first fetch as a fresh process makes it: the query tool started, the
// boot volume walked, the matches printed.
void
BM_ColdProcessFetch(benchmark::State& state)
{
	Tree();
	char self[4096];
	const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
	const std::string tool = length > 0
		? (std::filesystem::path(std::string(self, size_t(length))).parent_path().parent_path()
			/ "bin" / "query").string()
		: std::string("query");
	if (access(tool.c_str(), X_OK) != 0) {
		state.SkipWithError("the query tool is not built");
		return;
	}
	const char* argv[] = {tool.c_str(), "Bench:tag==\"red\"", nullptr};
	RunProgramBenchmark(state, argv, int(state.range(0)));
}
BENCHMARK(BM_ColdProcessFetch)->Arg(8)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3)
	->UseManualTime();


void
BM_SecondFetch(benchmark::State& state)
{
	Tree();
	FetchCount("Bench:tag==\"red\"");	// builds the index
	size_t matches = 0;
	for (auto _ : state)
		matches = FetchCount("Bench:rating==3 && Bench:note==\"some*\"");
	state.counters["matches"] = double(matches);
}
BENCHMARK(BM_SecondFetch)->Unit(benchmark::kMillisecond)->UseRealTime();


void
BM_IndexMemory(benchmark::State& state)
{
	Tree();
	FetchCount("Bench:tag==\"red\"");
	size_t entries = 0, bytes = 0;
	for (auto _ : state)
		bytes = platform::IndexService::Default().IndexBytes(platform::kBootDevice, &entries);
	// Attribute bytes are the values' and names' own (the packed headers are
	// counted as overhead).
	const double attributeBytes = (3.0 + 2 * 4.0 / 7.0) + 4 + 5;
	state.counters["bytes_per_entry"] = double(bytes) / double(std::max<size_t>(entries, 1));
	state.counters["value_bytes_per_entry"] = attributeBytes;
	state.counters["entries"] = double(entries);
}
BENCHMARK(BM_IndexMemory)->Iterations(1);




void
BM_LiveLatency(benchmark::State& state)
{
	const std::string root = Tree();
	UpdateWaiter* waiter = new UpdateWaiter;
	waiter->Run();
	std::unique_ptr<BQuery> query;
	FetchCount("Bench:flag==\"on\"", BMessenger(waiter), &query);
	const std::string file = BenchFile(root, 1);
	std::vector<double> samples;
	uint64_t expected = waiter->Count();
	for (auto _ : state) {
		const bool on = samples.size() % 2 == 0;
		const auto start = std::chrono::steady_clock::now();
		if (on)
			setxattr(file.c_str(), "user.Bench:flag", "on", 2, 0);
		else
			removexattr(file.c_str(), "user.Bench:flag");
		if (!waiter->WaitFor(++expected)) {
			state.SkipWithError("no update within 5 s");
			break;
		}
		samples.push_back(std::chrono::duration<double, std::milli>(
			std::chrono::steady_clock::now() - start).count());
	}
	removexattr(file.c_str(), "user.Bench:flag");
	query.reset();
	if (waiter->Lock())
		waiter->Quit();
	if (samples.empty())
		return;
	std::sort(samples.begin(), samples.end());
	state.counters["median_ms"] = samples[samples.size() / 2];
	state.counters["p99_ms"] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
}
BENCHMARK(BM_LiveLatency)->Iterations(400)->Unit(benchmark::kMillisecond)->UseRealTime();


double
IndexThreadSeconds()
{
	// utime + stime of the thread named "storage index", in clock ticks.
	DIR* tasks = opendir("/proc/self/task");
	double seconds = 0;
	while (const dirent* task = tasks != nullptr ? readdir(tasks) : nullptr) {
		const std::string base = std::string("/proc/self/task/") + task->d_name;
		char name[64] = {};
		if (FILE* comm = fopen((base + "/comm").c_str(), "r")) {
			if (fgets(name, sizeof(name), comm) == nullptr)
				name[0] = '\0';
			fclose(comm);
		}
		if (strncmp(name, "storage index", 13) != 0)
			continue;
		if (FILE* stat = fopen((base + "/stat").c_str(), "r")) {
			char buffer[1024] = {};
			if (fgets(buffer, sizeof(buffer), stat) != nullptr) {
				const char* fields = strrchr(buffer, ')');
				unsigned long user = 0, system = 0;
				if (fields != nullptr
					&& sscanf(fields + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu",
						&user, &system) == 2)
					seconds = double(user + system) / double(sysconf(_SC_CLK_TCK));
			}
			fclose(stat);
		}
	}
	if (tasks != nullptr)
		closedir(tasks);
	return seconds;
}


// Twenty live queries over ratings and tags, as a user's saved queries.
std::vector<std::unique_ptr<BQuery>>
TwentyLiveQueries(UpdateWaiter* waiter)
{
	std::vector<std::unique_ptr<BQuery>> queries(20);
	for (int i = 0; i < 20; i++) {
		const std::string predicate = "Bench:rating==" + std::to_string(i % 7)
			+ " && Bench:tag==\"" + (i % 2 ? "red" : "blue") + "\"";
		FetchCount(predicate.c_str(), BMessenger(waiter), &queries[i]);
	}
	return queries;
}


// Files changed at a steady rate (state.range(0) a second, for three
// seconds, in steps of 10 ms): the index thread's share of a core, its CPU
// per change, and whether the host's queue overflowed.
void
BM_TwentyLiveQueriesUnderChange(benchmark::State& state)
{
	const std::string root = Tree();
	UpdateWaiter* waiter = new UpdateWaiter;
	waiter->Run();
	std::vector<std::unique_ptr<BQuery>> queries = TwentyLiveQueries(waiter);
	const uint64_t overflowsBefore = platform::IndexService::Default().Overflows();
	const int perStep = int(state.range(0) / 100);
	// Values differ from run to run: rewriting the same value is no change.
	const int salt = int(std::chrono::steady_clock::now().time_since_epoch().count() % 7);
	double cpu = 0;
	double wall = 0;
	for (auto _ : state) {
		const double cpuStart = IndexThreadSeconds();
		const auto start = std::chrono::steady_clock::now();
		for (int step = 0; step < 300; step++) {
			const auto due = start + std::chrono::milliseconds(10 * (step + 1));
			for (int i = 0; i < perStep; i++) {
				const int n = (step * perStep + i) * 31 % Files();
				const int32_t rating = (n + step + salt) % 7;
				setxattr(BenchFile(root, n).c_str(), "user.Bench:rating", &rating, 4, 0);
			}
			std::this_thread::sleep_until(due);
		}
		// Let the index drain what is queued before reading the clock.
		std::this_thread::sleep_for(std::chrono::milliseconds(200));
		wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
		cpu += IndexThreadSeconds() - cpuStart;
	}
	state.counters["index_cpu_share"] = cpu / wall;
	state.counters["cpu_us_per_change"] = cpu * 1e6 / double(300 * perStep * state.iterations());
	state.counters["overflows"] = double(platform::IndexService::Default().Overflows()
		- overflowsBefore);
	state.counters["updates"] = double(waiter->Count());
	queries.clear();
	if (waiter->Lock())
		waiter->Quit();
}
BENCHMARK(BM_TwentyLiveQueriesUnderChange)->Arg(1000)->Arg(20000)->Iterations(1)
	->Unit(benchmark::kMillisecond)->UseRealTime();


// Twenty live queries, and one that hears of a flag set once a burst is
// written: when it is told, every change before it has been applied.
class BurstWatchers {
public:
	explicit BurstWatchers(const std::string& root)
		:
		fQueries(TwentyLiveQueries(fWaiter)),
		fFlagged(BenchFile(root, 1))
	{
		FetchCount("Bench:flag==\"last\"", BMessenger(fLast), &fLastQuery);
	}
	~BurstWatchers()
	{
		fQueries.clear();
		fLastQuery.reset();
		for (UpdateWaiter* looper : {fWaiter, fLast}) {
			if (looper->Lock())
				looper->Quit();
		}
	}

	bool FlagAndWait(std::chrono::seconds patience)
	{
		const uint64_t told = fLast->Count();
		setxattr(fFlagged.c_str(), "user.Bench:flag", "last", 4, 0);
		return fLast->WaitFor(told + 1, patience);
	}
	void Unflag(std::chrono::seconds patience)
	{
		const uint64_t told = fLast->Count();
		removexattr(fFlagged.c_str(), "user.Bench:flag");
		fLast->WaitFor(told + 1, patience);
	}

private:
	static UpdateWaiter* Running()
	{
		UpdateWaiter* waiter = new UpdateWaiter;
		waiter->Run();
		return waiter;
	}

	UpdateWaiter* fWaiter = Running();
	UpdateWaiter* fLast = Running();
	std::vector<std::unique_ptr<BQuery>> fQueries;
	std::unique_ptr<BQuery> fLastQuery;
	std::string fFlagged;
};


// Ratings of `changes` files set from four threads at once, as fast as they
// go; shift makes them differ from the last round's (rewriting a value is
// no change).
void
RateFromFourWriters(const std::string& root, int changes, int shift)
{
	constexpr int kWriters = 4;
	std::vector<std::thread> writers;
	for (int writer = 0; writer < kWriters; writer++) {
		writers.emplace_back([&, writer] {
			for (int i = writer; i < changes; i += kWriters) {
				const int n = i * 7 % Files();
				const int32_t rating = (n + shift) % 7;
				setxattr(BenchFile(root, n).c_str(), "user.Bench:rating", &rating, 4, 0);
			}
		});
	}
	for (std::thread& writer : writers)
		writer.join();
}


// Rounds of `changes` ratings from four writers, each settled once a
// change made after it is told (within patience): the wall time, the CPU
// time by cpuSeconds and the rounds that settled; the state is told of a
// round that did not.
struct BurstRounds {
	double wall = 0;
	double cpu = 0;
	int settled = 0;
};

BurstRounds
RunBursts(benchmark::State& state, const std::string& root, int changes,
	std::chrono::seconds patience, double (*cpuSeconds)())
{
	BurstWatchers watchers(root);
	const int salt = int(std::chrono::steady_clock::now().time_since_epoch().count() % 7);
	BurstRounds rounds;
	for (auto _ : state) {
		const double cpuStart = cpuSeconds();
		const auto start = std::chrono::steady_clock::now();
		RateFromFourWriters(root, changes, rounds.settled + salt);
		const bool settled = watchers.FlagAndWait(patience);
		rounds.wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
			.count();
		rounds.cpu += cpuSeconds() - cpuStart;
		watchers.Unflag(patience);
		if (!settled) {
			state.SkipWithError("the change after the burst was never told");
			break;
		}
		rounds.settled++;
	}
	return rounds;
}


// As many changes as four writers can make, fewer than the host's queue
// holds: the index works through them as fast as it can, so its CPU per
// change says how many changes a second one core keeps up with.
void
BM_BurstOfChanges(benchmark::State& state)
{
	const std::string root = Tree();
	const uint64_t overflowsBefore = platform::IndexService::Default().Overflows();
	constexpr int kChanges = 12000;
	const BurstRounds rounds = RunBursts(state, root, kChanges, std::chrono::seconds(5),
		IndexThreadSeconds);
	const int settled = std::max(rounds.settled, 1);
	state.counters["cpu_us_per_change"] = rounds.cpu * 1e6 / double(kChanges * settled);
	state.counters["changes_per_cpu_second"] = double(kChanges * rounds.settled)
		/ std::max(rounds.cpu, 1e-9);
	state.counters["settled_ms"] = rounds.wall * 1e3 / settled;
	state.counters["overflows"] = double(platform::IndexService::Default().Overflows()
		- overflowsBefore);
}
BENCHMARK(BM_BurstOfChanges)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();


// A change told while the index sweeps every file's status, as it does
// after a folder is made (a link may have come and gone in it before it was
// watched): the sweep gives the lock way every few thousand files, so a
// change waits a step of it, not the whole sweep. Each round makes a folder
// and changes a file over and over until the sweep it asks for is done.
void
BM_ChangeToldDuringASweep(benchmark::State& state)
{
	const std::string root = Tree();
	BurstWatchers watchers(root);
	platform::IndexService& service = platform::IndexService::Default();
	std::chrono::steady_clock::duration longest{};
	int told = 0;
	for (auto _ : state) {
		const uint64_t sweeps = service.Sweeps();
		const std::string folder = root + "/sweep-" + std::to_string(told);
		if (mkdir(folder.c_str(), 0755) != 0) {
			state.SkipWithError("no folder made");
			break;
		}
		const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
		while (service.Sweeps() == sweeps && std::chrono::steady_clock::now() < giveUp) {
			auto start = std::chrono::steady_clock::now();
			if (!watchers.FlagAndWait(std::chrono::seconds(5))) {
				state.SkipWithError("a change was never told");
				break;
			}
			longest = std::max(longest, std::chrono::steady_clock::now() - start);
			start = std::chrono::steady_clock::now();
			watchers.Unflag(std::chrono::seconds(5));
			longest = std::max(longest, std::chrono::steady_clock::now() - start);
			told += 2;
		}
		(void)rmdir(folder.c_str());
		if (service.Sweeps() == sweeps) {
			state.SkipWithError("no sweep");
			break;
		}
	}
	state.counters["longest_ms"] = std::chrono::duration<double, std::milli>(longest).count();
	state.counters["changes_told"] = told;
}
BENCHMARK(BM_ChangeToldDuringASweep)->Iterations(1)->Unit(benchmark::kMillisecond)
	->UseRealTime();


// What a result view's first fetch costs per match: the refs and nodes of
// every file, then a node watch for each, from state.range(0) threads at
// once (as several views start together), the watches stopped after.
void
BM_FetchAndWatchEveryMatch(benchmark::State& state)
{
	Tree();
	const int threads = int(state.range(0));
	UpdateWaiter* waiter = new UpdateWaiter;
	waiter->Run();
	const BMessenger target(waiter);
	size_t matches = 0;
	for (auto _ : state) {
		std::vector<std::thread> workers;
		std::atomic<size_t> found{0};
		for (int i = 0; i < threads; i++) {
			workers.emplace_back([&] {
				BVolume volume(platform::kBootDevice);
				BQuery query;
				query.SetVolume(&volume);
				query.SetPredicate("Bench:rating >= 0");
				if (query.Fetch() != B_OK)
					return;
				entry_ref ref;
				node_ref node;
				size_t count = 0;
				while (query.GetNextRef(&ref, &node) == B_OK) {
					(void)watch_node(&node, B_WATCH_NAME | B_WATCH_STAT | B_WATCH_ATTR, target);
					count++;
				}
				found += count;
			});
		}
		for (std::thread& worker : workers)
			worker.join();
		matches = found;
		state.PauseTiming();
		(void)stop_watching(target);
		state.ResumeTiming();
	}
	state.counters["us_per_match"] = benchmark::Counter(double(matches) * double(state.iterations()),
		benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
	state.counters["matches"] = double(matches);
	if (waiter->Lock())
		waiter->Quit();
}
BENCHMARK(BM_FetchAndWatchEveryMatch)->Arg(1)->Arg(7)->Iterations(3)->Unit(benchmark::kMillisecond)
	->UseRealTime();


// A burst of state.range(0) changes from four writers, which may be more
// than the host's queue holds: then the index walks the volume again,
// reading attributes only where a node's status changed, and tells the
// live queries what differs. Settled once a change made after the burst
// is told: after an overflow that waits for the walk (events wait in the
// host's queue meanwhile, or the walk reads the change itself).
void
BM_LargeBurst(benchmark::State& state)
{
	const std::string root = Tree();
	const uint64_t overflowsBefore = platform::IndexService::Default().Overflows();
	const BurstRounds rounds = RunBursts(state, root, int(state.range(0)),
		std::chrono::seconds(60), ProcessCpuSeconds);
	state.counters["settled_ms"] = rounds.wall * 1e3 / std::max(rounds.settled, 1);
	state.counters["process_cpu_s"] = rounds.cpu / std::max(rounds.settled, 1);
	state.counters["overflows"] = double(platform::IndexService::Default().Overflows()
		- overflowsBefore);
}
BENCHMARK(BM_LargeBurst)->Arg(30000)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond)
	->UseRealTime();

}	// namespace

BENCHMARK_MAIN();
