#include "EntryReader.h"

#include "AttributeNames.h"
#include "HostPaths.h"

#include <TypeConstants.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::string_view kUserPrefix = "user.";
constexpr std::string_view kTypePrefix = "user.beos.type.";
// What a value is first offered: icons and most texts fit.
constexpr size_t kValueRoom = 4096;

// The kernel's attribute calls relative to a folder (Linux 6.13 on), by
// number where the C library's headers are older than they are.
#if defined(SYS_getxattrat) && defined(SYS_listxattrat)
constexpr long kGetXattrAt = SYS_getxattrat;
constexpr long kListXattrAt = SYS_listxattrat;
#elif defined(__x86_64__) || defined(__aarch64__)
constexpr long kGetXattrAt = 464;
constexpr long kListXattrAt = 465;
#else
constexpr long kGetXattrAt = -1;
constexpr long kListXattrAt = -1;
#endif

// What getxattrat takes in place of the value and its size.
struct XattrArgs {
	alignas(8) uint64 value;
	uint32 size;
	uint32 flags;
};
static_assert(sizeof(XattrArgs) == 16);

// Set once a call says the kernel has no *xattrat calls; from then on every
// entry goes the other way.
std::atomic<bool> gNoXattrAt{kGetXattrAt < 0};

// The folder a FolderScope made this thread's working folder, or -1.
thread_local int tWorkingFolder = -1;
// Whether this thread has a working folder apart from the process's: 0 not
// asked yet, 1 it has, -1 the host refused.
thread_local int tOwnWorkingFolder = 0;


// The attributes of one entry, leaf in folder, never following a link. On
// a kernel without the *xattrat calls the l*xattr calls take the leaf alone
// in the thread's own working folder, or else the name /proc gives the
// folder's descriptor and the leaf: short whatever the depth.
class AttributeSource {
public:
	AttributeSource(int folder, const char* leaf) : fFolder(folder), fLeaf(leaf) {}

	ssize_t List(char* buffer, size_t size)
	{
		if (UseAtCalls()) {
			const long length = syscall(kListXattrAt, fFolder, fLeaf, AT_SYMLINK_NOFOLLOW,
				buffer, size);
			if (length >= 0 || errno != ENOSYS)
				return length;
			gNoXattrAt.store(true, std::memory_order_relaxed);
		}
		// The folder's own /proc name is a link to it: followed, not read.
		return *fLeaf == '\0' ? listxattr(Name(), buffer, size) : llistxattr(Name(), buffer, size);
	}

	ssize_t Get(const char* name, void* buffer, size_t size)
	{
		if (UseAtCalls()) {
			XattrArgs args{uint64(uintptr_t(buffer)), uint32(size), 0};
			const long length = syscall(kGetXattrAt, fFolder, fLeaf, AT_SYMLINK_NOFOLLOW, name,
				&args, sizeof(args));
			if (length >= 0 || errno != ENOSYS)
				return length;
			gNoXattrAt.store(true, std::memory_order_relaxed);
		}
		return *fLeaf == '\0' ? getxattr(Name(), name, buffer, size)
			: lgetxattr(Name(), name, buffer, size);
	}

private:
	// The folder itself (an empty leaf) may be open with O_PATH, which the
	// *xattrat calls refuse without a name: /proc names it.
	bool UseAtCalls() const
	{
		return fFolder != AT_FDCWD && *fLeaf != '\0'
			&& !gNoXattrAt.load(std::memory_order_relaxed);
	}

	const char* Name()
	{
		if (fFolder == AT_FDCWD || (fFolder == tWorkingFolder && *fLeaf != '\0'))
			return fLeaf;
		if (fProcName.empty()) {
			char prefix[32];
			snprintf(prefix, sizeof(prefix), "/proc/self/fd/%d", fFolder);
			fProcName = prefix;
			if (*fLeaf != '\0')
				fProcName.append("/").append(fLeaf);
		}
		return fProcName.c_str();
	}

	int fFolder;
	const char* fLeaf;
	std::string fProcName;
};


