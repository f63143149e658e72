#include "InotifyWatcher.h"

#include "HostPaths.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#undef strerror

namespace platform {

namespace {

constexpr uint32 kFolderEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO
	| IN_ATTRIB | IN_MODIFY | IN_CLOSE_WRITE | IN_ONLYDIR | IN_DONT_FOLLOW
	// Only wakes the service: a volume's folder moved away has no parent
	// watched to report it.
	| IN_MOVE_SELF;
// Changes made through a name after it was unlinked (by a program that
// still has the file open) are reported too, under that name: for a node
// with other links they are the only news of its change.

// How long a rename's first half waits for its second half before the
// entry counts as moved out of every watched folder.
constexpr int kMovePairMilliseconds = 5;

}	// namespace


InotifyWatcher::InotifyWatcher()
{
	fEvents = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
	if (fEvents < 0)
		fprintf(stderr, "storage: cannot watch for changes (inotify: %s);"
			" live queries and node monitors will not follow them\n", strerror(errno));
	fWakeUp = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}


InotifyWatcher::~InotifyWatcher()
{
	if (fEvents >= 0)
		close(fEvents);
	if (fWakeUp >= 0)
		close(fWakeUp);
}


int
InotifyWatcher::AddWatch(const std::string& hostPath, dev_t device)
{
	if (fEvents < 0)
		return -1;
	// A folder deeper than the host takes a path for is watched through
	// /proc's name for it, opened piece by piece.
	UniqueFd deep;
	std::string deepName;
	if (hostPath.size() >= PATH_MAX) {
		if (OpenPath(hostPath, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0, &deep) != B_OK)
			return -1;
		deepName = "/proc/self/fd/" + std::to_string(deep.Get()) + "/.";
	}
	std::lock_guard lock(fLock);
	const int watch = inotify_add_watch(fEvents, deep.IsValid() ? deepName.c_str()
		: hostPath.c_str(), kFolderEvents);
	if (watch < 0)
		return errno == ENOSPC ? kNoRoom : -1;
	fDeviceOfWatch[watch] = device;
	return watch;
}


void
InotifyWatcher::RemoveWatch(int watch)
{
	std::lock_guard lock(fLock);
	auto found = fDeviceOfWatch.find(watch);
	if (found == fDeviceOfWatch.end())
		return;
	inotify_rm_watch(fEvents, watch);
	Retire(found);
}


void
InotifyWatcher::Retire(std::unordered_map<int, dev_t>::iterator watch)
{
	// Events already queued for the watch still come: their volume is
	// remembered a while, so that they are known to be lost news.
	fFormerDevices.emplace_back(watch->first, watch->second);
	if (fFormerDevices.size() > kFormerWatches)
		fFormerDevices.pop_front();
	fDeviceOfWatch.erase(watch);
}


dev_t
InotifyWatcher::FormerDeviceOf(int watch) const
{
	std::lock_guard lock(fLock);
	for (auto former = fFormerDevices.rbegin(); former != fFormerDevices.rend(); ++former) {
		if (former->first == watch)
			return former->second;
	}
	return dev_t(-1);
}


void
InotifyWatcher::WatchEnded(int watch)
{
	std::lock_guard lock(fLock);
	auto found = fDeviceOfWatch.find(watch);
	if (found != fDeviceOfWatch.end())
		Retire(found);
}


dev_t
InotifyWatcher::DeviceOf(int watch) const
{
	std::lock_guard lock(fLock);
	auto found = fDeviceOfWatch.find(watch);
	return found == fDeviceOfWatch.end() ? dev_t(-1) : found->second;
}


bool
InotifyWatcher::HasEvents() const
{
	struct pollfd events = {fEvents, POLLIN, 0};
	return poll(&events, 1, 0) > 0 && (events.revents & POLLIN) != 0;
}


void
InotifyWatcher::Wake()
{
	const uint64 one = 1;
	if (fWakeUp >= 0)
		(void)!write(fWakeUp, &one, sizeof(one));
}


bool
InotifyWatcher::Wait(int timeout)
{
	struct pollfd fds[2] = {{fEvents, POLLIN, 0}, {fWakeUp, POLLIN, 0}};
	if (poll(fds, 2, timeout) < 0)
		return false;
	if ((fds[1].revents & POLLIN) != 0) {
		uint64 count;
		(void)!read(fWakeUp, &count, sizeof(count));
	}
	return (fds[0].revents & POLLIN) != 0;
}


void
InotifyWatcher::Read(FolderEventBatch& batch)
{
	std::unordered_map<uint32, size_t> openMoves;	// cookie -> its first half
	ReadReady(batch, openMoves);
	// The second half of a rename is queued right after the first; if the
	// read ended between them, give it a moment.
	while (!openMoves.empty() && !batch.overflow) {
		struct pollfd fd = {fEvents, POLLIN, 0};
		if (poll(&fd, 1, kMovePairMilliseconds) <= 0 || !ReadReady(batch, openMoves))
			break;
	}
}


bool
InotifyWatcher::ReadReady(FolderEventBatch& batch, std::unordered_map<uint32, size_t>& openMoves)
{
	alignas(struct inotify_event) char buffer[64 * 1024];
	bool any = false;
	while (true) {
		const ssize_t length = read(fEvents, buffer, sizeof(buffer));
		if (length <= 0)
			break;
		any = true;
		fPending.append(buffer, size_t(length));
		// Whole events only; a tail that ends inside one waits for more.
		size_t offset = 0;
		while (fPending.size() - offset >= sizeof(struct inotify_event)) {
			struct inotify_event header;
			memcpy(&header, fPending.data() + offset, sizeof(header));
			const size_t size = sizeof(header) + header.len;
			if (fPending.size() - offset < size)
				break;
			const char* name = fPending.data() + offset + sizeof(header);
			offset += size;
			if ((header.mask & IN_Q_OVERFLOW) != 0) {
				batch.overflow = true;
				continue;
			}
			if ((header.mask & IN_IGNORED) != 0) {
				batch.events.push_back(FolderEvent{FolderEvent::Kind::kWatchGone, header.wd, {}, 0, false});
				continue;
			}
			if (header.len == 0)
				continue;	// about the folder itself: its parent reports it
			FolderEvent event{FolderEvent::Kind::kChanged, header.wd,
				std::string(name, strnlen(name, header.len)), header.cookie, false};
			event.created = (header.mask & IN_CREATE) != 0;
			event.folder = (header.mask & IN_ISDIR) != 0;
			if ((header.mask & IN_DELETE) != 0) {
				event.kind = FolderEvent::Kind::kDeleted;
			} else if ((header.mask & IN_MOVED_FROM) != 0) {
				event.kind = FolderEvent::Kind::kMovedFrom;
				openMoves[header.cookie] = batch.events.size();
			} else if ((header.mask & IN_MOVED_TO) != 0) {
				event.kind = FolderEvent::Kind::kMovedTo;
				auto first = openMoves.find(header.cookie);
				if (first != openMoves.end()) {
					batch.events[first->second].paired = true;
					event.paired = true;
					openMoves.erase(first);
				}
			}
			batch.events.push_back(std::move(event));
		}
		fPending.erase(0, offset);
	}
	return any;
}


std::map<int, uint64>
InotifyWatcher::HostWatchesForTesting() const
{
	std::map<int, uint64> watches;
	FILE* info = fopen(("/proc/self/fdinfo/" + std::to_string(fEvents)).c_str(), "r");
	if (info == nullptr)
		return watches;
	char line[512];
	while (fgets(line, sizeof(line), info) != nullptr) {
		unsigned wd;
		unsigned long ino;
		if (sscanf(line, "inotify wd:%x ino:%lx", &wd, &ino) == 2)
			watches[int(wd)] = ino;
	}
	fclose(info);
	return watches;
}

}	// namespace platform
