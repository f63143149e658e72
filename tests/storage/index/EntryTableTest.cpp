// The entry table's compact storage against a plain model: leaves and packed
// attributes stay what was stored through enough inserts, updates, renames
// and erasures to fill several arena pages and move every piece at least
// once; the packed attribute form reads back every name, type and size.

#include "index/EntryTable.h"

#include <TypeConstants.h>

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

using platform::EntryRecord;
using platform::EntryTable;
using platform::PackedAttributes;

using Attribute = std::tuple<uint32, type_code, std::string>;


std::vector<Attribute>
Unpacked(std::string_view packed)
{
	std::vector<Attribute> items;
	PackedAttributes walker(packed);
	uint32 name;
	type_code type;
	std::string_view data;
	while (walker.Next(&name, &type, &data))
		items.emplace_back(name, type, std::string(data));
	return items;
}


TEST(PackedAttributes, EveryNameTypeAndSizeReadsBackAndIsFoundByName)
{
	// Names and sizes across the varint byte boundaries, common types and
	// others (spelled out in full), empty values.
	const std::vector<Attribute> items = {
		{0, B_STRING_TYPE, "red"},
		{1, B_INT32_TYPE, std::string(4, '\1')},
		{127, FourCC("ODDT"), ""},
		{128, B_UINT8_TYPE, std::string(127, 'x')},
		{16384, B_RAW_TYPE, std::string(128, 'y')},
		{UINT32_MAX, 0xffffffffu, std::string(70000, 'z')},
	};
	std::string packed;
	for (auto item = items.rbegin(); item != items.rend(); ++item)
		PackedAttributes::Append(packed, std::get<0>(*item), std::get<1>(*item), std::get<2>(*item));
	const std::string sorted = PackedAttributes::Sorted(packed);
	EXPECT_EQ(Unpacked(sorted), items);

	for (const auto& [name, type, data] : items) {
		type_code found;
		std::string_view value;
		ASSERT_TRUE(PackedAttributes::Find(sorted, name, &found, &value)) << name;
		EXPECT_EQ(found, type);
		EXPECT_EQ(value, data);
	}
	type_code found;
	std::string_view value;
	EXPECT_FALSE(PackedAttributes::Find(sorted, 2, &found, &value));
	// A cut string reads up to the last whole attribute.
	EXPECT_EQ(Unpacked(std::string_view(sorted).substr(0, sorted.size() - 1)).size(),
		items.size() - 1);
}


TEST(EntryTable, LeavesAndAttributesStayAsStoredWhileTheirBytesMove)
{
	const unsigned seed = unsigned(std::random_device()());
	SCOPED_TRACE("seed " + std::to_string(seed));
	std::mt19937 random(seed);
	EntryRecord root;
	root.facts.inode = 1;
	root.facts.mode = 040755;
	EntryTable table(root);

	struct Known {
		std::string leaf;
		std::string attributes;
	};
	std::map<uint32, Known> model;
	std::vector<uint32> slots;	// the model's keys, to pick from
	uint64 nextInode = 2;
	const auto attributes = [&] {
		std::string packed;
		const int count = int(random() % 4);
		for (int name = 0; name < count; name++)
			PackedAttributes::Append(packed, uint32(name), B_STRING_TYPE,
				std::string(random() % 300, char('a' + random() % 26)));
		return packed;
	};
	const auto freeLeaf = [&] {
		std::string leaf;
		do
			leaf = "n" + std::to_string(random() % 100000) + std::string(random() % 200, 'l');
		while (table.FindChild(EntryTable::kRoot, leaf) != EntryTable::kNone);
		return leaf;
	};

	// Some 3,000 entries of about 300 bytes, changed 60,000 times: the
	// bytes given back outweigh the live ones several times over. Folders
	// are the root only, so any entry may be erased or moved.
	for (int step = 0; step < 60000; step++) {
		const int what = int(random() % 10);
		if (slots.empty() || (what < 5 && slots.size() < 3000)) {
			EntryRecord record;
			record.facts.inode = nextInode++;
			record.facts.mode = 0100644;
			record.attributes = attributes();
			const std::string leaf = freeLeaf();
			Known known{leaf, record.attributes};
			const uint32 slot = table.Insert(EntryTable::kRoot, leaf, std::move(record));
			ASSERT_EQ(model.count(slot), 0u);
			model[slot] = std::move(known);
			slots.push_back(slot);
			continue;
		}
		const size_t pick = random() % slots.size();
		const uint32 slot = slots[pick];
		Known& known = model[slot];
		if (what < 7) {
			EntryRecord record;
			record.facts = table.At(slot).facts;
			record.attributes = attributes();
			known.attributes = record.attributes;
			table.Update(slot, std::move(record));
		} else if (what < 9) {
			const std::string leaf = freeLeaf();
			table.Relink(slot, EntryTable::kRoot, leaf);
			known.leaf = leaf;
		} else {
			table.Erase(slot);
			model.erase(slot);
			slots[pick] = slots.back();
			slots.pop_back();
		}
	}

	ASSERT_EQ(table.Count(), model.size() + 1);
	for (const auto& [slot, known] : model) {
		ASSERT_TRUE(table.IsUsed(slot));
		EXPECT_EQ(table.Leaf(slot), known.leaf) << slot;
		EXPECT_EQ(table.Attributes(slot), known.attributes) << slot;
		EXPECT_EQ(table.FindChild(EntryTable::kRoot, known.leaf), slot);
		EXPECT_EQ(table.FindInode(table.At(slot).facts.inode), slot);
	}
	EXPECT_EQ(table.Leaf(EntryTable::kRoot), "");
}

}	// namespace