// A path too long for one host call, as its folder (opened piece by piece)
// and its last name.
[[nodiscard]] status_t
OpenFolderOf(std::string_view hostPath, UniqueFd* folder, std::string* leaf)
{
	while (hostPath.size() > 1 && hostPath.back() == '/')
		hostPath.remove_suffix(1);
	const size_t cut = hostPath.rfind('/');
	if (cut == std::string_view::npos)
		return B_NAME_TOO_LONG;	// one name longer than any the host takes
	leaf->assign(hostPath.substr(cut + 1));
	return OpenPath(cut == 0 ? std::string_view("/") : hostPath.substr(0, cut),
		O_PATH | O_DIRECTORY | O_CLOEXEC, 0, folder);
}


type_code
TypeCode(const uint8 code[4])
{
	return (uint32(code[0]) << 24) | (uint32(code[1]) << 16) | (uint32(code[2]) << 8) | code[3];
}


// The ids of the names this thread has met. Interning takes a lock every
// walking thread wants, and a volume has few names for its many entries;
// an id is never reused, so what is kept here never goes stale.
uint32
InternedName(std::string_view name)
{
	struct Hash {
		using is_transparent = void;
		size_t operator()(std::string_view text) const
		{
			return std::hash<std::string_view>()(text);
		}
	};
	constexpr size_t kMostKept = 4096;
	thread_local std::unordered_map<std::string, uint32, Hash, std::equal_to<>> kept;
	if (auto found = kept.find(name); found != kept.end())
		return found->second;
	const uint32 id = AttributeNames::Default().Intern(name);
	if (kept.size() >= kMostKept)
		kept.clear();
	kept.emplace(name, id);
	return id;
}


// One attribute read, before it is packed in name order.
struct ReadValue {
	uint32 name;
	type_code type;
	size_t offset;	// in the scratch's bytes
	size_t size;
};

// Kept per thread so an entry's reading allocates nothing once warm.
struct Scratch {
	std::vector<char> names;
	std::vector<const char*> values;
	std::vector<std::pair<std::string_view, type_code>> types;
	std::vector<ReadValue> read;
	std::vector<char> bytes;	// the values read, one after another
};

}	// namespace


EntryReader::FolderScope::FolderScope(int folder)
{
	if (!gNoXattrAt.load(std::memory_order_relaxed))
		return;	// the calls relative to a folder need no working folder
	if (tOwnWorkingFolder == 0)
		tOwnWorkingFolder = unshare(CLONE_FS) == 0 ? 1 : -1;
	if (tOwnWorkingFolder > 0 && fchdir(folder) == 0)
		tWorkingFolder = folder;
}


EntryReader::FolderScope::~FolderScope()
{
	// The descriptor's number may soon name another folder.
	tWorkingFolder = -1;
}


void
EntryReader::UseAtCallsForTesting(bool use)
{
	gNoXattrAt.store(!use || kGetXattrAt < 0, std::memory_order_relaxed);
}


status_t
EntryReader::Read(const std::string& hostPath, bool readAttributes, EntryRecord* record)
{
	if (hostPath.size() < PATH_MAX)
		return ReadAt(AT_FDCWD, hostPath.c_str(), readAttributes, record);
	UniqueFd folder;
	std::string leaf;
	if (const status_t status = OpenFolderOf(hostPath, &folder, &leaf); status != B_OK)
		return status;
	return ReadAt(folder.Get(), leaf.c_str(), readAttributes, record);
}


status_t
EntryReader::ReadAt(int folder, const char* leaf, bool readAttributes, EntryRecord* record)
{
	const int flags = AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT
		| (*leaf == '\0' ? AT_EMPTY_PATH : 0);
	struct statx info;
	if (statx(folder, leaf, flags, STATX_BASIC_STATS | STATX_BTIME, &info) != 0)
		return StatusFromErrno(errno);
	EntryFacts& facts = record->facts;
	facts.inode = info.stx_ino;
	facts.mode = info.stx_mode;
	facts.size = int64(info.stx_size);
	facts.modified = info.stx_mtime.tv_sec;
	const bool born = (info.stx_mask & STATX_BTIME) != 0;
	facts.created = born ? info.stx_btime.tv_sec : info.stx_ctime.tv_sec;
	// Without a birth time, the inode number alone says which node it is.
	facts.createdNanoseconds = born ? info.stx_btime.tv_nsec : EntryFacts::kUnknownBirth;
	facts.owner = info.stx_uid;
	facts.group = info.stx_gid;
	facts.links = info.stx_nlink;
	facts.statusChanged = int64(info.stx_ctime.tv_sec) * 1000000000 + info.stx_ctime.tv_nsec;
	record->hostDevice = makedev(info.stx_dev_major, info.stx_dev_minor);
	if (!readAttributes)
		return B_OK;
	record->attributes.clear();
	if (S_ISLNK(facts.mode))
		return B_OK;	// links carry no user attributes on Linux
	const status_t status = ReadAttributesAt(folder, leaf, &record->attributes);
	return status == B_ENTRY_NOT_FOUND ? status : B_OK;
}


