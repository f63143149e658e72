#include "ResultTable.h"

#include <Message.h>

#include <algorithm>
#include <cstring>
#include <iterator>


ResultTable::NodeIndex::const_iterator
ResultTable::Named(NodeIndex::const_iterator first, NodeIndex::const_iterator end,
	const BMessage* message, const char* folderField, const char* nameField)
{
	int64 folder;
	const char* name;
	const bool named = message != nullptr && message->FindInt64(folderField, &folder) == B_OK
		&& message->FindString(nameField, &name) == B_OK;
	if (named) {
		for (auto each = first; each != end; ++each) {
			const entry_ref& ref = each->second->ref;
			if (ref.directory == ino_t(folder) && ref.name != nullptr
				&& strcmp(ref.name, name) == 0)
				return each;
		}
		return end;
	}
	auto lowest = end;
	for (auto each = first; each != end; ++each) {
		if (lowest == end || each->second->ref < lowest->second->ref)
			lowest = each;
	}
	return lowest;
}


const result*
ResultTable::NamedWithNode(const node_ref& node, const BMessage* message,
	const char* folderField, const char* nameField) const
{
	auto [first, end] = fByNode.equal_range(node);
	auto found = Named(first, end, message, folderField, nameField);
	return found != end ? found->second : nullptr;
}


bool
ResultTable::TakeNamedWithNode(const node_ref& node, const BMessage* message,
	const char* folderField, const char* nameField, result* taken, bool* nodeLeft)
{
	auto [first, end] = fByNode.equal_range(node);
	auto found = Named(first, end, message, folderField, nameField);
	if (found == end)
		return false;
	*nodeLeft = std::next(first) != end;
	*taken = *found->second;
	fByNode.erase(found);
	fByRef.erase(taken->ref);
	Counted(taken->ref, false);
	return true;
}


std::vector<entry_ref>
ResultTable::RefsWithNode(const node_ref& node) const
{
	std::vector<entry_ref> refs;
	auto [first, end] = fByNode.equal_range(node);
	for (auto each = first; each != end; ++each)
		refs.push_back(each->second->ref);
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
	fByNode.emplace(entry.node, &found->second);
	if (added)
		Counted(entry.ref, true);
}


bool
ResultTable::Erase(const entry_ref& ref)
{
	auto found = fByRef.find(ref);
	if (found == fByRef.end())
		return false;
	// The ref may be the record's own.
	const entry_ref erased = found->first;
	Unindex(found->second);
	fByRef.erase(found);
	Counted(erased, false);
	return true;
}


void
ResultTable::Counted(const entry_ref& ref, bool added)
{
	const node_ref folder(ref.device, ref.directory);
	if (added) {
		if (fFolders[folder]++ == 0 && fFolderUse != nullptr)
			fFolderUse(folder, true);
		return;
	}
	auto found = fFolders.find(folder);
	if (found == fFolders.end() || --found->second > 0)
		return;
	fFolders.erase(found);
	if (fFolderUse != nullptr)
		fFolderUse(folder, false);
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
	auto found = Named(first, end, nullptr, nullptr, nullptr);
	return found != end ? found->second : nullptr;
}


void
ResultTable::Unindex(const result& entry)
{
	auto [first, end] = fByNode.equal_range(entry.node);
	for (auto each = first; each != end; ++each) {
		if (each->second->ref == entry.ref) {
			fByNode.erase(each);
			return;
		}
	}
}
