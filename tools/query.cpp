// query: runs a predicate on query volumes and prints the matches as
// platform paths, one a line; with -l it stays and prints "+ path" and
// "- path" as entries start and stop matching, until interrupted.
#include <AppDefs.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <NodeMonitor.h>
#include <Path.h>
#include <Query.h>
#include <StoragePrivate.h>
#include <Volume.h>
#include <fs_info.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

void
Usage(FILE* out)
{
	fprintf(out,
		"usage: query [-v volume] [-a] [-l] predicate\n"
		"  -v PATH  search the volume that PATH lies on (default: the boot volume)\n"
		"  -a       search every query volume\n"
		"  -l       stay live: after the matches, print \"+ path\" and \"- path\"\n"
		"           as entries start and stop matching, until interrupted\n"
		"example: query 'name==\"*.txt\" && size>1000'\n");
}


std::string
PathOf(const entry_ref& ref)
{
	BPath path(&ref);
	return path.InitCheck() == B_OK ? path.Path() : std::string();
}


ino_t
NodeOf(const std::string& platformPath)
{
	struct stat st;
	return lstat(platform::HostPath(platformPath).c_str(), &st) == 0 ? st.st_ino : 0;
}


// Prints the updates of the live queries. It follows every match by node
// monitoring (a match that is renamed or moved sends no query update), so
// that a removal, which names only the node, prints the path it had last.
class Printer : public BLooper {
public:
	Printer() : BLooper("query printer") {}

	void Remember(dev_t device, ino_t node, std::string path)
	{
		std::lock_guard lock(fLock);
		fPaths[{device, node}] = std::move(path);
		const node_ref ref(device, node);
		(void)watch_node(&ref, B_WATCH_NAME, BMessenger(this));	// paths may go stale without
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == B_NODE_MONITOR) {
			Moved(message);
			return;
		}
		if (message->what != B_QUERY_UPDATE) {
			BLooper::MessageReceived(message);
			return;
		}
		int32 opcode, device;
		int64 directory, node;
		if (message->FindInt32("opcode", &opcode) != B_OK
			|| message->FindInt32("device", &device) != B_OK
			|| message->FindInt64("node", &node) != B_OK)
			return;
		std::lock_guard lock(fLock);
		const std::pair<dev_t, ino_t> key{dev_t(device), ino_t(node)};
		if (opcode == B_ENTRY_CREATED) {
			const char* name;
			if (message->FindInt64("directory", &directory) != B_OK
				|| message->FindString("name", &name) != B_OK)
				return;
			const std::string path = PathOf(entry_ref(dev_t(device), ino_t(directory), name));
			fPaths[key] = path;
			const node_ref ref(key.first, key.second);
			(void)watch_node(&ref, B_WATCH_NAME, BMessenger(this));	// as in Remember
			printf("+ %s\n", path.c_str());
		} else if (opcode == B_ENTRY_REMOVED) {
			auto found = fPaths.find(key);
			printf("- %s\n", found != fPaths.end() ? found->second.c_str() : "(unknown)");
			if (found != fPaths.end())
				fPaths.erase(found);
			const node_ref ref(key.first, key.second);
			(void)watch_node(&ref, B_STOP_WATCHING, BMessenger(this));	// gone: may fail
		}
		fflush(stdout);
	}

	void Moved(BMessage* message)
	{
		int32 opcode, device;
		int64 directory, node;
		const char* name;
		if (message->FindInt32("opcode", &opcode) != B_OK || opcode != B_ENTRY_MOVED
			|| message->FindInt32("device", &device) != B_OK
			|| message->FindInt64("node", &node) != B_OK
			|| message->FindInt64("to directory", &directory) != B_OK
			|| message->FindString("name", &name) != B_OK)
			return;
		std::lock_guard lock(fLock);
		auto found = fPaths.find({dev_t(device), ino_t(node)});
		if (found != fPaths.end())
			found->second = PathOf(entry_ref(dev_t(device), ino_t(directory), name));
	}

private:
	std::mutex fLock;
	std::map<std::pair<dev_t, ino_t>, std::string> fPaths;
};


