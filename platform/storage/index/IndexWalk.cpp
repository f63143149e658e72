#include "IndexWalk.h"

#include "EntryReader.h"
#include "HostPaths.h"
#include "IndexThreads.h"

#include <algorithm>
#include <cstdio>
#include <thread>

#include <dirent.h>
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


IndexWalk::HeldFolder::HeldFolder(UniqueFd&& descriptor, std::atomic<int>& count)
	:
	fd(std::move(descriptor)),
	held(count)
{
	held.fetch_add(1, std::memory_order_relaxed);
}


IndexWalk::HeldFolder::~HeldFolder()
{
	held.fetch_sub(1, std::memory_order_relaxed);
}


IndexWalk::IndexWalk(VolumeIndex& index, const std::atomic<bool>* cancel,
	const VolumeIndex* previous)
	:
	fIndex(index),
	fCancel(cancel),
	fPrevious(previous),
	fHoldLimit(int(DescriptorShare(8, 8, 512)))
{
}


void
IndexWalk::Run()
{
	fQueue.push_back(Folder{EntryTable::kRoot, fIndex.HostRoot(), std::string::npos,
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


bool
IndexWalk::Open(const Folder& folder, UniqueFd* fd, bool* replaced, EntryRecord* record) const
{
	// The volume's own folder may be reached through a link; no other is.
	const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC
		| (folder.slot == EntryTable::kRoot ? 0 : O_NOFOLLOW);
	if (folder.parent != nullptr) {
		fd->Reset(openat(folder.parent->fd.Get(), folder.path.c_str() + folder.leafOffset,
			flags));
		if (!fd->IsValid())
			return false;
	} else if (OpenPath(folder.path, flags, 0, fd) != B_OK)
		return false;

	// Renamed away and its name taken since its parent was listed: the
	// index takes what is there now, so that what it lists below the
	// folder is of the node it knows there. The volume's own folder is
	// the service's to follow.
	*replaced = false;
	if (folder.slot == EntryTable::kRoot)
		return true;
	if (EntryReader::ReadAt(fd->Get(), "", false, record) != B_OK)
		return false;
	if (SameNode(record->facts, folder.facts))
		return true;
	if (!fIndex.Holds(*record)
		|| EntryReader::ReadAttributesAt(fd->Get(), "", &record->attributes) != B_OK)
		return false;
	*replaced = true;
	return true;
}


void
IndexWalk::List(int folder, std::vector<char>& buffer, std::vector<Child>& children) const
{
	for (;;) {
		const ssize_t length = getdents64(folder, buffer.data(), buffer.size());
		if (length <= 0)
			return;
		for (ssize_t offset = 0; offset < length;) {
			const auto* entry = reinterpret_cast<const struct dirent64*>(buffer.data() + offset);
			offset += entry->d_reclen;
			const char* name = entry->d_name;
			if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
				continue;
			Child& child = children.emplace_back();
			const bool reuse = fPrevious != nullptr;
			if (EntryReader::ReadAt(folder, name, !reuse, &child.record) != B_OK
				|| !fIndex.Holds(child.record)
				|| (reuse && !S_ISLNK(child.record.facts.mode)
					&& !TakePreviousAttributes(child.record)
					&& EntryReader::ReadAttributesAt(folder, name, &child.record.attributes)
						== B_ENTRY_NOT_FOUND)) {
				children.pop_back();
				continue;
			}
			child.leaf = name;
		}
	}
}


bool
IndexWalk::TakePreviousAttributes(EntryRecord& record) const
{
	thread_local std::vector<uint32> slots;
	slots.clear();
	const EntryTable& entries = fPrevious->Entries();
	entries.FindAllInode(record.facts.inode, slots);
	for (const uint32 slot : slots) {
		const EntryFacts& known = entries.At(slot).facts;
		if (SameNode(known, record.facts) && known.statusChanged == record.facts.statusChanged
			&& known.size == record.facts.size) {
			record.attributes = entries.Attributes(slot);
			return true;
		}
	}
	return false;
}


void
IndexWalk::Work()
{
	std::vector<Child> children;
	std::vector<char> listing(kListingBytes);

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
		Folder folder = std::move(fQueue.back());
		fQueue.pop_back();
		fBusy++;
		lock.unlock();

		UniqueFd fd;
		bool replaced = false;
		EntryRecord now;
		const bool opened = Open(folder, &fd, &replaced, &now);
		folder.parent.reset();
		int watch = -1;
		children.clear();
		if (opened) {
			// Watch before listing: whatever changes after the listing has
			// an event waiting for the service thread, which re-reads it.
			watch = fIndex.Watcher().AddWatch(WatchName(fd.Get(), folder.path), fIndex.Device());
			EntryReader::FolderScope scope(fd.Get());
			List(fd.Get(), listing, children);
		}
		// The folders found here are opened by their names in this one.
		std::shared_ptr<HeldFolder> held;
		const bool hasFolders = std::any_of(children.begin(), children.end(),
			[](const Child& child) { return S_ISDIR(child.record.facts.mode); });
		if (hasFolders && fHeld.load(std::memory_order_relaxed) < fHoldLimit)
			held = std::make_shared<HeldFolder>(std::move(fd), fHeld);
		fd.Reset();

		lock.lock();
		EntryTable& entries = fIndex.Entries();
		if (replaced)
			entries.Update(folder.slot, std::move(now));
		fIndex.SetWatch(folder.slot, watch);
		for (Child& child : children) {
			if (entries.FindChild(folder.slot, child.leaf) != EntryTable::kNone)
				continue;
			const bool isFolder = S_ISDIR(child.record.facts.mode);
			const bool seen = isFolder
				&& entries.FindInode(child.record.facts.inode) != EntryTable::kNone;
			const EntryFacts facts = child.record.facts;
			const uint32 slot = entries.Insert(folder.slot, child.leaf, std::move(child.record));
			if (isFolder && !seen) {
				fQueue.push_back(Folder{slot, folder.path + "/" + child.leaf,
					folder.path.size() + 1, facts, held});
			}
		}
		fBusy--;
		fChanged.notify_all();
	}
}

}	// namespace platform
