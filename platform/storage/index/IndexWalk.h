// IndexWalk: fills a new VolumeIndex by walking its volume with several
// threads at once: each lists a folder (after watching it), reads its
// entries and their attributes outside any lock, then adds them in one go.
// Links are entries and never followed; entries that vanish between listing
// and reading, unreadable folders and other mounts are left out.
#pragma once

#include "VolumeIndex.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace platform {

class IndexWalk {
public:
	// A walk stops early, leaving the index incomplete, once *cancel is set.
	explicit IndexWalk(VolumeIndex& index, const std::atomic<bool>* cancel = nullptr);

	// Walks everything below the root; the index must have its root read.
	void Run();

private:
	struct Folder {
		uint32 slot;
		std::string path;
	};

	void Work();

	VolumeIndex& fIndex;
	const std::atomic<bool>* fCancel;
	std::mutex fLock;
	std::condition_variable fChanged;
	std::deque<Folder> fQueue;
	int fBusy = 0;
};

}	// namespace platform
