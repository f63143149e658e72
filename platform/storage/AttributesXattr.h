// The attribute primitives: a node's attributes kept in the host's extended
// attributes.
//
// Attribute NAME is the extended attribute "user.NAME" holding exactly its
// bytes; its type code is in the companion "user.beos.type.NAME" (4 bytes,
// big-endian) unless it is B_STRING_TYPE, which is what no companion means.
// Companions and names outside "user." never show in listings, so an
// attribute may not itself be called "beos.type.something".
//
// Targets are an open fd (not O_PATH) when fd >= 0, else a host path;
// follow = false works on a link itself, where Linux allows no user
// attributes: reads find nothing, writes give B_UNSUPPORTED. A node open
// only as O_PATH is reached through "/proc/self/fd/N" with follow = true.
//
// Errors: a missing attribute is B_ENTRY_NOT_FOUND; "user.NAME" (or its
// companion, for a typed value) longer than XATTR_NAME_MAX is B_NAME_TOO_LONG;
// a value the file system cannot hold is B_FILE_TOO_LARGE and leaves the old
// value and type as they were; a file system without attributes gives
// B_UNSUPPORTED; the rest via StatusFromErrno.
//
// Threads: everything here may be called from any thread.
#pragma once

#include <SupportDefs.h>

#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace platform {

struct AttrTarget {
	std::string path;
	bool follow = true;
	int fd = -1;
};

[[nodiscard]] status_t ReadAttrType(const AttrTarget& target, const char* name,
	type_code* type);
// The whole value; B_ENTRY_NOT_FOUND when missing.
[[nodiscard]] status_t ReadAttrData(const AttrTarget& target, const char* name,
	std::string* data);
// As much as fits into buffer (length > 0), in one host call:
// B_BUFFER_OVERFLOW, and nothing read, when the value is longer.
[[nodiscard]] status_t ReadAttrInto(const AttrTarget& target, const char* name, void* buffer,
	size_t length, ssize_t* read);
[[nodiscard]] status_t ReadAttrSize(const AttrTarget& target, const char* name,
	off_t* size);
// Replaces the whole value and its type: data first, then the type, and the
// old value and type come back if either step fails.
[[nodiscard]] status_t WriteAttrData(const AttrTarget& target, const char* name,
	type_code type, std::string_view data);
[[nodiscard]] status_t RemoveAttrData(const AttrTarget& target, const char* name);
// Attribute names, companions and non-user names left out, in the host's order.
[[nodiscard]] status_t ListAttrNames(const AttrTarget& target,
	std::vector<std::string>* names);
// The same, and in typed (when given) the names that have a type companion,
// from one listing: one host call where the listing is short.
[[nodiscard]] status_t ListAttrNamesAndTyped(const AttrTarget& target,
	std::vector<std::string>* names, std::vector<std::string>* typed);

}	// namespace platform