// Shows where a predicate stops making sense.
void
ReportBadPredicate(const char* predicate, const char* error)
{
	fprintf(stderr, "query: bad predicate: %s\n", error);
	unsigned long position = 0;
	if (sscanf(error, "position %lu", &position) == 1 && strlen(predicate) < 200
		&& strchr(predicate, '\n') == nullptr) {
		fprintf(stderr, "  %s\n  %*s^\n", predicate, int(position > 0 ? position - 1 : 0), "");
	}
}

}	// namespace


int
main(int argc, char** argv)
{
	const char* volumePath = nullptr;
	bool everyVolume = false;
	bool live = false;
	const char* predicate = nullptr;
	for (int i = 1; i < argc; i++) {
		const std::string argument = argv[i];
		if (argument == "-v" && i + 1 < argc)
			volumePath = argv[++i];
		else if (argument == "-a")
			everyVolume = true;
		else if (argument == "-l")
			live = true;
		else if (argument == "-h" || argument == "--help") {
			Usage(stdout);
			return 0;
		} else if (argument == "--" && i + 2 == argc)
			predicate = argv[++i];
		else if (!argument.empty() && argument[0] == '-' && argument != "-") {
			fprintf(stderr, "query: unknown option \"%s\"\n", argv[i]);
			Usage(stderr);
			return 2;
		} else if (predicate == nullptr)
			predicate = argv[i];
		else {
			fprintf(stderr, "query: more than one predicate (quote it as one argument)\n");
			Usage(stderr);
			return 2;
		}
	}
	if (predicate == nullptr || (volumePath != nullptr && everyVolume)) {
		Usage(stderr);
		return 2;
	}

	std::vector<dev_t> devices;
	if (everyVolume) {
		for (const platform::VolumeInfo& info : platform::QueryVolumes())
			devices.push_back(info.device);
	} else if (volumePath != nullptr) {
		const dev_t device = dev_for_path(volumePath);
		if (int64(device) < 0) {
			fprintf(stderr, "query: %s: %s\n", volumePath, strerror(int(device)));
			return 1;
		}
		BVolume volume(device);
		if (!volume.KnowsQuery()) {
			fprintf(stderr, "query: %s: the volume it lies on does not know queries\n",
				volumePath);
			return 1;
		}
		devices.push_back(device);
	} else
		devices.push_back(platform::kBootDevice);

	// Signals are taken by sigwait below, never by a handler mid-print.
	sigset_t signals;
	sigemptyset(&signals);
	sigaddset(&signals, SIGINT);
	sigaddset(&signals, SIGTERM);
	sigaddset(&signals, SIGHUP);
	if (live)
		pthread_sigmask(SIG_BLOCK, &signals, nullptr);

	Printer* printer = nullptr;
	if (live) {
		printer = new Printer;
		printer->Run();
	}
	std::vector<std::unique_ptr<BQuery>> queries;
	int status = 0;
	for (const dev_t device : devices) {
		BVolume volume(device);
		auto query = std::make_unique<BQuery>();
		query->SetVolume(&volume);
		if (query->SetPredicate(predicate) != B_OK) {
			ReportBadPredicate(predicate, query->PredicateError());
			status = 1;
			break;
		}
		if (printer != nullptr)
			query->SetTarget(BMessenger(printer));
		const status_t result = query->Fetch();
		if (result == B_NO_INIT)
			continue;	// an empty predicate matches nothing
		if (result != B_OK) {
			fprintf(stderr, "query: cannot run the query: %s\n", strerror(result));
			status = 1;
			break;
		}
		entry_ref ref;
		while (query->GetNextRef(&ref) == B_OK) {
			const std::string path = PathOf(ref);
			if (path.empty())
				continue;	// gone since the fetch
			if (printer != nullptr)
				printer->Remember(device, NodeOf(path), path);
			printf("%s\n", path.c_str());
		}
		queries.push_back(std::move(query));
	}
	fflush(stdout);

	if (live && status == 0) {
		int received;
		sigwait(&signals, &received);
	}
	queries.clear();
	if (printer != nullptr) {
		stop_watching(BMessenger(printer));
		if (printer->Lock())
			printer->Quit();
	}
	return status;
}
