#include "EntrySets.h"

#include <Query.h>
#include <Volume.h>
#include <VolumeTable.h>

#include <sys/stat.h>

namespace exacttest {

EntryMap
OracleEntries(const std::vector<ReferenceEntry>& reference, const OraclePredicate& predicate)
{
	EntryMap entries;
	for (const ReferenceEntry& entry : reference) {
		if (predicate.matches(entry))
			entries[{entry.folder, entry.leaf}] = entry.node;
	}
	return entries;
}


EntryMap
FetchEntries(const char* predicate, status_t* status)
{
	BVolume volume(platform::kBootDevice);
	BQuery query;
	query.SetVolume(&volume);
	query.SetPredicate(predicate);
	const status_t result = query.Fetch();
	if (status != nullptr)
		*status = result;
	EntryMap entries;
	entry_ref ref;
	node_ref node;
	while (result == B_OK && query.GetNextRef(&ref, &node) == B_OK)
		entries[{uint64(ref.directory), ref.name != nullptr ? ref.name : ""}] = uint64(node.node);
	return entries;
}


EntryNames::EntryNames(const std::string& root, const std::vector<ReferenceEntry>& reference)
{
	struct stat info;
	if (stat(root.c_str(), &info) == 0)
		fRoot = info.st_ino;
	for (const ReferenceEntry& entry : reference)
		fPlace.emplace(entry.node, EntryKey(entry.folder, entry.leaf));
}


std::string
EntryNames::FolderPath(uint64 folder) const
{
	std::string path;
	// Bounded: a folder the walk met twice (moved during it) could loop.
	for (int depth = 0; depth < 64; depth++) {
		if (folder == fRoot)
			return path;
		auto found = fPlace.find(folder);
		if (found == fPlace.end())
			return "#" + std::to_string(folder) + (path.empty() ? "" : "/" + path);
		path = found->second.second + (path.empty() ? "" : "/" + path);
		folder = found->second.first;
	}
	return "...";
}


std::string
EntryNames::Name(const EntryKey& key) const
{
	const std::string folder = FolderPath(key.first);
	return folder.empty() ? key.second : folder + "/" + key.second;
}


namespace {

class DifferenceText {
public:
	void Add(const char* what, const std::string& name, uint64 node)
	{
		if (fCount++ < kShown)
			fText += std::string(fText.empty() ? "" : "; ") + what + " " + name + " (node "
				+ std::to_string(node) + ")";
	}
	std::string Text() const
	{
		if (fCount <= kShown)
			return fText;
		return fText + "; and " + std::to_string(fCount - kShown) + " more";
	}

private:
	static constexpr int kShown = 24;
	std::string fText;
	int fCount = 0;
};

}	// namespace


std::string
Difference(const EntryMap& expected, const EntryMap& actual, const EntryNames& names)
{
	std::multimap<uint64, EntryKey> missing, extra;
	for (const auto& [key, node] : expected) {
		auto found = actual.find(key);
		if (found == actual.end() || found->second != node)
			missing.emplace(node, key);
	}
	for (const auto& [key, node] : actual) {
		auto found = expected.find(key);
		if (found == expected.end() || found->second != node)
			extra.emplace(node, key);
	}
	DifferenceText text;
	for (const auto& [node, key] : missing)
		text.Add("missing", names.Name(key), node);
	for (const auto& [node, key] : extra)
		text.Add("extra", names.Name(key), node);
	return text.Text();
}

}	// namespace exacttest
