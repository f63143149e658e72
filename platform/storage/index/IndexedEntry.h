// IndexedEntry: an index entry as the query evaluator sees it.
#pragma once

#include "EntryTable.h"

#include "query/Predicate.h"

#include <sys/stat.h>

namespace platform {

class IndexedEntry : public QueryEntry {
public:
	IndexedEntry(const EntryTable& entries, uint32 slot)
		:
		fEntries(entries),
		fSlot(slot),
		fEntry(entries.At(slot))
	{
	}

	std::string_view Leaf() const override { return fEntries.Leaf(fSlot); }
	bool IsRegularFile() const override { return S_ISREG(fEntry.facts.mode); }
	int64 Size() const override { return fEntry.facts.size; }
	int64 Modified() const override { return fEntry.facts.modified; }
	int64 Created() const override { return fEntry.facts.created; }
	bool FindAttribute(const QueryTerm& term, type_code* type,
		std::string_view* data) const override
	{
		return PackedAttributes::Find(fEntries.Attributes(fSlot), term.attributeId, type, data);
	}

private:
	const EntryTable& fEntries;
	const uint32 fSlot;
	const EntryTable::Entry& fEntry;
};

}	// namespace platform
