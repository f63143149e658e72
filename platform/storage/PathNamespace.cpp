// The path namespace and the volume table: one lazily built state behind one
// lock, rebuilt only by ResetStorageForTesting.

#include <StorageTesting.h>

#include "PathNamespace.h"
#include "FolderMap.h"
#include "HostPaths.h"
#include "MountTable.h"
#include "RefusedVolumes.h"
#include "VolumeTable.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace platform {

namespace {

#ifndef RAMFS_MAGIC
#define RAMFS_MAGIC 0x858458f6
#endif

struct StorageState {
	std::mutex lock;
	bool built = false;
	std::string bootHost;
	std::vector<std::unique_ptr<VolumeInfo>> roster;
	std::map<std::string, std::unique_ptr<VolumeInfo>> implicit;	// by mount point
	dev_t nextImplicit = kImplicitDeviceBase;
	int32 refused = 0;	// HOLLISK_VOLUMES items not taken
	// Tables replaced by a reset: callers may still hold their pointers.
	std::vector<std::unique_ptr<VolumeInfo>> retired;
	MountTable mounts;
};

StorageState&
State()
{
	static StorageState* state = new StorageState;	// never destroyed: used at exit
	return *state;
}

bool
IsInside(std::string_view path, std::string_view root)
{
	if (root == "/")
		return !path.empty() && path[0] == '/';
	return path.size() >= root.size() && path.compare(0, root.size(), root) == 0
		&& (path.size() == root.size() || path[root.size()] == '/');
}

// An absolute path with ".", ".." and doubled slashes resolved by its text.
std::string
LexicalPath(std::string_view path)
{
	std::vector<std::string_view> parts;
	size_t start = 0;
	while (start <= path.size()) {
		size_t slash = path.find('/', start);
		if (slash == std::string_view::npos)
			slash = path.size();
		std::string_view part = path.substr(start, slash - start);
		if (part == "..") {
			if (!parts.empty())
				parts.pop_back();
		} else if (!part.empty() && part != ".")
			parts.push_back(part);
		start = slash + 1;
	}
	std::string result;
	for (std::string_view part : parts) {
		result += '/';
		result += part;
	}
	return result.empty() ? std::string("/") : result;
}

std::string
CurrentFolder()
{
	std::string folder;
	return CurrentHostFolder(&folder) == B_OK ? folder : std::string("/");
}

std::string
MakeAbsolute(std::string path)
{
	if (!path.empty() && path[0] == '/')
		return path;
	return CurrentFolder() + "/" + path;
}

// mkdir -p; failures show up later when the folder is used.
void
MakeFolders(const std::string& path)
{
	for (size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
		std::string part = path.substr(0, slash);
		if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
			return;
		if (slash == std::string::npos)
			return;
	}
}

std::string
Canonical(const std::string& path)
{
	char* real = realpath(path.c_str(), nullptr);
	if (real == nullptr)
		return path;
	std::string result = real;
	free(real);
	return result;
}

std::string
DefaultBootFolder()
{
	const char* boot = getenv("HOLLISK_BOOT");
	if (boot != nullptr && boot[0] != '\0')
		return MakeAbsolute(boot);
	std::string data;
	const char* xdg = getenv("XDG_DATA_HOME");
	if (xdg != nullptr && xdg[0] == '/')
		data = xdg;
	else {
		const char* home = getenv("HOME");
		data = std::string(home != nullptr && home[0] == '/' ? home : "/tmp")
			+ "/.local/share";
	}
	return data + "/hollisk/boot";
}

bool
LiesInMemory(const std::string& path)
{
	struct statfs info;
	if (statfs(path.c_str(), &info) != 0)
		return false;
	return info.f_type == TMPFS_MAGIC || uint32(info.f_type) == uint32(RAMFS_MAGIC);
}

std::unique_ptr<VolumeInfo>
MakeVolume(StorageState& state, dev_t device, const std::string& hostRoot,
	const struct stat& st, bool roster)
{
	auto volume = std::make_unique<VolumeInfo>();
	volume->device = device;
	volume->hostRoot = hostRoot;
	volume->rootInode = st.st_ino;
	volume->hostDevice = st.st_dev;
	volume->persistent = !LiesInMemory(hostRoot);
	volume->knowsQuery = roster;
	if (device == kBootDevice)
		volume->platformRoot = "/boot";
	else if (IsInside(hostRoot, state.bootHost))
		volume->platformRoot = "/boot" + hostRoot.substr(state.bootHost.size());
	else
		volume->platformRoot = hostRoot;
	size_t slash = volume->platformRoot.rfind('/');
	volume->name = volume->platformRoot == "/"
		? "/" : volume->platformRoot.substr(slash + 1);
	// Asking for an attribute nobody sets tells whether there can be any.
	volume->knowsAttr = !(getxattr(hostRoot.c_str(), "user.hollisk.probe", nullptr, 0) < 0
		&& (errno == ENOTSUP || errno == EOPNOTSUPP));
	MountEntry described;
	const MountEntry* mount = state.mounts.MountFor(hostRoot);
	if (mount == nullptr) {
		described = MountTable::Describe(hostRoot, st.st_dev);
		mount = &described;
	}
	volume->hostSource = mount->source;
	volume->hostFsType = mount->fsType;
	return volume;
}

void
Build(StorageState& state)
{
	if (state.built)
		return;
	state.built = true;
	state.mounts.Refresh();

	std::string boot = DefaultBootFolder();
	// The folders every boot volume has: the user's home, and the system
	// folder whose entries (the file manager's among them) are named by refs.
	MakeFolders(boot + "/home");
	MakeFolders(boot + "/beos/system");
	state.bootHost = Canonical(boot);
	struct stat st;
	if (stat(state.bootHost.c_str(), &st) != 0) {
		fprintf(stderr, "hollisk: cannot use the boot folder %s: %s\n",
			state.bootHost.c_str(), StatusText(StatusFromErrno(errno)));
		st = {};
	}
	state.roster.push_back(MakeVolume(state, kBootDevice, state.bootHost, st, true));

	const char* list = getenv("HOLLISK_VOLUMES");
	std::string_view rest = list != nullptr ? list : "";
	while (!rest.empty()) {
		size_t colon = rest.find(':');
		std::string item(rest.substr(0, colon));
		rest = colon == std::string_view::npos ? "" : rest.substr(colon + 1);
		if (item.empty())
			continue;
		std::string root = Canonical(MakeAbsolute(item));
		if (stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
			fprintf(stderr, "hollisk: volume %s refused: not a folder\n", item.c_str());
			state.refused++;
			continue;
		}
		// A volume inside another is allowed, as a mount inside a mount:
		// the outer one's index leaves the inner one's folder out. Only the
		// same folder twice is refused.
		const VolumeInfo* clash = nullptr;
		for (const auto& other : state.roster) {
			if (other->hostRoot == root) {
				clash = other.get();
				break;
			}
		}
		if (clash != nullptr) {
			fprintf(stderr, "hollisk: volume %s refused: the same folder as the volume at %s\n",
				item.c_str(), clash->platformRoot.c_str());
			state.refused++;
			continue;
		}
		dev_t device = dev_t(state.roster.size() + 1);
		state.roster.push_back(MakeVolume(state, device, root, st, true));
	}
}

const VolumeInfo*
RosterVolumeFor(StorageState& state, std::string_view hostPath)
{
	// The innermost volume holding the path: volumes may nest.
	const VolumeInfo* found = nullptr;
	for (const auto& volume : state.roster) {
		if (IsInside(hostPath, volume->hostRoot)
			&& (found == nullptr || volume->hostRoot.size() > found->hostRoot.size()))
			found = volume.get();
	}
	return found;
}

const VolumeInfo*
ImplicitVolumeFor(StorageState& state, std::string_view hostPath)
{
	state.mounts.RefreshIfOld();
	const MountEntry* mount = state.mounts.MountFor(hostPath);
	std::string root = mount != nullptr ? mount->mountPoint : std::string("/");
	auto found = state.implicit.find(root);
	if (found != state.implicit.end())
		return found->second.get();
	struct stat st;
	if (stat(root.c_str(), &st) != 0)
		st = {};
	auto volume = MakeVolume(state, state.nextImplicit++, root, st, false);
	const VolumeInfo* result = volume.get();
	state.implicit.emplace(root, std::move(volume));
	return result;
}

}	// namespace


