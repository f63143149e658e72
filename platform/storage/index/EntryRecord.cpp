#include "EntryRecord.h"

#include <TypeConstants.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <tuple>
#include <vector>

namespace platform {

namespace {

// The types attributes mostly have, each written as its place here.
constexpr type_code kCommonTypes[] = {
	B_STRING_TYPE, B_INT32_TYPE, B_INT64_TYPE, B_UINT32_TYPE, B_UINT64_TYPE, B_TIME_TYPE,
	B_DOUBLE_TYPE, B_FLOAT_TYPE, B_BOOL_TYPE, B_MIME_STRING_TYPE, B_RAW_TYPE, B_SIZE_T_TYPE,
	B_OFF_T_TYPE, B_CHAR_TYPE, B_INT16_TYPE, B_UINT16_TYPE, B_INT8_TYPE, B_UINT8_TYPE,
};
constexpr uint8 kOtherType = 0xff;


void
AppendVarint(std::string& packed, uint32 value)
{
	while (value >= 0x80) {
		packed.push_back(char((value & 0x7f) | 0x80));
		value >>= 7;
	}
	packed.push_back(char(value));
}


bool
ReadVarint(std::string_view packed, size_t& offset, uint32* value)
{
	uint32 result = 0;
	for (int shift = 0; shift < 35 && offset < packed.size(); shift += 7) {
		const uint8 byte = uint8(packed[offset++]);
		result |= uint32(byte & 0x7f) << shift;
		if ((byte & 0x80) == 0) {
			*value = result;
			return true;
		}
	}
	return false;
}

}	// namespace


bool
PackedAttributes::Next(uint32* name, type_code* type, std::string_view* data)
{
	size_t offset = fOffset;
	if (!ReadVarint(fPacked, offset, name) || offset >= fPacked.size())
		return false;
	const uint8 kind = uint8(fPacked[offset++]);
	if (kind == kOtherType) {
		if (offset + sizeof(type_code) > fPacked.size())
			return false;
		memcpy(type, fPacked.data() + offset, sizeof(type_code));
		offset += sizeof(type_code);
	} else if (kind < std::size(kCommonTypes)) {
		*type = kCommonTypes[kind];
	} else {
		return false;
	}
	uint32 size;
	if (!ReadVarint(fPacked, offset, &size) || size > fPacked.size() - offset)
		return false;
	*data = fPacked.substr(offset, size);
	fOffset = offset + size;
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
	AppendVarint(packed, name);
	const type_code* common = std::find(std::begin(kCommonTypes), std::end(kCommonTypes), type);
	if (common != std::end(kCommonTypes)) {
		packed.push_back(char(common - std::begin(kCommonTypes)));
	} else {
		packed.push_back(char(kOtherType));
		packed.append(reinterpret_cast<const char*>(&type), sizeof(type));
	}
	AppendVarint(packed, uint32(data.size()));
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
