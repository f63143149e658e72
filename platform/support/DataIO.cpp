/*
 * Builds sequential reading and writing on top of positioned access, and implements that access
 * over a growing memory buffer. Read and Write ask the subclass for its position, call ReadAt or
 * WriteAt there and then seek past what was transferred. BMallocIO keeps its position apart from
 * its data, so the position may lie beyond the end.
 */
#include <DataIO.h>

#include <Errors.h>

#include <cstring>
#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>

BDataIO::~BDataIO() = default;


ssize_t
BPositionIO::Read(void* buffer, size_t size)
{
	off_t position = Position();
	ssize_t result = ReadAt(position, buffer, size);
	// Moves by the bytes really transferred; an error or an end of data leaves the position alone.
	if (result > 0)
		Seek(position + result, SEEK_SET);
	return result;
}


ssize_t
BPositionIO::Write(const void* buffer, size_t size)
{
	off_t position = Position();
	ssize_t result = WriteAt(position, buffer, size);
	if (result > 0)
		Seek(position + result, SEEK_SET);
	return result;
}


// Default for streams that cannot be resized; BMallocIO overrides it.
status_t
BPositionIO::SetSize(off_t /*size*/)
{
	return B_ERROR;
}


status_t
BPositionIO::GetSize(off_t* size) const
{
	if (size == nullptr)
		return B_BAD_VALUE;
	// Seeking moves the position, so measure on a copy of the state.
	BPositionIO* self = const_cast<BPositionIO*>(this);
	off_t current = Position();
	off_t end = self->Seek(0, SEEK_END);
	// The old position is restored before the result is checked, so a failed measurement does not
	// move it either.
	self->Seek(current, SEEK_SET);
	if (end < 0)
		return status_t(end);
	*size = end;
	return B_OK;
}


BMallocIO::BMallocIO() = default;
BMallocIO::~BMallocIO() = default;


ssize_t
BMallocIO::ReadAt(off_t position, void* buffer, size_t size)
{
	if (buffer == nullptr || position < 0)
		return B_BAD_VALUE;
	if (size_t(position) >= fData.size())
		return 0;
	// A read across the end is shortened: with 10 bytes, reading 5 at position 8 gives 2.
	size_t count = std::min(size, fData.size() - size_t(position));
	memcpy(buffer, fData.data() + position, count);
	return ssize_t(count);
}


ssize_t
BMallocIO::WriteAt(off_t position, const void* buffer, size_t size)
{
	if (buffer == nullptr || position < 0)
		return B_BAD_VALUE;
	if (size == 0)
		return 0;
	size_t end = size_t(position) + size;
	// A sum smaller than size has wrapped around, and one above the ssize_t range is refused too.
	if (end < size || end > size_t(std::numeric_limits<ssize_t>::max()))
		return B_BAD_VALUE;
	if (end > fData.size()) {
		try {
			if (end > fData.capacity()) {
				// Rounds up to whole blocks: with blocks of 256, an end of 300 reserves 512.
				// Taking at least double the capacity keeps many small writes from reallocating
				// each time.
				size_t blocks = (end + fBlockSize - 1) / fBlockSize;
				fData.reserve(std::max(blocks * fBlockSize, fData.capacity() * 2));
			}
			// Zero-fills the gap when the write starts behind the old end.
			fData.resize(end, '\0');
		} catch (const std::bad_alloc&) {
			return B_NO_MEMORY;
		}
	}
	memcpy(fData.data() + position, buffer, size);
	return ssize_t(size);
}


off_t
BMallocIO::Seek(off_t position, uint32 seekMode)
{
	off_t base;
	switch (seekMode) {
		case SEEK_SET:
			base = 0;
			break;
		case SEEK_CUR:
			base = fPosition;
			break;
		case SEEK_END:
			base = off_t(fData.size());
			break;
		default:
			return B_BAD_VALUE;
	}
	// Refuses a result before the start. There is no upper check, so seeking past the end is
	// allowed and a later write fills the gap.
	if (position < -base)
		return B_BAD_VALUE;
	fPosition = base + position;
	return fPosition;
}


off_t
BMallocIO::Position() const
{
	return fPosition;
}


// Added bytes are zero. The position stays, so after shrinking below it reads return 0.
status_t
BMallocIO::SetSize(off_t size)
{
	if (size < 0)
		return B_BAD_VALUE;
	try {
		fData.resize(size_t(size), '\0');
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	} catch (const std::length_error&) {
		return B_NO_MEMORY;
	}
	return B_OK;
}


void
BMallocIO::SetBlockSize(size_t blockSize)
{
	// WriteAt divides by the block size, so it must not be 0.
	fBlockSize = blockSize > 0 ? blockSize : 1;
}


// The pointer can become invalid when a write or SetSize grows the data.
const void*
BMallocIO::Buffer() const
{
	return fData.empty() ? nullptr : fData.data();
}


size_t
BMallocIO::BufferLength() const
{
	return fData.size();
}