std::string
BootHostRoot()
{
	StorageState& state = State();
	std::lock_guard guard(state.lock);
	Build(state);
	return state.bootHost;
}


std::string
HostPath(std::string_view platformPath)
{
	if (!IsInside(platformPath, "/boot"))
		return std::string(platformPath);
	// "/boot/.." is the platform's root, not the host folder above the boot
	// folder: dot components are resolved here, before the translation.
	if (platformPath.find("/.") != std::string_view::npos) {
		std::string lexical = LexicalPath(platformPath);
		if (!IsInside(lexical, "/boot"))
			return lexical;
		return BootHostRoot() + lexical.substr(5);
	}
	return BootHostRoot() + std::string(platformPath.substr(5));
}


std::string
PlatformPath(std::string_view hostPath)
{
	std::string boot = BootHostRoot();
	if (!IsInside(hostPath, boot))
		return std::string(hostPath);
	return "/boot" + std::string(hostPath.substr(boot.size()));
}


void
ResetStorageForTesting()
{
	StorageState& state = State();
	{
		std::lock_guard guard(state.lock);
		for (auto& volume : state.roster)
			state.retired.push_back(std::move(volume));
		for (auto& [root, volume] : state.implicit)
			state.retired.push_back(std::move(volume));
		state.roster.clear();
		state.implicit.clear();
		state.nextImplicit = kImplicitDeviceBase;
		state.refused = 0;
		state.built = false;
		Build(state);
	}
	FolderMap::Default().Clear();
}


