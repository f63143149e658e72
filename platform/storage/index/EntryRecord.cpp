#include "EntryRecord.h"

#include <algorithm>
#include <cstring>
#include <tuple>
#include <vector>

namespace platform {

bool
PackedAttributes::Next(uint32* name, type_code* type, std::string_view* data)
{
	if (fOffset + 12 > fPacked.size())
		return false;
	uint32 header[3];
	memcpy(header, fPacked.data() + fOffset, sizeof(header));
	fOffset += sizeof(header);
	*name = header[0];
	*type = header[1];
	*data = fPacked.substr(fOffset, header[2]);
	fOffset += header[2];
	return true;
}


bool
PackedAttributes::Find(std::string_view packed, uint32 name, type_code* type,
	std::string_view* data)
{
	PackedAttributes walker(packed);
	uint32 current;
	while (walker.Next(&current, type, data)) {
		if (current == name)
			return true;
		if (current > name)
			return false;
	}
	return false;
}


void
PackedAttributes::Append(std::string& packed, uint32 name, type_code type,
	std::string_view data)
{
	const uint32 header[3] = {name, type, uint32(data.size())};
	packed.append(reinterpret_cast<const char*>(header), sizeof(header));
	packed.append(data);
}


std::string
PackedAttributes::Sorted(std::string_view packed)
{
	std::vector<std::tuple<uint32, type_code, std::string_view>> items;
	PackedAttributes walker(packed);
	uint32 name;
	type_code type;
	std::string_view data;
	while (walker.Next(&name, &type, &data))
		items.emplace_back(name, type, data);
	std::sort(items.begin(), items.end(),
		[](const auto& a, const auto& b) { return std::get<0>(a) < std::get<0>(b); });
	std::string sorted;
	sorted.reserve(packed.size());
	for (const auto& [itemName, itemType, itemData] : items)
		Append(sorted, itemName, itemType, itemData);
	return sorted;
}

}	// namespace platform