status_t
EntryReader::ReadAttributesAt(int folder, const char* leaf, std::string* packed)
{
	packed->clear();
	thread_local Scratch scratch;
	AttributeSource source(folder, leaf);

	char small[1024];
	char* names = small;
	ssize_t length = source.List(small, sizeof(small));
	while (length < 0 && errno == ERANGE) {
		const ssize_t needed = source.List(nullptr, 0);
		if (needed < 0)
			break;
		scratch.names.resize(size_t(needed) + 256);
		names = scratch.names.data();
		length = source.List(names, scratch.names.size());
	}
	if (length < 0)
		return errno == ENOENT ? B_ENTRY_NOT_FOUND : B_OK;
	if (length == 0)
		return B_OK;

	// Companions first, so each value knows its type when it is read; a
	// companion is read only where the listing names one.
	scratch.values.clear();
	scratch.types.clear();
	for (ssize_t offset = 0; offset < length;) {
		const char* name = names + offset;
		const std::string_view view(name, strnlen(name, size_t(length - offset)));
		offset += ssize_t(view.size()) + 1;
		if (offset > length)
			break;	// a name cut off, not ended
		if (view.substr(0, kTypePrefix.size()) == kTypePrefix) {
			uint8 code[4];
			if (source.Get(name, code, sizeof(code)) == 4)
				scratch.types.emplace_back(view.substr(kTypePrefix.size()), TypeCode(code));
		} else if (view.substr(0, kUserPrefix.size()) == kUserPrefix)
			scratch.values.push_back(name);
	}

	scratch.read.clear();
	size_t used = 0;
	for (const char* name : scratch.values) {
		// Most values fit the room offered; a larger one is asked its size.
		// The host clears as much as it is offered, so the offer stays small.
		if (scratch.bytes.size() < used + kValueRoom)
			scratch.bytes.resize(used + kValueRoom);
		ssize_t size = source.Get(name, scratch.bytes.data() + used, kValueRoom);
		while (size < 0 && errno == ERANGE) {
			const ssize_t needed = source.Get(name, nullptr, 0);
			if (needed < 0)
				break;
			const size_t room = size_t(needed) + 64;
			if (scratch.bytes.size() < used + room)
				scratch.bytes.resize(used + room);
			size = source.Get(name, scratch.bytes.data() + used, room);
		}
		if (size < 0) {
			if (errno == ENOENT)
				return B_ENTRY_NOT_FOUND;
			continue;	// removed meanwhile: the event that follows re-reads
		}
		const std::string_view attribute = std::string_view(name).substr(kUserPrefix.size());
		type_code type = B_STRING_TYPE;
		for (const auto& [typedName, code] : scratch.types) {
			if (typedName == attribute) {
				type = code;
				break;
			}
		}
		scratch.read.push_back(ReadValue{InternedName(attribute), type, used, size_t(size)});
		used += size_t(size);
	}

	std::sort(scratch.read.begin(), scratch.read.end(),
		[](const ReadValue& a, const ReadValue& b) { return a.name < b.name; });
	packed->reserve(used + scratch.read.size() * 12);
	for (const ReadValue& value : scratch.read) {
		PackedAttributes::Append(*packed, value.name, value.type,
			std::string_view(scratch.bytes.data() + value.offset, value.size));
	}
	return B_OK;
}

}	// namespace platform
