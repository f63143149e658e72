// Refs for host paths and back: canonical folders, links followed on
// request, and the folder map fed with every folder a ref names.

#include "FolderMap.h"
#include "HostPaths.h"
#include "HostRefs.h"
#include "PathNamespace.h"
#include "VolumeTable.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kMaxLinkHops = 40;

std::string
Join(const std::string& folder, std::string_view leaf)
{
	std::string result = folder;
	if (result.empty() || result.back() != '/')
		result += '/';
	result += leaf;
	return result;
}

[[nodiscard]] status_t
SplitCanonical(std::string path, std::string* folder, std::string* leaf)
{
	if (path.empty())
		return B_BAD_VALUE;
	if (path[0] != '/') {
		std::string current;
		if (status_t status = CurrentHostFolder(&current); status != B_OK)
			return status;
		path = Join(current, path);
	}
	while (path.size() > 1 && path.back() == '/')
		path.pop_back();
	size_t slash = path.rfind('/');
	std::string leafPart = path.substr(slash + 1);
	if (path == "/" || leafPart == "." || leafPart == "..") {
		std::string real;
		if (status_t status = CanonicalFolder(path, &real); status != B_OK)
			return status;
		if (real == "/") {
			*folder = "/";
			*leaf = ".";
			return B_OK;
		}
		path = real;
		slash = path.rfind('/');
		leafPart = path.substr(slash + 1);
	}
	std::string folderPart = slash == 0 ? std::string("/") : path.substr(0, slash);
	if (status_t status = CanonicalFolder(folderPart, folder); status != B_OK)
		return status;
	*leaf = std::move(leafPart);
	return B_OK;
}

}	// namespace


status_t
CanonicalEntryPath(std::string_view hostPath, bool traverseLeaf, std::string* folder,
	std::string* leaf)
{
	if (status_t status = SplitCanonical(std::string(hostPath), folder, leaf);
			status != B_OK)
		return status;
	if (!traverseLeaf)
		return B_OK;
	for (int hop = 0; hop < kMaxLinkHops; hop++) {
		if (*leaf == ".")
			return B_OK;
		std::string path = Join(*folder, *leaf);
		struct stat st;
		if (StatPath(path, &st, false) != B_OK || !S_ISLNK(st.st_mode))
			return B_OK;	// the final target, existing or not
		std::string target;
		if (status_t status = ReadLinkPath(path, &target); status != B_OK)
			return status;
		std::string next = !target.empty() && target[0] == '/' ? target : Join(*folder, target);
		if (status_t status = SplitCanonical(next, folder, leaf); status != B_OK)
			return status;
	}
	return B_LINK_LIMIT;
}


dev_t
VolumeIdFor(std::string_view hostPath, const struct stat& st)
{
	const VolumeInfo* volume = VolumeForHostNode(hostPath, st.st_dev);
	return volume != nullptr ? volume->device : -1;
}


node_ref
NodeRefFor(const struct stat& st, dev_t volume)
{
	return node_ref(volume, st.st_ino);
}


status_t
RefForCanonicalEntry(const std::string& folder, const std::string& leaf, entry_ref* ref)
{
	std::string namedFolder = folder, name = leaf;
	// The boot volume's root is named from the platform's "/", like any other
	// entry of the root folder.
	if (name != "." && Join(folder, name) == BootHostRoot()) {
		namedFolder = "/";
		name = "boot";
	}
	struct stat st;
	if (status_t status = StatPath(namedFolder, &st, true); status != B_OK)
		return status;
	dev_t device = VolumeIdFor(namedFolder, st);
	FolderMap::Default().Remember(device, st.st_ino, namedFolder);
	entry_ref result(device, st.st_ino, name.c_str());
	if (result.name == nullptr)
		return B_NO_MEMORY;
	*ref = std::move(result);
	return B_OK;
}


status_t
RefForHostPath(std::string_view hostPath, entry_ref* ref, bool traverseLeaf)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	std::string folder, leaf;
	if (status_t status = CanonicalEntryPath(hostPath, traverseLeaf, &folder, &leaf);
			status != B_OK)
		return status;
	return RefForCanonicalEntry(folder, leaf, ref);
}


status_t
HostPathForRef(const entry_ref& ref, std::string* hostPath)
{
	if (ref.name == nullptr || ref.name[0] == '\0' || strchr(ref.name, '/') != nullptr)
		return B_BAD_VALUE;
	std::string folder;
	if (status_t status = FolderMap::Default().Lookup(ref.device, ref.directory, &folder);
			status != B_OK)
		return status;
	if (strcmp(ref.name, ".") == 0) {
		*hostPath = std::move(folder);
		return B_OK;
	}
	if (strcmp(ref.name, "..") == 0) {
		size_t slash = folder.rfind('/');
		*hostPath = slash == 0 ? std::string("/") : folder.substr(0, slash);
		return B_OK;
	}
	// Joined in the platform's namespace, so ("/", "boot") is the boot volume.
	*hostPath = HostPath(Join(PlatformPath(folder), ref.name));
	return B_OK;
}

}	// namespace platform
