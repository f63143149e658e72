// Sets of matching entries from three sources that must agree: the host
// itself read with lstat and extended attributes (the oracle), a fresh
// fetch, and a live set. Each entry is (folder inode, leaf) with its node,
// so two links of one node are two entries; differences are spelled with
// paths inside the volume, so a failure says what went wrong where.
#pragma once

#include "../query/QueryOracle.h"

#include <SupportDefs.h>

#include <map>
#include <string>
#include <vector>

namespace exacttest {

using storagetest::EntryKey;
using storagetest::OraclePredicate;
using storagetest::ReferenceEntry;

// (folder inode, leaf) -> node
using EntryMap = std::map<EntryKey, uint64>;


// The matching entries of what the volume holds now. A missing root reads
// as an empty volume.
EntryMap OracleEntries(const std::vector<ReferenceEntry>& reference,
	const OraclePredicate& predicate);

// A fresh fetch of the predicate on the boot volume; a fetch that fails
// gives no entries and its status.
EntryMap FetchEntries(const char* predicate, status_t* status = nullptr);


// Names entries by their path inside the volume, as the host has them now;
// a folder the host no longer has is named by its inode.
class EntryNames {
public:
	EntryNames(const std::string& root, const std::vector<ReferenceEntry>& reference);
	std::string Name(const EntryKey& key) const;

private:
	std::string FolderPath(uint64 folder) const;

	uint64 fRoot = 0;
	std::map<uint64, EntryKey> fPlace;	// node -> where it is
};


// "" when `actual` holds what `expected` does, else what is missing, extra
// or on another node.
std::string Difference(const EntryMap& expected, const EntryMap& actual,
	const EntryNames& names);

}	// namespace exacttest
