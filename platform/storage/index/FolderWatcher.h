// FolderWatcher: how an index asks for change events on its folders, kept
// apart so that the index reads as platform code and the host's mechanism
// lives in one place (IndexServiceInotify.cpp).
#pragma once

#include <string>

namespace platform {

class FolderWatcher {
public:
	virtual ~FolderWatcher() = default;
	// A watch id (>= 0), kNoRoom when the host has no watch left, or -1
	// (the folder is gone or unreadable); safe from several threads at once.
	virtual int AddWatch(const std::string& hostPath, dev_t device) = 0;

	static constexpr int kNoRoom = -2;
	virtual void RemoveWatch(int watch) = 0;
};

}	// namespace platform
