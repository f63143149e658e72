// The folder map: two indexes over the same records, by node for lookups and
// by path so a moved folder's descendants are found as one range.

#include "FolderMap.h"
#include "HostPaths.h"
#include "VolumeTable.h"

#include <map>
#include <mutex>

#include <sys/stat.h>

namespace platform {

namespace {

using FolderKey = std::pair<dev_t, ino_t>;

bool
HoldsFolder(const std::string& path, ino_t node)
{
	struct stat st;
	return StatPath(path, &st, true) == B_OK && st.st_ino == node && S_ISDIR(st.st_mode);
}

}	// namespace


struct FolderMap::Data {
	std::mutex lock;
	std::map<FolderKey, std::string> byNode;
	std::multimap<std::string, FolderKey> byPath;
	Resolver resolver;

	void ErasePath(const std::string& path, const FolderKey& key)
	{
		auto [begin, end] = byPath.equal_range(path);
		for (auto it = begin; it != end; ++it) {
			if (it->second == key) {
				byPath.erase(it);
				return;
			}
		}
	}

	void Set(const FolderKey& key, std::string path)
	{
		auto found = byNode.find(key);
		if (found != byNode.end()) {
			if (found->second == path)
				return;
			ErasePath(found->second, key);
			found->second = path;
		} else
			byNode.emplace(key, path);
		byPath.emplace(std::move(path), key);
	}
};


FolderMap::FolderMap()
	:
	fData(std::make_unique<Data>())
{
}


FolderMap::~FolderMap() = default;


FolderMap&
FolderMap::Default()
{
	// Never destroyed: threads may still resolve refs while the process exits.
	static FolderMap* map = new FolderMap;
	return *map;
}


void
FolderMap::Remember(dev_t device, ino_t node, std::string hostPath)
{
	std::lock_guard guard(fData->lock);
	auto found = fData->byNode.find({device, node});
	if (found != fData->byNode.end() && found->second == hostPath)
		return;
	// Checked under the lock: a path found before a move must not undo the
	// Moved() that followed it.
	if (!HoldsFolder(hostPath, node))
		return;
	fData->Set({device, node}, std::move(hostPath));
}


void
FolderMap::Forget(dev_t device, ino_t node)
{
	std::lock_guard guard(fData->lock);
	auto found = fData->byNode.find({device, node});
	if (found == fData->byNode.end())
		return;
	fData->ErasePath(found->second, found->first);
	fData->byNode.erase(found);
}


void
FolderMap::Moved(dev_t device, ino_t node, std::string newHostPath)
{
	std::lock_guard guard(fData->lock);
	FolderKey key{device, node};
	auto found = fData->byNode.find(key);
	if (found == fData->byNode.end()) {
		fData->Set(key, std::move(newHostPath));
		return;
	}
	std::string oldPath = found->second;
	if (oldPath == newHostPath)
		return;
	// Descendants: every path in [old + "/", old + "0"), '0' following '/'.
	std::string prefix = oldPath == "/" ? "/" : oldPath + "/";
	std::vector<std::pair<FolderKey, std::string>> moved;
	for (auto it = fData->byPath.lower_bound(prefix);
			it != fData->byPath.end() && it->first.compare(0, prefix.size(), prefix) == 0;
			++it) {
		if (it->second.first == device)
			moved.emplace_back(it->second, it->first);
	}
	std::string newPrefix = newHostPath == "/" ? "/" : newHostPath + "/";
	for (auto& [childKey, childPath] : moved)
		fData->Set(childKey, newPrefix + childPath.substr(prefix.size()));
	fData->Set(key, std::move(newHostPath));
}


status_t
FolderMap::Lookup(dev_t device, ino_t node, std::string* hostPath)
{
	Resolver resolver;
	std::string known;
	{
		std::lock_guard guard(fData->lock);
		auto found = fData->byNode.find({device, node});
		if (found != fData->byNode.end())
			known = found->second;
		resolver = fData->resolver;
	}
	// Trust the path only while it still holds this folder; looked at
	// without the lock, which every thread resolving a ref takes. A stale
	// one stays: the Moved() of a move in progress may still fix it.
	if (!known.empty() && HoldsFolder(known, node)) {
		*hostPath = std::move(known);
		return B_OK;
	}
	// A volume's root is always known.
	if (const VolumeInfo* volume = VolumeByDevice(device)) {
		if (volume->rootInode == node) {
			Remember(device, node, volume->hostRoot);
			*hostPath = volume->hostRoot;
			return B_OK;
		}
	}
	std::string resolved;
	if (resolver && resolver(device, node, &resolved)) {
		if (HoldsFolder(resolved, node)) {
			Remember(device, node, resolved);
			*hostPath = std::move(resolved);
			return B_OK;
		}
	}
	return B_ENTRY_NOT_FOUND;
}


void
FolderMap::SetResolver(Resolver resolver)
{
	std::lock_guard guard(fData->lock);
	fData->resolver = std::move(resolver);
}


void
FolderMap::Clear()
{
	std::lock_guard guard(fData->lock);
	fData->byNode.clear();
	fData->byPath.clear();
}

}	// namespace platform
