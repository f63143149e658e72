#include "EntryReader.h"

#include "AttributeNames.h"

#include <TypeConstants.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>

namespace platform {

namespace {

constexpr std::string_view kUserPrefix = "user.";
constexpr std::string_view kTypePrefix = "user.beos.type.";

}	// namespace


status_t
EntryReader::Read(const std::string& hostPath, bool readAttributes, EntryRecord* record)
{
	struct statx info;
	if (statx(AT_FDCWD, hostPath.c_str(), AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT,
			STATX_BASIC_STATS | STATX_BTIME, &info) != 0)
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
	record->hostDevice = makedev(info.stx_dev_major, info.stx_dev_minor);
	if (!readAttributes)
		return B_OK;
	record->attributes.clear();
	if (S_ISLNK(facts.mode))
		return B_OK;	// links carry no user attributes on Linux
	const status_t status = ReadAttributes(hostPath, &record->attributes);
	return status == B_ENTRY_NOT_FOUND ? status : B_OK;
}


status_t
EntryReader::ReadAttributes(const std::string& hostPath, std::string* packed)
{
	packed->clear();
	char small[1024];
	std::vector<char> large;
	char* names = small;
	ssize_t length = llistxattr(hostPath.c_str(), small, sizeof(small));
	while (length < 0 && errno == ERANGE) {
		const ssize_t needed = llistxattr(hostPath.c_str(), nullptr, 0);
		if (needed < 0)
			break;
		large.resize(size_t(needed) + 256);
		names = large.data();
		length = llistxattr(hostPath.c_str(), names, large.size());
	}
	if (length < 0)
		return errno == ENOENT ? B_ENTRY_NOT_FOUND : B_OK;

	// Companions first, so each value knows its type when it is read.
	std::vector<std::string_view> values;
	std::vector<std::pair<std::string_view, type_code>> types;
	for (ssize_t offset = 0; offset < length;) {
		const std::string_view name(names + offset);
		offset += ssize_t(name.size()) + 1;
		if (name.substr(0, kTypePrefix.size()) == kTypePrefix) {
			const std::string full(name);
			uint8 code[4];
			if (lgetxattr(hostPath.c_str(), full.c_str(), code, sizeof(code)) == 4) {
				types.emplace_back(name.substr(kTypePrefix.size()),
					(uint32(code[0]) << 24) | (uint32(code[1]) << 16)
						| (uint32(code[2]) << 8) | code[3]);
			}
		} else if (name.substr(0, kUserPrefix.size()) == kUserPrefix)
			values.push_back(name);
	}

	std::string buffer(256, '\0');
	AttributeNames& interned = AttributeNames::Default();
	for (const std::string_view name : values) {
		const std::string full(name);
		ssize_t size = lgetxattr(hostPath.c_str(), full.c_str(), buffer.data(), buffer.size());
		while (size < 0 && errno == ERANGE) {
			const ssize_t needed = lgetxattr(hostPath.c_str(), full.c_str(), nullptr, 0);
			if (needed < 0)
				break;
			buffer.resize(size_t(needed) + 64);
			size = lgetxattr(hostPath.c_str(), full.c_str(), buffer.data(), buffer.size());
		}
		if (size < 0) {
			if (errno == ENOENT)
				return B_ENTRY_NOT_FOUND;
			continue;	// removed meanwhile: the event that follows re-reads
		}
		const std::string_view attribute = name.substr(kUserPrefix.size());
		type_code type = B_STRING_TYPE;
		for (const auto& [typedName, code] : types) {
			if (typedName == attribute) {
				type = code;
				break;
			}
		}
		PackedAttributes::Append(*packed, interned.Intern(attribute), type,
			std::string_view(buffer.data(), size_t(size)));
	}
	*packed = PackedAttributes::Sorted(*packed);
	return B_OK;
}

}	// namespace platform
