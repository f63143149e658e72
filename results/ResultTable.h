// ResultTable: the entries a result view counts as matches of its query,
// keyed by entry, with an index by node so that a message naming only a node
// finds its entry without a walk over every match, and a count of the
// records in each folder.
#pragma once

#include <EntryRef.h>

#include <cstddef>
#include <functional>
#include <unordered_map>
#include <vector>

class BMessage;

// One entry known to match: its name and its node, by which node-monitor
// messages about it are recognised.
struct result {
	entry_ref ref;
	node_ref node;
};

class ResultTable {
public:
	// Hashed: a removal or change is a lookup, not a walk down a tree of
	// every match. Key order, where the view needs it, is worked out among
	// a node's own records.
	using Map = std::unordered_map<entry_ref, result>;

	// Records the entry under its ref, replacing an earlier record of it.
	void Put(const result& entry);
	// Forgets the entry; false when it had no record.
	bool Erase(const entry_ref& ref);

	const result* Find(const entry_ref& ref) const;
	bool Contains(const entry_ref& ref) const { return fByRef.count(ref) != 0; }
	// The record that comes first in ref order among those of node, or null:
	// the one a walk of the table in key order would meet first.
	const result* FirstWithNode(const node_ref& node) const;
	bool HasNode(const node_ref& node) const { return fByNode.count(node) != 0; }

	// The record of node that a message names by its folder and leaf, where
	// it has both fields: that entry's, or none, since a message naming an
	// entry of the node that has no record speaks of another link of it,
	// which is no match. For a message without them, FirstWithNode.
	const result* NamedWithNode(const node_ref& node, const BMessage* message,
		const char* folderField, const char* nameField) const;
	// Takes the record NamedWithNode gives out of the table into taken:
	// false when there is none. nodeLeft tells whether the node has other
	// records still. The node is looked up once for all of it.
	bool TakeNamedWithNode(const node_ref& node, const BMessage* message,
		const char* folderField, const char* nameField, result* taken, bool* nodeLeft);
	// Every record of node, in ref order.
	std::vector<entry_ref> RefsWithNode(const node_ref& node) const;
	// Calls each(ref) for every record of node, in no order.
	template<typename Function>
	void EachWithNode(const node_ref& node, Function each) const
	{
		auto [first, end] = fByNode.equal_range(node);
		for (; first != end; ++first)
			each(first->second->ref);
	}

	// Told when a folder gets its first record (held true) and when it
	// loses its last.
	using FolderUse = std::function<void(const node_ref& folder, bool held)>;
	void SetFolderUse(FolderUse use) { fFolderUse = std::move(use); }
	// Calls each(folder) for every folder with records, in no order.
	template<typename Function>
	void EachFolder(Function each) const
	{
		for (const auto& [folder, records] : fFolders)
			each(folder);
	}

	size_t Size() const { return fByRef.size(); }
	bool Empty() const { return fByRef.empty(); }
	// Every record, in no order.
	Map::const_iterator begin() const { return fByRef.begin(); }
	Map::const_iterator end() const { return fByRef.end(); }

private:
	using NodeIndex = std::unordered_multimap<node_ref, const result*>;

	// NamedWithNode's record among first to end, the node's records.
	static NodeIndex::const_iterator Named(NodeIndex::const_iterator first,
		NodeIndex::const_iterator end, const BMessage* message, const char* folderField,
		const char* nameField);
	void Unindex(const result& entry);
	void Counted(const entry_ref& ref, bool added);

	Map fByRef;
	// The records of fByRef, by node. Most nodes have one entry; a node with
	// several (hard links) has them all here, in no order.
	NodeIndex fByNode;
	std::unordered_map<node_ref, size_t> fFolders;
	FolderUse fFolderUse;
};
