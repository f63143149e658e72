#include "ResultTable.h"


void
ResultTable::Put(const result& entry)
{
	auto [found, added] = fByRef.try_emplace(entry.ref, entry);
	if (!added) {
		Unindex(found->second);
		found->second = entry;
	}
	fByNode[entry.node].insert(entry.ref);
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
	auto refs = fByNode.find(node);
	if (refs == fByNode.end() || refs->second.empty())
		return nullptr;
	return Find(*refs->second.begin());
}


void
ResultTable::Unindex(const result& entry)
{
	auto refs = fByNode.find(entry.node);
	if (refs == fByNode.end())
		return;
	refs->second.erase(entry.ref);
	if (refs->second.empty())
		fByNode.erase(refs);
}
