// EntryRecord: what the index knows of one entry (stat facts and attributes),
// as read from the host and as kept in the EntryTable.
//
// Attributes are packed into one string, sorted by interned name id, each
// as [name id][type][size][size bytes]: the name id and the size as base-128
// varints, the type as one byte naming a common type code or 0xff and the
// four bytes of the code in host order. Most headers take three bytes, where
// twelve would spell every number out; one string per entry, whatever the
// number of attributes.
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
	// With the inode and the birth time, what tells two lives of an inode
	// apart: the host reuses an inode number as soon as it is free.
	// kUnknownBirth where the host keeps no birth time.
	uint32 createdNanoseconds = 0;
	// How many links the node has (0: not known); not a difference anyone is
	// told of, but it says which entries may change through another name.
	uint32 links = 0;
	// When the node's status (attributes included) last changed, in
	// nanoseconds: a node whose time and size are as read before has the
	// attributes read before.
	int64 statusChanged = 0;

	static constexpr uint32 kUnknownBirth = UINT32_MAX;

	bool operator==(const EntryFacts&) const = default;
};

// Whether two records describe the same life of the same node, not a node
// made later with the number of one deleted.
inline bool
SameNode(const EntryFacts& a, const EntryFacts& b)
{
	if (a.inode != b.inode || (a.mode & 0170000) != (b.mode & 0170000))
		return false;
	if (a.createdNanoseconds == EntryFacts::kUnknownBirth
		|| b.createdNanoseconds == EntryFacts::kUnknownBirth)
		return true;
	return a.created == b.created && a.createdNanoseconds == b.createdNanoseconds;
}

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
