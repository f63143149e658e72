// A thousand saved live queries over a home of many files (1,000,000 unless
// HOLLISK_BENCH_FILES says otherwise), as a browser starting up asks them:
// a fresh process fetches every query at once while the boot volume's index
// is built, then reads each to its end. Prints when every count is known,
// counted from the process's start, against a process that only walks, and
// how long a live update waited meanwhile (a change to a file of a live
// query fetched first, made every few milliseconds).
//
// The home: files in folders of 50 without attributes of their own, but one
// in 25 a track (artist, year, rating) and one in 100 a mail (sender,
// status). The queries: 500 on an artist, 250 on a sender's new mail, 200
// on years and ratings, 50 on the name alone, which read every entry.
//
//   build/bench/saved_queries_bench [ROUNDS]
// (each round runs this program twice more, with "walk START" and
// "queries START", START the parent's clock when it started the child).
#include "index/IndexService.h"

#include "UpdateWaiter.h"

#include <Query.h>
#include <StorageTesting.h>
#include <Volume.h>
#include <VolumeTable.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFilesPerFolder = 50;
constexpr int kQueries = 1000;


double
Since(Clock::time_point start)
{
	return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}


int
Files()
{
	const char* files = getenv("HOLLISK_BENCH_FILES");
	const long asked = files != nullptr ? strtol(files, nullptr, 10) : 0;
	return asked >= kFilesPerFolder ? int(asked / kFilesPerFolder * kFilesPerFolder) : 1000000;
}


void
SetString(const std::string& path, const char* name, const std::string& value)
{
	(void)setxattr(path.c_str(), (std::string("user.") + name).c_str(), value.c_str(),
		value.size() + 1, 0);
}


// An int32 with its type beside it, its code stored first character first.
void
SetInt32(const std::string& path, const char* name, int32_t value)
{
	(void)setxattr(path.c_str(), (std::string("user.") + name).c_str(), &value, sizeof(value), 0);
	(void)setxattr(path.c_str(), (std::string("user.beos.type.") + name).c_str(), "LONG", 4, 0);
}


// The home, made once and kept (a marker says it is whole).
std::string
Home(int files)
{
	const char* base = getenv("HOLLISK_BENCH_DIR");
	const std::string root = std::string(base != nullptr ? base : "/tmp")
		+ "/hollisk-bench-home-" + std::to_string(files);
	const std::string marker = root + "/.complete";
	if (access(marker.c_str(), F_OK) == 0)
		return root;
	printf("making %d files in %s...\n", files, root.c_str());
	fflush(stdout);
	std::filesystem::remove_all(root);
	for (int n = 0; n < files; n++) {
		const int folder = n / kFilesPerFolder;
		const std::string dir = root + "/f" + std::to_string(folder / 50) + "/g"
			+ std::to_string(folder);
		if (n % kFilesPerFolder == 0)
			std::filesystem::create_directories(dir);
		const std::string path = dir + "/file" + std::to_string(n) + ".txt";
		::close(::open(path.c_str(), O_CREAT | O_WRONLY, 0644));
		if (n % 25 == 0) {
			SetString(path, "Audio:Artist", "Artist " + std::to_string(n / 25 % 500));
			SetInt32(path, "Audio:Year", 1950 + n / 25 * 31 % 71);
			SetInt32(path, "Audio:Rating", n / 25 % 11);
		}
		if (n % 100 == 1) {
			SetString(path, "Mail:From", "Person " + std::to_string(n / 100 % 1000));
			SetString(path, "Mail:Status", n / 100 % 3 == 0 ? "New" : "Read");
		}
	}
	::close(::open(marker.c_str(), O_CREAT | O_WRONLY, 0644));
	return root;
}


std::string
SavedQuery(int i)
{
	if (i < 500)
		return "Audio:Artist == \"Artist " + std::to_string(i) + "\"";
	if (i < 750) {
		return "Mail:From == \"Person " + std::to_string(i - 500)
			+ "\" && Mail:Status == \"New\"";
	}
	if (i < 950) {
		const int k = i - 750;
		const int year = 1950 + k % 70;
		return "Audio:Year >= " + std::to_string(year) + " && Audio:Year < "
			+ std::to_string(year + 3) + " && Audio:Rating >= " + std::to_string(k % 11);
	}
	return "name == \"file*" + std::to_string(i - 950) + "7.txt\"";
}




std::unique_ptr<BQuery>
StartQuery(const std::string& predicate, BLooper* target)
{
	BVolume volume(platform::kBootDevice);
	auto query = std::make_unique<BQuery>();
	query->SetVolume(&volume);
	query->SetPredicate(predicate.c_str());
	query->SetTarget(BMessenger(target));
	if (query->Fetch() != B_OK)
		return nullptr;
	return query;
}


size_t
ReadToEnd(BQuery& query)
{
	size_t count = 0;
	entry_ref ref;
	while (query.GetNextRef(&ref) == B_OK)
		count++;
	return count;
}


