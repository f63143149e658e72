#include "VolumeWalk.h"

#include "EntryReader.h"
#include "HostPaths.h"
#include "IndexThreads.h"
#include "VolumeIndex.h"

#include <Errors.h>

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr size_t kListingBytes = 64 * 1024;

// The name a watch takes for an open folder: /proc's, a few bytes whatever
// the folder's depth, and the very folder about to be listed.
std::string
WatchName(int fd, const std::string& path)
{
	static const bool procNames = access("/proc/self/fd", X_OK) == 0;
	if (!procNames)
		return path;
	char name[48];
	snprintf(name, sizeof(name), "/proc/self/fd/%d/.", fd);
	return name;
}

}	// namespace


VolumeWalk::HeldFolder::HeldFolder(UniqueFd&& descriptor, std::atomic<int>& count)
	:
	fd(std::move(descriptor)),
	held(count)
{
	held.fetch_add(1, std::memory_order_relaxed);
}


VolumeWalk::HeldFolder::~HeldFolder()
{
	held.fetch_sub(1, std::memory_order_relaxed);
}


VolumeWalk::VolumeWalk(VolumeIndex& index, const std::atomic<bool>* cancel)
	:
	fIndex(index),
	fCancel(cancel),
	fHoldLimit(int(DescriptorShare(8, 8, 512)))
{
}


VolumeWalk::~VolumeWalk() = default;


void
VolumeWalk::Run()
{
	fQueue.push_back(Folder{EntryTable::kRoot, 0, fIndex.HostRoot(), std::string::npos,
		fIndex.Entries().At(EntryTable::kRoot).facts, nullptr});
	// Threads of their own, even for one, as each may take a working
	// folder apart from the process's (see EntryReader::FolderScope).
	const unsigned threads = IndexThreads();
	std::vector<std::thread> workers;
	for (unsigned i = 0; i < threads; i++)
		workers.emplace_back([this] { Work(); });
	for (std::thread& worker : workers)
		worker.join();
}


void
VolumeWalk::Enter(const Folder& parent, const Listing& listing, const Child& child, uint32 slot,
	uint32 id)
{
	fQueue.push_back(Folder{slot, id, parent.path + "/" + child.leaf, parent.path.size() + 1,
		child.record.facts, listing.held});
}


bool
VolumeWalk::Open(const Folder& folder, UniqueFd* fd, Listing& listing) const
{
	// The volume's own folder may be reached through a link; no other is.
	const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC
		| (folder.slot == EntryTable::kRoot ? 0 : O_NOFOLLOW);
	status_t status = B_OK;
	if (folder.parent != nullptr) {
		fd->Reset(openat(folder.parent->fd.Get(), folder.path.c_str() + folder.leafOffset,
			flags));
		if (!fd->IsValid())
			status = StatusFromErrno(errno);
	} else
		status = OpenPath(folder.path, flags, 0, fd);
	if (status != B_OK) {
		listing.gone = status == B_ENTRY_NOT_FOUND || status == B_NOT_A_DIRECTORY
			|| status == B_LINK_LIMIT;
		return false;
	}

	// Renamed away and its name taken since its parent was listed: the
	// walk takes what is there now, so that what it lists below the
	// folder is of the node it knows there. The volume's own folder is
	// the service's to follow.
	if (folder.slot == EntryTable::kRoot)
		return true;
	EntryRecord& now = listing.now;
	if (EntryReader::ReadAt(fd->Get(), "", false, &now) != B_OK)
		return false;
	if (SameNode(now.facts, folder.facts))
		return true;
	if (!fIndex.Holds(now) || EntryReader::ReadAttributesAt(fd->Get(), "", &now.attributes) != B_OK) {
		listing.gone = true;
		return false;
	}
	listing.replaced = true;
	return true;
}


// Found here, outside the lock, so that taking a listing into a folder
// that had no entries needs no look-up of each.
bool
VolumeWalk::LeavesRepeat(const std::vector<Child>& children)
{
	std::vector<std::string_view> leaves;
	leaves.reserve(children.size());
	for (const Child& child : children)
		leaves.push_back(child.leaf);
	std::sort(leaves.begin(), leaves.end());
	return std::adjacent_find(leaves.begin(), leaves.end()) != leaves.end();
}


void
VolumeWalk::Read(Folder& folder, std::vector<char>& buffer, Listing& listing)
{
	listing.opened = false;
	listing.gone = false;
	listing.replaced = false;
	listing.now = EntryRecord();
	listing.watch = -1;
	listing.children.clear();
	listing.leavesRepeat = false;
	listing.held.reset();

	UniqueFd fd;
	listing.opened = Open(folder, &fd, listing);
	folder.parent.reset();
	if (!listing.opened)
		return;
	// Watch before listing: whatever changes after the listing has an event
	// waiting for the service thread, which reads it again.
	listing.watch = fIndex.Watcher().AddWatch(WatchName(fd.Get(), folder.path), fIndex.Device());
	EntryReader::FolderScope scope(fd.Get());
	for (;;) {
		const ssize_t length = getdents64(fd.Get(), buffer.data(), buffer.size());
		if (length <= 0)
			break;
		for (ssize_t offset = 0; offset < length;) {
			const auto* entry = reinterpret_cast<const struct dirent64*>(buffer.data() + offset);
			offset += entry->d_reclen;
			const char* name = entry->d_name;
			if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
				continue;
			Child& child = listing.children.emplace_back();
			child.slot = EntryTable::kNone;
			child.unchanged = false;
			if (!ReadChild(folder, listing, fd.Get(), name, &child)) {
				listing.children.pop_back();
				continue;
			}
			child.leaf = name;
		}
	}
	listing.leavesRepeat = LeavesRepeat(listing.children);
	// The folders found here are opened by their names in this one.
	const bool hasFolders = std::any_of(listing.children.begin(), listing.children.end(),
		[](const Child& child) { return S_ISDIR(child.record.facts.mode); });
	if (hasFolders && fHeld.load(std::memory_order_relaxed) < fHoldLimit)
		listing.held = std::make_shared<HeldFolder>(std::move(fd), fHeld);
}


void
VolumeWalk::Work()
{
	Listing listing;
	std::vector<char> buffer(kListingBytes);

	std::unique_lock lock(fLock);
	while (true) {
		fChanged.wait(lock, [this] { return !fQueue.empty() || fBusy == 0; });
		if (fQueue.empty())
			break;
		if (Cancelled()) {
			fQueue.clear();
			fChanged.notify_all();
			continue;
		}
		Folder folder = std::move(fQueue.back());
		fQueue.pop_back();
		fBusy++;
		lock.unlock();
		Read(folder, buffer, listing);
		lock.lock();
		Take(folder, listing);
		listing.held.reset();
		fBusy--;
		fChanged.notify_all();
	}
}

}	// namespace platform
