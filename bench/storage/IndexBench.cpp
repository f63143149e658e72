// The volume index and its queries: first and second fetch over 100,000
// files against getfattr over the same tree, live latency from setxattr to
// B_QUERY_UPDATE, memory per file, and the cost of following a steady
// stream of changes with 20 live queries.
#include "index/IndexService.h"

#include <AppDefs.h>
#include <Looper.h>
#include <Message.h>
#include <Query.h>
#include <StoragePrivate.h>
#include <Volume.h>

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
#include <spawn.h>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int kFolders = 2000;
constexpr int kFilesPerFolder = 50;

// The tree, made once per process: 100,000 files in 2,000 folders with two
// or three attributes each; one in ten has Bench:tag "red".
const std::string&
Tree()
{
	static const std::string root = [] {
		const char* base = getenv("HOLLISK_BENCH_DIR");
		std::string path = std::string(base != nullptr ? base : "/tmp") + "/hollisk-bench-tree";
		const std::string marker = path + "/.complete";
		if (access(marker.c_str(), F_OK) != 0) {
			std::filesystem::remove_all(path);
			std::filesystem::create_directories(path);
			for (int folder = 0; folder < kFolders; folder++) {
				const std::string dir = path + "/f" + std::to_string(folder / 50) + "/g"
					+ std::to_string(folder);
				std::filesystem::create_directories(dir);
				for (int file = 0; file < kFilesPerFolder; file++) {
					const int n = folder * kFilesPerFolder + file;
					const std::string name = dir + "/file" + std::to_string(n) + ".txt";
					::close(::open(name.c_str(), O_CREAT | O_WRONLY, 0644));
					const char* tag = n % 10 == 0 ? "red" : "blue";
					setxattr(name.c_str(), "user.Bench:tag", tag, strlen(tag), 0);
					const int32_t rating = n % 7;
					setxattr(name.c_str(), "user.Bench:rating", &rating, 4, 0);
					const uint8_t code[4] = {'L', 'O', 'N', 'G'};
					setxattr(name.c_str(), "user.beos.type.Bench:rating", code, 4, 0);
					if (n % 2 == 0)
						setxattr(name.c_str(), "user.Bench:note", "some words", 10, 0);
				}
			}
			::close(::open(marker.c_str(), O_CREAT | O_WRONLY, 0644));
		}
		setenv("HOLLISK_BOOT", path.c_str(), 1);
		unsetenv("HOLLISK_VOLUMES");
		platform::ResetStorageForTesting();
		return path;
	}();
	return root;
}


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
	for (auto _ : state) {
		state.PauseTiming();
		platform::IndexService::Default().ForgetIndexesForTesting();
		state.ResumeTiming();
		matches = FetchCount("Bench:tag==\"red\"");
	}
	state.counters["matches"] = double(matches);
}
BENCHMARK(BM_InitialFetch)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();


// The same question asked of the host directly, as a user would.
void
BM_GetfattrTree(benchmark::State& state)
{
	const std::string root = Tree();
	for (auto _ : state) {
		posix_spawn_file_actions_t actions;
		posix_spawn_file_actions_init(&actions);
		posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
		posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
		const char* argv[] = {"getfattr", "-R", "-n", "user.Bench:tag", root.c_str(), nullptr};
		pid_t child;
		if (posix_spawnp(&child, "getfattr", &actions, nullptr, const_cast<char**>(argv),
				environ) != 0) {
			state.SkipWithError("getfattr not found (package attr)");
			break;
		}
		int status;
		waitpid(child, &status, 0);
		posix_spawn_file_actions_destroy(&actions);
	}
}
BENCHMARK(BM_GetfattrTree)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();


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


// Receives updates and wakes the measuring thread.
class Waiter : public BLooper {
public:
	Waiter() : BLooper("bench waiter") {}
	void MessageReceived(BMessage* message) override
	{
		if (message->what != B_QUERY_UPDATE)
			return;
		std::lock_guard lock(fLock);
		fCount++;
		fChanged.notify_all();
	}
	bool WaitFor(uint64_t count)
	{
		std::unique_lock lock(fLock);
		return fChanged.wait_for(lock, std::chrono::seconds(5),
			[&] { return fCount >= count; });
	}
	uint64_t Count()
	{
		std::lock_guard lock(fLock);
		return fCount;
	}

private:
	std::mutex fLock;
	std::condition_variable fChanged;
	uint64_t fCount = 0;
};


void
BM_LiveLatency(benchmark::State& state)
{
	const std::string root = Tree();
	Waiter* waiter = new Waiter;
	waiter->Run();
	std::unique_ptr<BQuery> query;
	FetchCount("Bench:flag==\"on\"", BMessenger(waiter), &query);
	const std::string file = root + "/f0/g0/file1.txt";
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


void
BM_TwentyLiveQueriesUnderChange(benchmark::State& state)
{
	const std::string root = Tree();
	Waiter* waiter = new Waiter;
	waiter->Run();
	std::vector<std::unique_ptr<BQuery>> queries(20);
	for (int i = 0; i < 20; i++) {
		const std::string predicate = "Bench:rating==" + std::to_string(i % 7)
			+ " && Bench:tag==\"" + (i % 2 ? "red" : "blue") + "\"";
		FetchCount(predicate.c_str(), BMessenger(waiter), &queries[i]);
	}
	const uint64_t overflowsBefore = platform::IndexService::Default().Overflows();
	// Values differ from run to run: rewriting the same value is no change.
	const int salt = int(std::chrono::steady_clock::now().time_since_epoch().count() % 7);
	double cpu = 0;
	double wall = 0;
	for (auto _ : state) {
		const double cpuStart = IndexThreadSeconds();
		const auto start = std::chrono::steady_clock::now();
		// 1,000 files a second for three seconds, in steps of 10 ms.
		for (int step = 0; step < 300; step++) {
			const auto due = start + std::chrono::milliseconds(10 * (step + 1));
			for (int i = 0; i < 10; i++) {
				const int n = (step * 10 + i) * 31 % (kFolders * kFilesPerFolder);
				const std::string file = root + "/f" + std::to_string(n / kFilesPerFolder / 50)
					+ "/g" + std::to_string(n / kFilesPerFolder) + "/file" + std::to_string(n)
					+ ".txt";
				const int32_t rating = (n + step + salt) % 7;
				setxattr(file.c_str(), "user.Bench:rating", &rating, 4, 0);
			}
			std::this_thread::sleep_until(due);
		}
		// Let the index drain what is queued before reading the clock.
		std::this_thread::sleep_for(std::chrono::milliseconds(200));
		wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
		cpu += IndexThreadSeconds() - cpuStart;
	}
	state.counters["index_cpu_share"] = cpu / wall;
	state.counters["overflows"] = double(platform::IndexService::Default().Overflows()
		- overflowsBefore);
	state.counters["updates"] = double(waiter->Count());
	queries.clear();
	if (waiter->Lock())
		waiter->Quit();
}
BENCHMARK(BM_TwentyLiveQueriesUnderChange)->Iterations(1)->Unit(benchmark::kMillisecond)
	->UseRealTime();

}	// namespace

BENCHMARK_MAIN();
