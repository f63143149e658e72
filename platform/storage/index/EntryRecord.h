// EntryRecord: what the index knows of one entry (stat facts and attributes),
// as read from the host and as kept in the EntryTable.
//
// Attributes are packed into one string, sorted by interned name id:
// [uint32 name id][uint32 type code][uint32 size][size bytes] ... in host
// byte order; one allocation per entry, whatever the number of attributes.
#pragma once

#include <SupportDefs.h>

#include <string>
#include <string_view>

namespace platform {

struct EntryFacts {
	uint64 inode = 0;
	int64 size = 0;
	int64 modified = 0;
	int64 created = 0;
	uint32 mode = 0;
	uint32 owner = 0;
	uint32 group = 0;

	bool operator==(const EntryFacts&) const = default;
};

struct EntryRecord {
	EntryFacts facts;
	std::string attributes;
	uint64 hostDevice = 0;	// read, not kept: mounts inside a volume are left out
};

// Walks packed attributes: Next returns false at the end.
class PackedAttributes {
public:
	explicit PackedAttributes(std::string_view packed) : fPacked(packed) {}

	bool Next(uint32* name, type_code* type, std::string_view* data);
	static bool Find(std::string_view packed, uint32 name, type_code* type,
		std::string_view* data);
	static void Append(std::string& packed, uint32 name, type_code type,
		std::string_view data);
	// Sorts by name id (appending may come in any order).
	static std::string Sorted(std::string_view packed);

private:
	std::string_view fPacked;
	size_t fOffset = 0;
};

}	// namespace platform
