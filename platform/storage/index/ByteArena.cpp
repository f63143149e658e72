#include "ByteArena.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

uint32
ByteArena::Add(std::string_view bytes)
{
	if (bytes.empty())
		return kEmpty;
	if (size_t(fUsed) + bytes.size() > kPageSize) {
		// A new page; the rest of the last one stays unused. Page 0 starts
		// at reference 0, which means "empty": its first byte is never
		// handed out.
		const size_t start = fPages.empty() ? 1 : 0;
		const size_t pageSize = std::max<size_t>(kPageSize, start + bytes.size());
		const size_t pages = (pageSize + kPageSize - 1) >> kPageShift;
		// References are 32 bits: 4 GiB of names and attributes per volume,
		// some thousand times what a home folder of a million files needs.
		if ((fPages.size() + pages) << kPageShift > UINT32_MAX) {
			fprintf(stderr, "index: more than 4 GiB of names and attributes in one volume\n");
			abort();
		}
		fPages.push_back(std::make_unique<char[]>(pageSize));
		fPageSizes.push_back(uint32(pageSize));
		// A piece larger than a page takes the indexes of the pages it
		// spans, and nothing goes after it.
		for (size_t i = 1; i < pages; i++) {
			fPages.emplace_back();
			fPageSizes.push_back(0);
		}
		if (pages > 1) {
			const uint32 reference = uint32(((fPages.size() - pages) << kPageShift) + start);
			memcpy(fPages[fPages.size() - pages].get() + start, bytes.data(), bytes.size());
			fUsed = kPageSize;
			fAdded += bytes.size();
			return reference;
		}
		fUsed = uint32(start);
	}
	const uint32 reference = uint32((fPages.size() - 1) << kPageShift) + fUsed;
	memcpy(fPages.back().get() + fUsed, bytes.data(), bytes.size());
	fUsed += uint32(bytes.size());
	fAdded += bytes.size();
	return reference;
}


size_t
ByteArena::MemoryBytes() const
{
	size_t bytes = fPages.capacity() * sizeof(fPages[0]) + fPageSizes.capacity() * sizeof(uint32);
	for (const uint32 size : fPageSizes)
		bytes += size;
	return bytes;
}

}	// namespace platform
