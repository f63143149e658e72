#include "ResultTable.h"

#include <Message.h>

#include <algorithm>


const result*
ResultTable::NamedWithNode(const node_ref& node, const BMessage* message,
	const char* folderField, const char* nameField) const
{
	int64 folder;
	const char* name;
	if (message != nullptr && message->FindInt64(folderField, &folder) == B_OK
		&& message->FindString(nameField, &name) == B_OK) {
		const result* named = Find(entry_ref(node.device, ino_t(folder), name));
		if (named != nullptr && named->node == node)
			return named;
	}
	return FirstWithNode(node);
}


std::vector<entry_ref>
ResultTable::RefsWithNode(const node_ref& node) const
{
	std::vector<entry_ref> refs;
	auto [first, end] = fByNode.equal_range(node);
	for (auto each = first; each != end; ++each)
		refs.push_back(*each->second);
	std::sort(refs.begin(), refs.end());
	return refs;
}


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
