// IndexWalk: fills a new VolumeIndex by walking its volume (see VolumeWalk):
// every entry read whole, each folder's entries added in one go as it is
// listed.
#pragma once

#include "VolumeWalk.h"

namespace platform {

class IndexWalk : private VolumeWalk {
public:
	// A walk stops early, leaving the index incomplete, once *cancel is set.
	explicit IndexWalk(VolumeIndex& index, const std::atomic<bool>* cancel = nullptr);

	// Walks everything below the root; the index must have its root read.
	void Run() { VolumeWalk::Run(); }

private:
	bool ReadChild(const Folder& folder, const Listing& listing, int fd, const char* leaf,
		Child* child) override;
	void Take(const Folder& folder, Listing& listing) override;
};

}	// namespace platform
