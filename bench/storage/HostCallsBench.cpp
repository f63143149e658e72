// The host calls that reading an entry cannot do without, made alone: no
// index, no query, no message. What they cost is the floor under the walk's
// CPU per entry and under the CPU of each live change, set here beside
// getfattr over the same tree.
//
// An entry is read as the index reads it: a status (statx), the listing of
// its attributes and one read for each listed "user." name, type companions
// included, relative to its folder's descriptor. The walk also lists each
// folder and watches it.
#include "BenchTree.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

using namespace storagebench;

#if defined(SYS_getxattrat) && defined(SYS_listxattrat)
constexpr long kGetXattrAt = SYS_getxattrat;
constexpr long kListXattrAt = SYS_listxattrat;
#else
constexpr long kGetXattrAt = 464;
constexpr long kListXattrAt = 465;
#endif

struct XattrArgs {
	alignas(8) uint64_t value;
	uint32_t size;
	uint32_t flags;
};


// The host calls of one entry; how many it made is added to calls.
void
ReadEntry(int folder, const char* leaf, long* calls)
{
	struct statx info;
	(void)statx(folder, leaf, AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT,
		STATX_BASIC_STATS | STATX_BTIME, &info);
	char names[1024];
	thread_local char value[4096];
	const long length = syscall(kListXattrAt, folder, leaf, AT_SYMLINK_NOFOLLOW, names,
		sizeof(names));
	*calls += 2;
	for (long offset = 0; offset < length;) {
		const char* name = names + offset;
		offset += long(strlen(name)) + 1;
		if (strncmp(name, "user.", 5) != 0)
			continue;
		XattrArgs args{uint64_t(uintptr_t(value)), sizeof(value), 0};
		(void)syscall(kGetXattrAt, folder, leaf, AT_SYMLINK_NOFOLLOW, name, &args,
			sizeof(args));
		*calls += 1;
	}
}


// The folders waiting to be read, each open, shared by the threads of one
// walk; a thread that finds none waits until no thread is still reading
// (a folder read can add more).
class FolderStack {
public:
	void Push(int fd)
	{
		std::lock_guard<std::mutex> guard(fLock);
		fFolders.push_back(fd);
		fChanged.notify_one();
	}
	// -1 once every folder is read.
	int Take()
	{
		std::unique_lock<std::mutex> guard(fLock);
		fChanged.wait(guard, [this] { return !fFolders.empty() || fReading == 0; });
		if (fFolders.empty()) {
			fChanged.notify_all();
			return -1;
		}
		fReading++;
		const int fd = fFolders.back();
		fFolders.pop_back();
		return fd;
	}
	void Done()
	{
		std::lock_guard<std::mutex> guard(fLock);
		fReading--;
		fChanged.notify_all();
	}

private:
	std::mutex fLock;
	std::condition_variable fChanged;
	std::vector<int> fFolders;
	int fReading = 0;
};


struct WalkCounts {
	long entries = 0;
	long calls = 0;
};


// Watches a folder, lists it and reads each entry; each folder in it is
// opened and left to whichever thread takes it.
void
ReadFolder(int fd, int events, FolderStack& waiting, WalkCounts& counts)
{
	char procName[64];
	snprintf(procName, sizeof(procName), "/proc/self/fd/%d", fd);
	(void)inotify_add_watch(events, procName, IN_CREATE | IN_DELETE | IN_MOVED_FROM
		| IN_MOVED_TO | IN_ATTRIB | IN_MODIFY | IN_CLOSE_WRITE | IN_ONLYDIR);
	counts.calls++;
	alignas(8) char buffer[32768];
	for (;;) {
		const long length = syscall(SYS_getdents64, fd, buffer, sizeof(buffer));
		counts.calls++;
		if (length <= 0)
			break;
		for (long offset = 0; offset < length;) {
			const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + offset);
			offset += entry->d_reclen;
			const char* name = entry->d_name;
			if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
				continue;
			ReadEntry(fd, name, &counts.calls);
			counts.entries++;
			if (entry->d_type != DT_DIR)
				continue;
			const int child = openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
			counts.calls++;
			if (child >= 0)
				waiting.Push(child);
		}
	}
	close(fd);
	counts.calls++;
}


