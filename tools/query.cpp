// query: runs a predicate on query volumes and prints the matches as
// platform paths, one a line; with -l it stays and prints "+ path" and
// "- path" lines that keep a reader's copy of the matches exact, until
// interrupted.
#include "query/LivePrinter.h"
#include "query/PrintedPath.h"

#include <NodeMonitor.h>
#include <Query.h>
#include <RefusedVolumes.h>
#include <Volume.h>
#include <VolumeRoster.h>
#include <fs_info.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using querytool::EscapedPath;
using querytool::LivePrinter;

void
Usage(FILE* out)
{
	fprintf(out,
		"usage: query [-v volume] [-a] [-l] predicate\n"
		"  -v PATH  search the volume that PATH lies on (default: the boot volume)\n"
		"  -a       search every query volume\n"
		"  -l       stay live: after the matches, print a line for each change\n"
		"           until interrupted:\n"
		"             \"+ path\"  an entry started matching\n"
		"             \"- path\"  an entry stopped matching; always the path\n"
		"                       printed for it before\n"
		"           A rename or move of a match prints \"- old path\" then\n"
		"           \"+ new path\", for the entry itself and for every match\n"
		"           inside a folder that moved. Each hard link is an entry of\n"
		"           its own. Applying the lines in order to the first list\n"
		"           always gives the current matches.\n"
		"Paths: a newline in a name is printed as \\n and a backslash as \\\\;\n"
		"every other byte is printed as it is, so each path is one line.\n"
		"example: query 'name==\"*.txt\" && size>1000'\n");
}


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

	// A volume asked for but refused would be searched by no one, silently.
	if (platform::CountRefusedVolumes() > 0)
		return 1;

	std::vector<dev_t> devices;
	if (everyVolume) {
		BVolumeRoster roster;
		BVolume volume;
		while (roster.GetNextVolume(&volume) == B_OK) {
			if (volume.KnowsQuery())
				devices.push_back(volume.Device());
		}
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
	} else {
		BVolume boot;
		BVolumeRoster().GetBootVolume(&boot);
		devices.push_back(boot.Device());
	}

	// Signals are taken by sigwait below, never by a handler mid-print.
	sigset_t signals;
	sigemptyset(&signals);
	sigaddset(&signals, SIGINT);
	sigaddset(&signals, SIGTERM);
	sigaddset(&signals, SIGHUP);
	if (live)
		pthread_sigmask(SIG_BLOCK, &signals, nullptr);

	LivePrinter* printer = nullptr;
	if (live) {
		printer = new LivePrinter;
		printer->Run();
		// Held until the first list is out: updates wait in the queue, so
		// none is printed before the entries it is about.
		printer->Lock();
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
		node_ref node;
		querytool::ListingPaths paths;
		while (query->GetNextRef(&ref, &node) == B_OK) {
			if (printer != nullptr) {
				printer->Entries().Announce(node, ref, "");
				continue;
			}
			const std::string path = paths.PathOf(ref);
			if (!path.empty())	// else its folder went since the fetch
				printf("%s\n", EscapedPath(path).c_str());
		}
		queries.push_back(std::move(query));
	}
	fflush(stdout);
	if (printer != nullptr)
		printer->Unlock();

	if (live && status == 0) {
		// Entries whose folder moved on before the index caught up are named
		// again on each tick until it has.
		const struct timespec tick = {0, 100 * 1000 * 1000};
		while (sigtimedwait(&signals, nullptr, &tick) < 0)
			printer->SettleSoon();
	}
	queries.clear();
	if (printer != nullptr) {
		stop_watching(BMessenger(printer));
		if (printer->Lock())
			printer->Quit();
	}
	return status;
}
