#include "AttributeLists.h"

#include "EntryRecord.h"

#include <algorithm>

namespace platform {

void
AttributeLists::Changed(uint32 slot, std::string_view before, std::string_view after)
{
	// Both are sorted by name: one pass finds the names added and removed.
	PackedAttributes old(before), current(after);
	uint32 oldName = 0, newName = 0;
	type_code type;
	std::string_view data;
	bool hasOld = old.Next(&oldName, &type, &data);
	bool hasNew = current.Next(&newName, &type, &data);
	while (hasOld || hasNew) {
		if (hasOld && (!hasNew || oldName < newName)) {
			fStale++;
			if (fLive > 0)
				fLive--;
			hasOld = old.Next(&oldName, &type, &data);
		} else if (hasNew && (!hasOld || newName < oldName)) {
			fLists[newName].slots.push_back(slot);
			fLive++;
			hasNew = current.Next(&newName, &type, &data);
		} else {
			hasOld = old.Next(&oldName, &type, &data);
			hasNew = current.Next(&newName, &type, &data);
		}
	}
}


size_t
AttributeLists::Size(uint32 name) const
{
	auto found = fLists.find(name);
	return found == fLists.end() ? 0 : found->second.slots.size();
}


void
AttributeLists::Visit(uint32 name, const std::function<void(uint32 slot)>& visit) const
{
	auto found = fLists.find(name);
	if (found == fLists.end())
		return;
	for (const uint32 slot : found->second.slots)
		visit(slot);
}


void
AttributeLists::Compact(const std::function<bool(uint32 slot, uint32 name)>& carries)
{
	fLive = 0;
	for (auto list = fLists.begin(); list != fLists.end();) {
		std::vector<uint32>& slots = list->second.slots;
		std::sort(slots.begin(), slots.end());
		slots.erase(std::unique(slots.begin(), slots.end()), slots.end());
		std::erase_if(slots, [&](uint32 slot) { return !carries(slot, list->first); });
		slots.shrink_to_fit();
		fLive += slots.size();
		if (slots.empty())
			list = fLists.erase(list);
		else
			++list;
	}
	fStale = 0;
}


size_t
AttributeLists::MemoryBytes() const
{
	size_t bytes = fLists.bucket_count() * sizeof(void*);
	for (const auto& [name, list] : fLists)
		bytes += 32 + list.slots.capacity() * sizeof(uint32);
	return bytes;
}

}	// namespace platform
