// The index service's host side: one inotify instance for every folder of
// every volume, and the thread that reads it.
#include "IndexService.h"

#include <StoragePrivate.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <set>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#undef strerror

namespace platform {

namespace {

constexpr uint32 kFolderEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO
	| IN_ATTRIB | IN_MODIFY | IN_CLOSE_WRITE | IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;

// How long a rename's first half waits for its second half before the
// entry counts as moved out of every watched folder.
constexpr int kMovePairMilliseconds = 5;

struct Event {
	enum class Kind : uint8 { kRefresh, kDeleted, kMovedFrom, kMovedTo, kWatchGone };

	Kind kind;
	int watch;
	uint32 cookie;
	std::string name;
};

}	// namespace


IndexService::IndexService()
{
	fEvents = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
	if (fEvents < 0)
		fprintf(stderr, "storage: cannot watch for changes (inotify: %s);"
			" live queries and node monitors will not follow them\n", strerror(errno));
	fWakeUp = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);

	SetFolderResolver([this](dev_t device, ino_t node, std::string* hostPath) {
		std::lock_guard lock(fLock);
		auto found = fVolumes.find(device);
		if (found == fVolumes.end())
			return false;
		const uint32 slot = found->second->Entries().FindInode(uint64(node));
		if (slot == EntryTable::kNone || !found->second->IsFolder(slot))
			return false;
		*hostPath = found->second->HostPath(slot);
		return true;
	});
}


int
IndexService::AddWatch(const std::string& hostPath, dev_t device)
{
	if (fEvents < 0)
		return -1;
	std::lock_guard lock(fWatchLock);
	const int watch = inotify_add_watch(fEvents, hostPath.c_str(), kFolderEvents);
	if (watch < 0) {
		if (errno == ENOSPC && !fWarnedLimit.exchange(true)) {
			fprintf(stderr, "storage: out of inotify watches at \"%s\": changes in some"
				" folders will be missed. Raise the limit, for example with"
				" \"sysctl fs.inotify.max_user_watches=524288\"\n", hostPath.c_str());
		}
		return -1;
	}
	fDeviceOfWatch[watch] = device;
	return watch;
}


void
IndexService::RemoveWatch(int watch)
{
	std::lock_guard lock(fWatchLock);
	if (fDeviceOfWatch.erase(watch) > 0)
		inotify_rm_watch(fEvents, watch);
}


void
IndexService::Wake()
{
	const uint64 one = 1;
	if (fWakeUp >= 0)
		(void)!write(fWakeUp, &one, sizeof(one));
}


void
IndexService::StartThread()
{
	if (fEvents < 0)
		return;
	fThread = std::thread([this] { Run(); });
	pthread_setname_np(fThread.native_handle(), "storage index");
	// Handlers registered now run before the destructors of statics made
	// earlier, such as the folder map the thread keeps current.
	std::atexit([] { Default().Stop(); });
}


void
IndexService::Stop()
{
	{
		std::lock_guard lock(fLock);
		fStopping = true;
	}
	Wake();
	if (fThread.joinable() && fThread.get_id() != std::this_thread::get_id())
		fThread.join();
}


void
IndexService::Run()
{
	std::string pending;
	while (true) {
		int timeout = -1;
		{
			std::lock_guard lock(fLock);
			const int64 next = NextDateChange();
			if (next != INT64_MAX && fTestTime.load() == 0) {
				struct timespec now;
				clock_gettime(CLOCK_REALTIME, &now);
				const int64 milliseconds = (next - now.tv_sec) * 1000 - now.tv_nsec / 1000000;
				timeout = int(std::clamp<int64>(milliseconds + 5, 0, INT_MAX));
			}
		}
		struct pollfd fds[2] = {{fEvents, POLLIN, 0}, {fWakeUp, POLLIN, 0}};
		if (poll(fds, 2, timeout) < 0 && errno != EINTR)
			continue;
		if ((fds[1].revents & POLLIN) != 0) {
			uint64 count;
			(void)!read(fWakeUp, &count, sizeof(count));
		}

		std::unique_lock lock(fLock);
		if (fStopping)
			return;
		// Events of a folder being walked wait in the host's queue until
		// its index is in place.
		fChanged.wait(lock, [this] { return fWalks == 0; });
		if ((fds[0].revents & POLLIN) != 0)
			HandleEvents(pending, lock);
		CheckDates();
	}
}