// The prober: a live query of its own, fetched first, and a file whose
// attribute it sets and removes until told to stop, each time waiting for
// the update.
void
Probe(const std::string& file, UpdateWaiter* listener, std::atomic<bool>& stop,
	std::vector<double>& samples)
{
	std::unique_ptr<BQuery> query = StartQuery("Probe:flag == \"on\"", listener);
	if (query == nullptr)
		return;
	ReadToEnd(*query);
	uint64_t expected = listener->Count();
	bool on = true;
	while (!stop.load()) {
		const Clock::time_point start = Clock::now();
		if (on)
			(void)setxattr(file.c_str(), "user.Probe:flag", "on", 2, 0);
		else
			(void)removexattr(file.c_str(), "user.Probe:flag");
		on = !on;
		if (!listener->WaitFor(++expected, std::chrono::seconds(20)))
			break;
		samples.push_back(Since(start));
		std::this_thread::sleep_for(std::chrono::milliseconds(2));
	}
	(void)removexattr(file.c_str(), "user.Probe:flag");
}


// A process that only builds the index, as for one query.
void
WalkAlone(Clock::time_point started, UpdateWaiter* listener)
{
	std::unique_ptr<BQuery> alone = StartQuery("Audio:Artist == \"nobody\"", listener);
	if (alone != nullptr)
		ReadToEnd(*alone);
	printf("  walk alone: index built %.0f ms after the start\n", Since(started));
}


// The browser's start-up: every query at once, the prober beside them.
void
EveryQuery(Clock::time_point started, const std::string& home, UpdateWaiter* listener)
{
	std::vector<std::unique_ptr<BQuery>> queries;
	int refused = 0;
	for (int i = 0; i < kQueries; i++) {
		queries.push_back(StartQuery(SavedQuery(i), listener));
		refused += queries.back() == nullptr;
	}
	// The prober's updates are counted apart from any other.
	UpdateWaiter* probed = new UpdateWaiter;
	probed->Run();
	std::atomic<bool> stop{false};
	std::vector<double> samples;
	std::thread prober(Probe, home + "/f0/g0/file3.txt", probed, std::ref(stop),
		std::ref(samples));
	size_t matches = 0;
	for (const std::unique_ptr<BQuery>& query : queries) {
		if (query != nullptr)
			matches += ReadToEnd(*query);
	}
	const double counted = Since(started);
	stop = true;
	prober.join();
	if (probed->Lock())
		probed->Quit();
	std::sort(samples.begin(), samples.end());
	printf("  %d queries: every count %.0f ms after the start, %zu matches, %d refused; "
		"a live update waited %.1f ms (median) to %.1f ms (longest) over %zu changes; "
		"%llu overflows\n",
		kQueries, counted, matches, refused, samples.empty() ? 0 : samples[samples.size() / 2],
		samples.empty() ? 0 : samples.back(), samples.size(),
		(unsigned long long)platform::IndexService::Default().Overflows());
}


// Runs this program again as a child and waits for it.
bool
RunChild(const char* mode)
{
	char self[4096];
	const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
	if (length <= 0)
		return false;
	self[length] = '\0';
	const std::string start = std::to_string(Clock::now().time_since_epoch().count());
	fflush(stdout);
	const pid_t child = fork();
	if (child == 0) {
		execl(self, self, mode, start.c_str(), nullptr);
		_exit(127);
	}
	int status = 0;
	return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)
		&& WEXITSTATUS(status) == 0;
}

}	// namespace


int
main(int argc, char** argv)
{
	const int files = Files();
	const std::string home = Home(files);
	if (argc > 2) {
		const Clock::time_point started{Clock::duration(strtoll(argv[2], nullptr, 10))};
		setenv("HOLLISK_BOOT", home.c_str(), 1);
		unsetenv("HOLLISK_VOLUMES");
		char runtime[] = "/tmp/hollisk-bench-runtime-XXXXXX";
		const bool madeRuntime = mkdtemp(runtime) != nullptr;
		if (madeRuntime)
			setenv("XDG_RUNTIME_DIR", runtime, 1);
		platform::ResetStorageForTesting();
		UpdateWaiter* listener = new UpdateWaiter;
		listener->Run();
		if (strcmp(argv[1], "walk") == 0)
			WalkAlone(started, listener);
		else
			EveryQuery(started, home, listener);
		if (listener->Lock())
			listener->Quit();
		if (madeRuntime)
			std::filesystem::remove_all(runtime);
		return 0;
	}

	const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
	printf("%d saved live queries over %d files, each round in fresh processes\n", kQueries,
		files);
	for (int r = 0; r < rounds; r++) {
		printf("round %d:\n", r + 1);
		if (!RunChild("walk") || !RunChild("queries")) {
			fprintf(stderr, "a round's process failed\n");
			return 1;
		}
	}
	return 0;
}
