// The live queries' table of members by slot, against a plain map over
// random additions, removals and look-ups.
#include "query/SlotTable.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

namespace {

TEST(SlotTable, AgreesWithAMapThroughRandomChanges)
{
	const unsigned seed = unsigned(std::random_device()());
	SCOPED_TRACE("seed " + std::to_string(seed));
	std::mt19937 random(seed);
	platform::SlotTable<std::string> table;
	std::map<uint32, std::string> model;
	// Slots from a narrow range, so that the same ones come and go, and
	// from a wide one, so that the table grows.
	for (int step = 0; step < 200000; step++) {
		const uint32 slot = random() % 4 == 0 ? uint32(random()) : uint32(random() % 3000 + 1);
		switch (random() % 7) {
			case 0: case 1: case 2: {
				const std::string value = "v" + std::to_string(step);
				const std::string& kept = table.Add(slot, value);
				const std::string& expected = model.emplace(slot, value).first->second;
				ASSERT_EQ(kept, expected) << "slot " << slot << " at step " << step;
				break;
			}
			case 3: case 4:
				table.Remove(slot);
				model.erase(slot);
				break;
			default: {
				const std::string* found = table.Find(slot);
				const auto expected = model.find(slot);
				ASSERT_EQ(found != nullptr, expected != model.end()) << "slot " << slot;
				if (found != nullptr) {
					ASSERT_EQ(*found, expected->second);
				}
				break;
			}
		}
		if (step % 50000 == 49999) {
			ASSERT_EQ(table.Size(), model.size());
			std::map<uint32, std::string> listed;
			for (const auto& [at, value] : table)
				listed.emplace(at, value);
			ASSERT_EQ(listed, model) << "at step " << step;
			for (const auto& [at, value] : model)
				ASSERT_NE(table.Find(at), nullptr) << "slot " << at;
		}
		if (step == 150000) {
			table.Clear();
			model.clear();
			table.Reserve(5000);
		}
	}
}

}	// namespace
