// FolderMap: folder inode -> host path for every folder the platform has
// walked, watched or resolved, so that refs (which name a folder by its
// inode) find their folder's path.
//
// Threads: everything here may be called from any thread.
#pragma once

#include <SupportDefs.h>

#include <functional>
#include <memory>
#include <string>

#include <sys/types.h>

namespace platform {

// Moved() keeps descendants current; Lookup() checks that the path still
// holds that inode and otherwise asks the resolver (registered by the index,
// which knows every folder it watches) before giving up with
// B_ENTRY_NOT_FOUND.
class FolderMap {
public:
	using Resolver = std::function<bool(dev_t, ino_t, std::string*)>;

	static FolderMap& Default();

	// Ignored unless the path holds that folder right now, so a path found
	// before a move cannot undo the Moved() that followed it.
	void Remember(dev_t device, ino_t node, std::string hostPath);
	void Forget(dev_t device, ino_t node);
	// The folder now lives at newHostPath; folders remembered below its old
	// path move with it.
	void Moved(dev_t device, ino_t node, std::string newHostPath);
	// A volume's root is always found. A remembered path that no longer
	// holds the folder is kept (a Moved() may still be on its way) but not
	// returned.
	[[nodiscard]] status_t Lookup(dev_t device, ino_t node, std::string* hostPath);
	// Called without the map's lock held; it may call Remember.
	void SetResolver(Resolver resolver);
	void Clear();

	FolderMap();
	~FolderMap();
	FolderMap(const FolderMap&) = delete;
	FolderMap& operator=(const FolderMap&) = delete;

private:
	struct Data;
	std::unique_ptr<Data> fData;
};

inline void
SetFolderResolver(FolderMap::Resolver resolver)
{
	FolderMap::Default().SetResolver(std::move(resolver));
}

}	// namespace platform
