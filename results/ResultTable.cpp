#include "ResultTable.h"


void
ResultTable::Put(const result& entry)
{
	auto [found, added] = fByRef.try_emplace(entry.ref, entry);
	if (!added) {
		Unindex(found->second);
		found->second = entry;
	}
	fByNode.emplace(entry.node, &found->first);
}


bool
ResultTable::Erase(const entry_ref& ref)
{
	auto found = fByRef.find(ref);
	if (found == fByRef.end())
		return false;
	Unindex(found->second);
	fByRef.erase(found);
	return true;
}


const result*
ResultTable::Find(const entry_ref& ref) const
{
	auto found = fByRef.find(ref);
	return found != fByRef.end() ? &found->second : nullptr;
}


const result*
ResultTable::FirstWithNode(const node_ref& node) const
{
	auto [first, end] = fByNode.equal_range(node);
	const entry_ref* lowest = nullptr;
	for (auto each = first; each != end; ++each) {
		if (lowest == nullptr || *each->second < *lowest)
			lowest = each->second;
	}
	return lowest != nullptr ? Find(*lowest) : nullptr;
}


void
ResultTable::Unindex(const result& entry)
{
	auto [first, end] = fByNode.equal_range(entry.node);
	for (auto each = first; each != end; ++each) {
		if (*each->second == entry.ref) {
			fByNode.erase(each);
			return;
		}
	}
}
