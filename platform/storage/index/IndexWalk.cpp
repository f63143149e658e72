#include "IndexWalk.h"

#include "EntryReader.h"

#include <cstring>
#include <thread>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

namespace platform {

IndexWalk::IndexWalk(VolumeIndex& index, const std::atomic<bool>* cancel)
	:
	fIndex(index),
	fCancel(cancel)
{
}


void
IndexWalk::Run()
{
	fQueue.push_back(Folder{EntryTable::kRoot, fIndex.HostRoot()});
	const unsigned threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
	std::vector<std::thread> workers;
	for (unsigned i = 1; i < threads; i++)
		workers.emplace_back([this] { Work(); });
	Work();
	for (std::thread& worker : workers)
		worker.join();
}


void
IndexWalk::Work()
{
	struct Child {
		std::string leaf;
		EntryRecord record;
	};
	std::vector<Child> children;

	std::unique_lock lock(fLock);
	while (true) {
		fChanged.wait(lock, [this] { return !fQueue.empty() || fBusy == 0; });
		if (fQueue.empty())
			break;
		if (fCancel != nullptr && fCancel->load()) {
			fQueue.clear();
			fChanged.notify_all();
			continue;
		}
		Folder folder = std::move(fQueue.front());
		fQueue.pop_front();
		fBusy++;
		lock.unlock();

		// Watch before listing: whatever changes after the listing has an
		// event waiting for the service thread, which re-reads it.
		const int watch = fIndex.Watcher().AddWatch(folder.path, fIndex.Device());
		children.clear();
		if (DIR* directory = opendir(folder.path.c_str())) {
			while (const dirent* entry = readdir(directory)) {
				if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
					continue;
				Child child;
				child.leaf = entry->d_name;
				if (EntryReader::Read(folder.path + "/" + child.leaf, true, &child.record) != B_OK
					|| child.record.hostDevice != fIndex.HostDevice())
					continue;
				children.push_back(std::move(child));
			}
			closedir(directory);
		}

		lock.lock();
		fIndex.SetWatch(folder.slot, watch);
		EntryTable& entries = fIndex.Entries();
		for (Child& child : children) {
			if (entries.FindChild(folder.slot, child.leaf) != EntryTable::kNone)
				continue;
			const bool isFolder = S_ISDIR(child.record.facts.mode);
			const bool seen = isFolder
				&& entries.FindInode(child.record.facts.inode) != EntryTable::kNone;
			const uint32 slot = entries.Insert(folder.slot, child.leaf, std::move(child.record));
			if (isFolder && !seen)
				fQueue.push_back(Folder{slot, folder.path + "/" + child.leaf});
		}
		fBusy--;
		fChanged.notify_all();
	}
}

}	// namespace platform
