// ByteArena: the leaves and packed attributes of a volume's entries, in large
// pages instead of one heap block each, so that a short name costs its bytes
// and not an allocation.
//
// A piece is named by a 32-bit reference and stays where it is until the
// arena is dropped: pages are never moved or grown. Pieces given back only
// count as garbage; the owner copies the live ones into a new arena once the
// garbage outweighs them (see EntryTable).
//
// Not thread-safe: part of an EntryTable.
#pragma once

#include <SupportDefs.h>

#include <memory>
#include <string_view>
#include <vector>

namespace platform {

class ByteArena {
public:
	// A reference to an empty piece: nothing is stored for it.
	static constexpr uint32 kEmpty = 0;

	// Copies bytes in; kEmpty for none.
	uint32 Add(std::string_view bytes);
	std::string_view View(uint32 reference, uint32 size) const
	{
		if (size == 0)
			return {};
		return {fPages[reference >> kPageShift].get() + (reference & kPageMask), size};
	}
	// The piece is no longer used (its bytes stay until the arena goes).
	void Release(uint32 size) { fGarbage += size; }

	size_t LiveBytes() const { return fAdded - fGarbage; }
	size_t GarbageBytes() const { return fGarbage; }
	size_t MemoryBytes() const;

private:
	static constexpr uint32 kPageShift = 18;
	static constexpr uint32 kPageSize = 1u << kPageShift;
	static constexpr uint32 kPageMask = kPageSize - 1;

	// Indexed by reference >> kPageShift; a piece larger than a page has a
	// page of its own and the indexes after it stay empty.
	std::vector<std::unique_ptr<char[]>> fPages;
	std::vector<uint32> fPageSizes;
	uint32 fUsed = kPageSize;	// in the last page; full before the first
	size_t fAdded = 0;
	size_t fGarbage = 0;
};

}	// namespace platform
