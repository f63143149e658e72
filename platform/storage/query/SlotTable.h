// SlotTable: values by index slot, kept in one array, with an open-addressed
// table of their slots beside it. A live query looks its members up for
// every change it is told of, most of them of entries that are no member:
// a miss here reads one line of the table, where a node-based map read a
// bucket and then a node for each entry in it.
//
// Values move when others are removed: pointers to them hold until the
// table next changes.
#pragma once

#include <SupportDefs.h>

#include <utility>
#include <vector>

namespace platform {

template<typename Value>
class SlotTable {
public:
	using Item = std::pair<uint32, Value>;

	Value* Find(uint32 slot)
	{
		const size_t at = Position(slot);
		return at == kAbsent ? nullptr : &fItems[fCells[at].item - 1].second;
	}

	// The value at slot, made from value unless it is there already.
	Value& Add(uint32 slot, Value value)
	{
		if (Value* known = Find(slot))
			return *known;
		if ((fItems.size() + 1) * 2 > fCells.size())
			Rehash(fCells.empty() ? 16 : fCells.size() * 2);
		fItems.emplace_back(slot, std::move(value));
		size_t at = Home(slot);
		while (fCells[at].item != 0)
			at = (at + 1) & Mask();
		fCells[at] = Cell{slot, uint32(fItems.size())};
		return fItems.back().second;
	}

	void Remove(uint32 slot)
	{
		const size_t at = Position(slot);
		if (at == kAbsent)
			return;
		const uint32 item = fCells[at].item - 1;
		Vacate(at);
		// The last value fills the gap, and its cell follows it.
		if (item + 1 != fItems.size()) {
			fItems[item] = std::move(fItems.back());
			fCells[Position(fItems[item].first)].item = item + 1;
		}
		fItems.pop_back();
	}

	void Clear()
	{
		fItems.clear();
		fCells.clear();
	}

	void Reserve(size_t count)
	{
		fItems.reserve(count);
		size_t cells = 16;
		while (cells < count * 2)
			cells *= 2;
		if (cells > fCells.size())
			Rehash(cells);
	}

	size_t Size() const { return fItems.size(); }
	auto begin() { return fItems.begin(); }
	auto end() { return fItems.end(); }

private:
	// item is the value's place in fItems plus one; 0 marks a free cell.
	struct Cell {
		uint32 slot = 0;
		uint32 item = 0;
	};
	static constexpr size_t kAbsent = ~size_t(0);

	size_t Mask() const { return fCells.size() - 1; }
	// Slots come dense: a multiplicative hash spreads neighbours apart.
	size_t Home(uint32 slot) const
	{
		return size_t((uint64(slot) * 0x9e3779b97f4a7c15ull) >> 32) & Mask();
	}

	size_t Position(uint32 slot) const
	{
		if (fCells.empty())
			return kAbsent;
		for (size_t at = Home(slot);; at = (at + 1) & Mask()) {
			if (fCells[at].item == 0)
				return kAbsent;
			if (fCells[at].slot == slot)
				return at;
		}
	}

	// Frees a cell, moving back the cells after it that may not stay past
	// a free one, so that no search stops short of its slot.
	void Vacate(size_t hole)
	{
		for (size_t at = (hole + 1) & Mask(); fCells[at].item != 0; at = (at + 1) & Mask()) {
			const size_t home = Home(fCells[at].slot);
			if (((at - home) & Mask()) >= ((at - hole) & Mask())) {
				fCells[hole] = fCells[at];
				hole = at;
			}
		}
		fCells[hole] = Cell{};
	}

	void Rehash(size_t cells)
	{
		fCells.assign(cells, Cell{});
		for (size_t i = 0; i < fItems.size(); i++) {
			size_t at = Home(fItems[i].first);
			while (fCells[at].item != 0)
				at = (at + 1) & Mask();
			fCells[at] = Cell{fItems[i].first, uint32(i + 1)};
		}
	}

	std::vector<Item> fItems;
	std::vector<Cell> fCells;
};

}	// namespace platform