const VolumeInfo*
VolumeByDevice(dev_t device)
{
	StorageState& state = State();
	std::lock_guard guard(state.lock);
	Build(state);
	for (const auto& volume : state.roster) {
		if (volume->device == device)
			return volume.get();
	}
	for (const auto& [root, volume] : state.implicit) {
		if (volume->device == device)
			return volume.get();
	}
	return nullptr;
}


const VolumeInfo*
VolumeForHostPath(std::string_view hostPath)
{
	if (hostPath.empty() || hostPath[0] != '/')
		return nullptr;
	StorageState& state = State();
	std::lock_guard guard(state.lock);
	Build(state);
	if (const VolumeInfo* volume = RosterVolumeFor(state, hostPath))
		return volume;
	return ImplicitVolumeFor(state, hostPath);
}


const VolumeInfo*
VolumeForHostNode(std::string_view hostPath, dev_t hostDevice)
{
	if (hostPath.empty() || hostPath[0] != '/')
		return nullptr;
	StorageState& state = State();
	std::lock_guard guard(state.lock);
	Build(state);
	const VolumeInfo* volume = RosterVolumeFor(state, hostPath);
	if (volume == nullptr)
		return ImplicitVolumeFor(state, hostPath);
	if (hostDevice == volume->hostDevice)
		return volume;
	// Another device: a mount inside the volume, or only a file system (such
	// as overlayfs) that reports other devices for some of its nodes. The
	// mount table tells which.
	state.mounts.RefreshIfOld();
	const MountEntry* mount = state.mounts.MountFor(hostPath);
	if (mount != nullptr && mount->mountPoint != volume->hostRoot
		&& IsInside(mount->mountPoint, volume->hostRoot))
		return ImplicitVolumeFor(state, hostPath);
	return volume;
}


std::vector<VolumeInfo>
RosterVolumes()
{
	StorageState& state = State();
	std::lock_guard guard(state.lock);
	Build(state);
	std::vector<VolumeInfo> result;
	for (const auto& volume : state.roster)
		result.push_back(*volume);
	return result;
}


int32
CountRefusedVolumes()
{
	StorageState& state = State();
	std::lock_guard guard(state.lock);
	Build(state);
	return state.refused;
}


std::vector<VolumeInfo>
QueryVolumes()
{
	std::vector<VolumeInfo> result = RosterVolumes();
	std::erase_if(result, [](const VolumeInfo& volume) { return !volume.knowsQuery; });
	return result;
}


std::vector<VolumeInfo>
VolumesInside(std::string_view hostRoot)
{
	std::vector<VolumeInfo> result = RosterVolumes();
	std::erase_if(result, [&](const VolumeInfo& volume) {
		return volume.hostRoot == hostRoot || !IsInside(volume.hostRoot, hostRoot);
	});
	return result;
}

}	// namespace platform
