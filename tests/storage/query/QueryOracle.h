// A reference of what a volume holds, read straight from the host (walk,
// lstat/statx, extended attributes), and predicates written as plain C++
// beside their query text: the oracle the query engine is checked against.
#pragma once

#include <SupportDefs.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace storagetest {

struct ReferenceEntry {
	uint64 folder = 0;
	std::string leaf;
	uint64 node = 0;
	bool regular = false;
	int64 size = 0;
	int64 modified = 0;
	int64 created = 0;
	// name -> (type code, bytes)
	std::map<std::string, std::pair<uint32, std::string>> attributes;

	std::optional<std::string> Text(const std::string& name) const
	{
		auto found = attributes.find(name);
		if (found == attributes.end() || found->second.first != FourCC("CSTR"))
			return std::nullopt;
		const std::string& bytes = found->second.second;
		return bytes.substr(0, bytes.find('\0'));
	}
	template<typename T>
	std::optional<T> Number(const std::string& name, uint32 type) const
	{
		auto found = attributes.find(name);
		if (found == attributes.end() || found->second.first != type
			|| found->second.second.size() != sizeof(T))
			return std::nullopt;
		T value;
		memcpy(&value, found->second.second.data(), sizeof(T));
		return value;
	}
};

using EntryKey = std::pair<uint64, std::string>;	// (folder inode, leaf)


inline std::vector<ReferenceEntry>
ReadReference(const std::string& root)
{
	std::vector<ReferenceEntry> entries;
	std::error_code error;
	for (auto it = std::filesystem::recursive_directory_iterator(root,
			std::filesystem::directory_options::skip_permission_denied, error);
			it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
		if (error)
			break;
		const std::string path = it->path().string();
		struct statx info;
		if (statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME,
				&info) != 0)
			continue;
		struct stat parent;
		if (stat(it->path().parent_path().c_str(), &parent) != 0)
			continue;
		ReferenceEntry entry;
		entry.folder = parent.st_ino;
		entry.leaf = it->path().filename().string();
		entry.node = info.stx_ino;
		entry.regular = S_ISREG(info.stx_mode);
		entry.size = int64(info.stx_size);
		entry.modified = info.stx_mtime.tv_sec;
		entry.created = (info.stx_mask & STATX_BTIME) ? info.stx_btime.tv_sec
			: info.stx_ctime.tv_sec;
		if (!S_ISLNK(info.stx_mode)) {
			char names[4096];
			const ssize_t length = llistxattr(path.c_str(), names, sizeof(names));
			for (ssize_t offset = 0; length > 0 && offset < length;) {
				const std::string name(names + offset);
				offset += ssize_t(name.size()) + 1;
				if (name.rfind("user.", 0) != 0 || name.rfind("user.beos.type.", 0) == 0)
					continue;
				char value[4096];
				const ssize_t size = lgetxattr(path.c_str(), name.c_str(), value, sizeof(value));
				if (size < 0)
					continue;
				uint32 type = FourCC("CSTR");
				uint8 code[4];
				const std::string typeName = "user.beos.type." + name.substr(5);
				if (lgetxattr(path.c_str(), typeName.c_str(), code, 4) == 4)
					type = (uint32(code[0]) << 24) | (uint32(code[1]) << 16)
						| (uint32(code[2]) << 8) | code[3];
				entry.attributes[name.substr(5)] = {type, std::string(value, size_t(size))};
			}
		}
		entries.push_back(std::move(entry));
	}
	return entries;
}


struct OraclePredicate {
	const char* text;
	std::function<bool(const ReferenceEntry&)> matches;
	// One of the few the live tests watch: each costs them a live query, and
	// a fresh fetch every time they check.
	bool live = false;
};


inline std::set<EntryKey>
ReferenceMatches(const std::vector<ReferenceEntry>& entries, const OraclePredicate& predicate)
{
	std::set<EntryKey> keys;
	for (const ReferenceEntry& entry : entries) {
		if (predicate.matches(entry))
			keys.emplace(entry.folder, entry.leaf);
	}
	return keys;
}


inline int64
LocalMidnightOffset(int days, int years = 0)
{
	const time_t now = time(nullptr);
	struct tm local;
	localtime_r(&now, &local);
	local.tm_hour = local.tm_min = local.tm_sec = 0;
	local.tm_mday += days;
	local.tm_year += years;
	local.tm_isdst = -1;
	return int64(mktime(&local));
}


inline int64
LocalDate(int year, int month, int day)
{
	struct tm local = {};
	local.tm_year = year - 1900;
	local.tm_mon = month - 1;
	local.tm_mday = day;
	local.tm_isdst = -1;
	return int64(mktime(&local));
}


// The first character of a name, a UTF-8 sequence read whole.
inline uint32
FirstCharacter(const std::string& text, size_t* length)
{
	const auto byte = [&](size_t i) { return uint8(text[i]); };
	if (text.empty()) {
		*length = 0;
		return 0;
	}
	if (byte(0) >= 0xc2 && byte(0) < 0xe0 && text.size() >= 2 && (byte(1) & 0xc0) == 0x80) {
		*length = 2;
		return ((byte(0) & 0x1f) << 6) | (byte(1) & 0x3f);
	}
	*length = 1;
	return byte(0);
}

}	// namespace storagetest