// The whole tree read by those calls alone on state.range(0) threads (as
// many as the walk takes on that many processors), against getfattr -R -n
// run over it in the same iteration: whatever the index does around the
// calls, its walk's CPU per entry comes no lower than this.
void
BM_HostCallsOfTheWalk(benchmark::State& state)
{
	const std::string root = Tree();
	const char* argv[] = {"getfattr", "-R", "-n", "user.Bench:tag", root.c_str(), nullptr};
	const int threads = int(state.range(0));
	double cpu = 0, getfattr = 0;
	WalkCounts total;
	for (auto _ : state) {
		const int events = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
		FolderStack waiting;
		waiting.Push(open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
		std::vector<WalkCounts> counts(static_cast<size_t>(threads));
		const double start = ProcessCpuSeconds();
		std::vector<std::thread> walkers;
		for (WalkCounts& mine : counts) {
			walkers.emplace_back([&] {
				for (int fd; (fd = waiting.Take()) >= 0; waiting.Done())
					ReadFolder(fd, events, waiting, mine);
			});
		}
		for (std::thread& walker : walkers)
			walker.join();
		cpu += ProcessCpuSeconds() - start;
		close(events);
		for (const WalkCounts& mine : counts) {
			total.entries += mine.entries;
			total.calls += mine.calls;
		}
		double wall, seconds;
		if (!RunProgram(argv, 1, &wall, &seconds)) {
			state.SkipWithError("getfattr could not be run");
			return;
		}
		getfattr += seconds;
	}
	const double perEntry = cpu * 1e6 / double(total.entries);
	const double getfattrPerEntry = getfattr * 1e6 / Entries() / double(state.iterations());
	state.counters["cpu_us_per_entry"] = perEntry;
	state.counters["calls_per_entry"] = double(total.calls) / double(total.entries);
	state.counters["getfattr_cpu_us_per_entry"] = getfattrPerEntry;
	state.counters["over_getfattr"] = perEntry / getfattrPerEntry;
}
BENCHMARK(BM_HostCallsOfTheWalk)->Arg(1)->Arg(2)->Arg(8)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();


// The reads of 12,000 changed files, chosen as the burst of changes chooses
// them, each folder opened once as the index keeps a batch's folders open:
// the floor under the CPU of a live change, before any event is read or
// any query told.
void
BM_HostCallsOfAChange(benchmark::State& state)
{
	const std::string root = Tree();
	constexpr int kChanges = 12000;
	// Named before the clock starts: the index has each name from its event.
	std::vector<std::pair<std::string, std::string>> changed;
	for (int i = 0; i < kChanges; i++) {
		const std::string path = BenchFile(root, i * 7 % Files());
		const size_t slash = path.rfind('/');
		changed.emplace_back(path.substr(0, slash), path.substr(slash + 1));
	}
	double cpu = 0;
	long calls = 0;
	for (auto _ : state) {
		std::unordered_map<std::string, int> folders;
		const double start = ThreadCpuSeconds();
		for (const auto& [folder, leaf] : changed) {
			auto [known, added] = folders.emplace(folder, -1);
			if (added) {
				known->second = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
				calls++;
			}
			ReadEntry(known->second, leaf.c_str(), &calls);
		}
		cpu += ThreadCpuSeconds() - start;
		for (const auto& [folder, fd] : folders)
			close(fd);
	}
	const double changes = double(kChanges) * double(state.iterations());
	state.counters["cpu_us_per_change"] = cpu * 1e6 / changes;
	state.counters["calls_per_change"] = double(calls) / changes;
}
BENCHMARK(BM_HostCallsOfAChange)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}	// namespace
