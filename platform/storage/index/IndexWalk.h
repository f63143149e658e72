// IndexWalk: fills a new VolumeIndex by walking its volume with several
// threads at once: each opens a folder by its name in its parent's open
// descriptor, watches it, lists it, reads its entries and their attributes
// relative to it outside any lock, then adds them in one go. The host thus
// resolves one name per call whatever the depth, and no path is ever too
// long. Links are entries and never followed; entries that vanish between
// listing and reading, unreadable folders and other mounts are left out.
#pragma once

#include "VolumeIndex.h"

#include <Descriptors.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

class IndexWalk {
public:
	// A walk stops early, leaving the index incomplete, once *cancel is set.
	// With a previous index of the volume (not changed while the walk runs),
	// an entry whose node has the status time and size it had there takes
	// its attributes from there instead of reading them again.
	explicit IndexWalk(VolumeIndex& index, const std::atomic<bool>* cancel = nullptr,
		const VolumeIndex* previous = nullptr);

	// Walks everything below the root; the index must have its root read.
	void Run();

private:
	// A listed folder's descriptor, kept open while folders found in it wait
	// to be opened by their names; counted, as descriptors are few.
	struct HeldFolder {
		HeldFolder(UniqueFd&& descriptor, std::atomic<int>& count);
		~HeldFolder();

		UniqueFd fd;
		std::atomic<int>& held;
	};

	struct Folder {
		uint32 slot;
		std::string path;
		size_t leafOffset;	// where its own name starts in path
		EntryFacts facts;	// as its parent's listing read it
		// Its parent, open; none when too many are held: opened by path.
		std::shared_ptr<HeldFolder> parent;
	};

	struct Child {
		std::string leaf;
		EntryRecord record;
	};

	void Work();
	// Opens the folder to list; *replaced tells that another folder took
	// its name since its parent was listed, read into *record.
	[[nodiscard]] bool Open(const Folder& folder, UniqueFd* fd, bool* replaced,
		EntryRecord* record) const;
	void List(int folder, std::vector<char>& buffer, std::vector<Child>& children) const;
	// Gives the record the previous index's attributes of its node when
	// they are sure to be current.
	bool TakePreviousAttributes(EntryRecord& record) const;

	VolumeIndex& fIndex;
	const std::atomic<bool>* fCancel;
	const VolumeIndex* fPrevious;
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
