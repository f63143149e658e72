// VolumeWalk: the walk of a volume's folders that both the first reading of
// an index (IndexWalk) and its reading again after lost events (IndexRescan)
// make. Several threads each open a folder by its name in its parent's open
// descriptor, check that it is the node its parent listed, watch it, list
// it and read its entries relative to it outside any lock, then hand what
// they read to the walk under the walk's own lock. The host thus resolves
// one name per call whatever the depth, and no path is ever too long. Links
// are entries and never followed; entries that vanish between listing and
// reading, unreadable folders and other mounts are left out.
#pragma once

#include "EntryRecord.h"

#include <Descriptors.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class VolumeIndex;

class VolumeWalk {
public:
	VolumeWalk(const VolumeWalk&) = delete;
	VolumeWalk& operator=(const VolumeWalk&) = delete;

protected:
	// A listed folder's descriptor, kept open while folders found in it wait
	// to be opened by their names; counted, as descriptors are few.
	struct HeldFolder {
		HeldFolder(UniqueFd&& descriptor, std::atomic<int>& count);
		~HeldFolder();

		UniqueFd fd;
		std::atomic<int>& held;
	};

	struct Folder {
		uint32 slot;		// the index's entry for it, as the walk sees it
		uint32 id;			// the walk's own number for it
		std::string path;
		size_t leafOffset;	// where its own name starts in path
		EntryFacts facts;	// as its parent's listing read it
		// Its parent, open; none when too many are held: opened by path.
		std::shared_ptr<HeldFolder> parent;
	};

	struct Child {
		std::string leaf;
		EntryRecord record;
		// The index's entry it was found to be, for a walk that compares.
		uint32 slot;
		bool unchanged;
	};

	// What a walk thread read of one folder.
	struct Listing {
		bool opened = false;
		// Not opened because its name no longer leads to it (the folder
		// moved or went since its parent was listed), rather than because
		// it may not be read.
		bool gone = false;
		// Another folder took its name since its parent was listed: `now`
		// is that one, attributes and all.
		bool replaced = false;
		EntryRecord now;
		int watch = -1;
		std::vector<Child> children;
		// Some leaf is listed twice: the folder changed while it was listed.
		bool leavesRepeat = false;
		// The folder, still open, for the folders found in it to be opened
		// in; none when too many are held.
		std::shared_ptr<HeldFolder> held;
	};

	// A walk stops early, leaving its work unfinished, once *cancel is set.
	VolumeWalk(VolumeIndex& index, const std::atomic<bool>* cancel);
	virtual ~VolumeWalk();

	// Walks everything below the root (the walk's folder 0); the index must
	// have its root read.
	void Run();
	bool Cancelled() const { return fCancel != nullptr && fCancel->load(); }

	// On a walk thread, outside the lock: reads the entry `leaf` that the
	// folder open as fd lists into *child (its record, and for a walk that
	// compares, what it is found to be); false leaves it out.
	virtual bool ReadChild(const Folder& folder, const Listing& listing, int fd,
		const char* leaf, Child* child) = 0;
	// Under the walk's lock: takes in what was read of folder, and Enters
	// each folder found in it that is to be walked.
	virtual void Take(const Folder& folder, Listing& listing) = 0;
	// Under the walk's lock: a folder to walk, found in parent.
	void Enter(const Folder& parent, const Listing& listing, const Child& child, uint32 slot,
		uint32 id);

	VolumeIndex& fIndex;

private:
	void Work();
	void Read(Folder& folder, std::vector<char>& buffer, Listing& listing);
	static bool LeavesRepeat(const std::vector<Child>& children);
	// Opens the folder to list, telling in the listing whether another
	// folder took its name since its parent was listed.
	[[nodiscard]] bool Open(const Folder& folder, UniqueFd* fd, Listing& listing) const;

	const std::atomic<bool>* fCancel;
	std::mutex fLock;
	std::condition_variable fChanged;
	// Taken from the back, so the walk goes deep first and few folders wait
	// holding their parent open.
	std::vector<Folder> fQueue;
	int fBusy = 0;
	std::atomic<int> fHeld{0};
	// Folders held open while they wait, at most: a share of the descriptors.
	int fHoldLimit;
};

}	// namespace platform