void
IndexService::HandleEvents(std::string& pending, std::unique_lock<std::mutex>& lock)
{
	std::vector<Event> events;
	bool overflow = false;
	std::map<uint32, size_t> openMoves;	// cookie -> index of its first half

	const auto readAll = [&]() {
		alignas(struct inotify_event) char buffer[64 * 1024];
		bool any = false;
		while (true) {
			const ssize_t length = read(fEvents, buffer, sizeof(buffer));
			if (length <= 0)
				break;
			any = true;
			pending.append(buffer, size_t(length));
			// Whole events only; a tail that ends inside one waits for more.
			size_t offset = 0;
			while (pending.size() - offset >= sizeof(struct inotify_event)) {
				struct inotify_event header;
				memcpy(&header, pending.data() + offset, sizeof(header));
				const size_t size = sizeof(header) + header.len;
				if (pending.size() - offset < size)
					break;
				const char* name = pending.data() + offset + sizeof(header);
				offset += size;
				if ((header.mask & IN_Q_OVERFLOW) != 0) {
					overflow = true;
					continue;
				}
				if ((header.mask & IN_IGNORED) != 0) {
					events.push_back(Event{Event::Kind::kWatchGone, header.wd, 0, {}});
					continue;
				}
				if (header.len == 0)
					continue;	// about the folder itself: its parent reports it
				Event event{Event::Kind::kRefresh, header.wd, header.cookie,
					std::string(name, strnlen(name, header.len))};
				if ((header.mask & IN_DELETE) != 0) {
					event.kind = Event::Kind::kDeleted;
				} else if ((header.mask & IN_MOVED_FROM) != 0) {
					event.kind = Event::Kind::kMovedFrom;
					openMoves[header.cookie] = events.size();
				} else if ((header.mask & IN_MOVED_TO) != 0) {
					event.kind = Event::Kind::kMovedTo;
					openMoves.erase(header.cookie);
				}
				events.push_back(std::move(event));
			}
			pending.erase(0, offset);
		}
		return any;
	};

	readAll();
	// The second half of a rename is queued right after the first; if the
	// read ended between them, give it a moment.
	while (!openMoves.empty() && !overflow) {
		struct pollfd fd = {fEvents, POLLIN, 0};
		if (poll(&fd, 1, kMovePairMilliseconds) <= 0 || !readAll())
			break;
	}

	struct Source {
		dev_t device;
		uint32 folder;
		std::string leaf;
	};
	std::map<uint32, Source> moves;
	std::map<dev_t, IndexChanges> changes;
	std::set<std::pair<dev_t, uint32>> touchedFolders;
	// Re-reading an entry reads its state now (attributes included), so one
	// read per name serves every event for it up to the next rename or
	// deletion.
	std::set<std::pair<int, std::string>> refreshed;

	const auto resolve = [&](int watch, VolumeIndex** index, uint32* folder) {
		dev_t device;
		{
			std::lock_guard watchLock(fWatchLock);
			auto found = fDeviceOfWatch.find(watch);
			if (found == fDeviceOfWatch.end())
				return false;
			device = found->second;
		}
		auto volume = fVolumes.find(device);
		if (volume == fVolumes.end())
			return false;
		*index = volume->second.get();
		*folder = (*index)->FolderOfWatch(watch);
		return *folder != EntryTable::kNone;
	};

	const auto refresh = [&](VolumeIndex* index, uint32 folder, const std::string& leaf) {
		const dev_t device = index->Device();
		if (!index->Refresh(folder, leaf, true, changes[device]))
			fRetries.push_back(Retry{device, index->Entries().At(folder).facts.inode, leaf, 0});
	};

	for (size_t position = 0; position < events.size(); position++) {
		Event& event = events[position];
		VolumeIndex* index;
		uint32 folder;
		if (event.kind == Event::Kind::kWatchGone) {
			// The folder of this watch is gone (its parent reports the entry).
			std::lock_guard watchLock(fWatchLock);
			auto found = fDeviceOfWatch.find(event.watch);
			if (found != fDeviceOfWatch.end()) {
				auto volume = fVolumes.find(found->second);
				if (volume != fVolumes.end())
					volume->second->WatchGone(event.watch);
				fDeviceOfWatch.erase(found);
			}
			continue;
		}
		if (!resolve(event.watch, &index, &folder))
			continue;
		const dev_t device = index->Device();
		switch (event.kind) {
			case Event::Kind::kRefresh: {
				if (!refreshed.emplace(event.watch, event.name).second)
					break;
				refresh(index, folder, event.name);
				touchedFolders.emplace(device, folder);
				break;
			}
			case Event::Kind::kMovedFrom:
				refreshed.clear();
				moves[event.cookie] = Source{device, folder, event.name};
				touchedFolders.emplace(device, folder);
				break;
			case Event::Kind::kWatchGone:
				break;
			case Event::Kind::kDeleted:
				// The one event that proves a name gone; a name missing at
				// any other event has been renamed or deleted, and the
				// event saying which is still to come.
				refreshed.erase({event.watch, event.name});
				index->Forget(folder, event.name, changes[device]);
				touchedFolders.emplace(device, folder);
				break;
			case Event::Kind::kMovedTo: {
				refreshed.clear();
				touchedFolders.emplace(device, folder);
				auto source = moves.find(event.cookie);
				if (source == moves.end()) {
					refresh(index, folder, event.name);
					break;
				}
				if (source->second.device == device) {
					index->Move(source->second.folder, source->second.leaf, folder, event.name,
						changes[device]);
				} else {
					auto from = fVolumes.find(source->second.device);
					if (from != fVolumes.end()) {
						from->second->Forget(source->second.folder, source->second.leaf,
							changes[source->second.device]);
					}
					refresh(index, folder, event.name);
				}
				moves.erase(source);
				break;
			}
		}
	}
	// First halves without a second: moved out of every watched folder.
	for (const auto& [cookie, source] : moves) {
		auto volume = fVolumes.find(source.device);
		if (volume != fVolumes.end())
			volume->second->Forget(source.folder, source.leaf, changes[source.device]);
	}
	// Entries whose folder moved meanwhile, now that the moves are known.
	std::vector<Retry> retries;
	retries.swap(fRetries);
	for (Retry& retry : retries) {
		auto volume = fVolumes.find(retry.device);
		if (volume == fVolumes.end())
			continue;
		const uint32 folder = volume->second->Entries().FindInode(retry.folder);
		if (folder == EntryTable::kNone || !volume->second->IsFolder(folder))
			continue;
		// Rounds are batches; a folder that stays unplaced for long has
		// left the volume without our seeing it.
		if (!volume->second->Refresh(folder, retry.leaf, true, changes[retry.device])
			&& ++retry.rounds < 1000)
			fRetries.push_back(std::move(retry));
		touchedFolders.emplace(retry.device, folder);
	}
	// A folder's own times change with its content, without an event.
	for (const auto& [device, folder] : touchedFolders) {
		auto volume = fVolumes.find(device);
		if (volume != fVolumes.end() && folder != EntryTable::kRoot)
			volume->second->RefreshFacts(folder, changes[device]);
	}
	for (auto& [device, list] : changes) {
		auto volume = fVolumes.find(device);
		if (volume != fVolumes.end() && !list.empty())
			Dispatch(*volume->second, list, false);
	}
	if (overflow) {
		fOverflows++;
		Rescan(lock);
	}
}

}	// namespace platform
