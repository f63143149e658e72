// The file manager's stored column and view state of a result view: which
// columns show, how wide and under which identity, and what the rows sort
// by. Both come with the query file (or its type's template) from wherever
// it was copied or unpacked, so each is read whole and checked before any of
// it is applied.

#include "QueryColumnListView.h"

#include "ColumnInfo.h"

#include <Column.h>
#include <DataIO.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <vector>


namespace {

// A view state is one record of this size; what follows it is not read.
constexpr size_t kViewStateSize = 49;
// Where a view state's sort identities begin.
constexpr size_t kViewStateSortOffset = 32;


uint32
Reversed(uint32 value)
{
	return __builtin_bswap32(value);
}


// The bytes from the stream's position to its end, in a block of exactly
// that size, so that reading past them is caught rather than silent. Empty
// when the stream cannot give them all.
std::vector<uint8>
RemainingBytes(BMallocIO* data)
{
	if (data == nullptr)
		return {};
	const off_t position = data->Position();
	const size_t length = data->BufferLength();
	if (position < 0 || uint64(position) >= length)
		return {};
	std::vector<uint8> bytes(length - size_t(position));
	if (data->Read(bytes.data(), bytes.size()) != ssize_t(bytes.size()))
		return {};
	return bytes;
}


// Little-endian values and texts out of a block of bytes. Every read says
// whether its bytes were there and moves on only when they were.
class StateReader {
public:
	explicit StateReader(const std::vector<uint8>& bytes)
		:
		fBytes(bytes)
	{
	}

	size_t Remaining() const { return fBytes.size() - fOffset; }

	[[nodiscard]] bool Skip(size_t count)
	{
		if (count > Remaining())
			return false;
		fOffset += count;
		return true;
	}

	[[nodiscard]] bool ReadUInt8(uint8* value)
	{
		if (Remaining() < 1)
			return false;
		*value = fBytes[fOffset++];
		return true;
	}

	[[nodiscard]] bool ReadUInt32(uint32* value)
	{
		if (Remaining() < 4)
			return false;
		*value = uint32(fBytes[fOffset]) | uint32(fBytes[fOffset + 1]) << 8
			| uint32(fBytes[fOffset + 2]) << 16 | uint32(fBytes[fOffset + 3]) << 24;
		fOffset += 4;
		return true;
	}

	// A stored length, then that many bytes of text and a closing zero
	// byte. The text ends early at a zero byte inside it, as text does.
	[[nodiscard]] bool ReadText(BString* text)
	{
		uint32 bits;
		if (!ReadUInt32(&bits))
			return false;
		const int32 length = int32(bits);
		if (length < 0 || size_t(length) >= Remaining()
			|| fBytes[fOffset + size_t(length)] != 0)
			return false;
		text->SetTo(reinterpret_cast<const char*>(fBytes.data() + fOffset), length);
		fOffset += size_t(length) + 1;
		return true;
	}

private:
	const std::vector<uint8>& fBytes;
	size_t fOffset = 0;
};


// What one stored column record says, once it has been read whole.
struct StoredColumn {
	BString title;
	float width = 0;
	BString attribute;
	// With its bytes reversed, as the catalogue's identities are compared.
	uint32 identity = 0;
};


// The record at the reader's place. False for a malformed one, which the
// reader may have partly read: one cut short, with a negative text length,
// a text running past the end or lacking its closing zero byte, or a width
// that is no finite number (the list could not lay such a column out).
[[nodiscard]] bool
ReadColumnRecord(StateReader& reader, StoredColumn* column)
{
	uint32 widthBits;
	uint32 identity;
	if (!reader.Skip(8) || !reader.ReadText(&column->title) || !reader.Skip(4)
		|| !reader.ReadUInt32(&widthBits) || !reader.Skip(4)
		|| !reader.ReadText(&column->attribute) || !reader.ReadUInt32(&identity)
		|| !reader.Skip(4 + 1 + 1))
		return false;
	column->width = std::bit_cast<float>(widthBits);
	if (!std::isfinite(column->width))
		return false;
	column->identity = Reversed(identity);
	return true;
}


// Whether anything still finds the record, so that it goes with the view.
bool
IsListed(const ci_internal* record, const std::map<uint32, ci_internal*>& byHash,
	const std::map<BString, ci_internal*>& byName)
{
	for (const auto& [hash, each] : byHash) {
		if (each == record)
			return true;
	}
	for (const auto& [name, each] : byName) {
		if (each == record)
			return true;
	}
	return false;
}


// The record a stored sort identity names, when its type is the stored one.
ci_internal*
SortRecord(const std::map<uint32, ci_internal*>& byHash, uint32 identity, uint32 type)
{
	auto found = byHash.find(identity);
	if (found == byHash.end() || found->second->type != type)
		return nullptr;
	return found->second;
}

}	// namespace


void
QueryColumnListView::ExtractColumnState(BMallocIO* data)
{
	const std::vector<uint8> bytes = RemainingBytes(data);
	StateReader reader(bytes);
	std::vector<StoredColumn> stored;
	// The records that are whole, up to the first that is not: nothing after
	// a broken record can be trusted to start where a record starts.
	while (reader.Remaining() > 0) {
		StoredColumn column;
		if (!ReadColumnRecord(reader, &column))
			break;
		stored.push_back(std::move(column));
	}
	// Hiding every column for a state that names none would leave a list
	// with nothing to see.
	if (stored.empty())
		return;

	// The icon column always shows.
	for (int32 position = 1; position < CountColumns(); position++)
		SetColumnVisible(position, false);

	for (const StoredColumn& column : stored) {
		auto named = fColumnsByPublicName.find(column.title);
		if (named != fColumnsByPublicName.end()) {
			ci_internal* record = named->second;
			// As stored, even outside the column's limits.
			record->column->SetWidth(column.width);
			record->hash = column.identity;
			ci_internal*& slot = fColumnsByHash[column.identity];
			ci_internal* displaced = slot;
			slot = record;
			// A stat record that lost its title to an attribute column was
			// found by this identity alone; the view could no longer free it.
			if (displaced != nullptr && displaced != record
				&& !IsListed(displaced, fColumnsByHash, fColumnsByPublicName))
				delete displaced;
		} else {
			printf("Couldn't find a place to store the hash for %s/%s\n",
				column.attribute.String(), column.title.String());
		}

		// Nothing has moved the columns yet, so a field index is also the
		// column's display position.
		auto field = fFieldIndexByAttr.find(column.attribute);
		if (field != fFieldIndexByAttr.end())
			SetColumnVisible(field->second, true);
	}
}


void
QueryColumnListView::ExtractViewState(BMallocIO* data)
{
	const std::vector<uint8> bytes = RemainingBytes(data);
	// A shorter state is cut off somewhere in its sort settings; half of
	// them would sort by something nobody chose.
	if (bytes.size() < kViewStateSize)
		return;
	StateReader reader(bytes);
	uint32 primary;
	uint32 primaryType;
	uint32 secondary;
	uint32 secondaryType;
	uint8 direction;
	if (!reader.Skip(kViewStateSortOffset) || !reader.ReadUInt32(&primary)
		|| !reader.ReadUInt32(&primaryType) || !reader.ReadUInt32(&secondary)
		|| !reader.ReadUInt32(&secondaryType) || !reader.ReadUInt8(&direction))
		return;
	const bool ascending = direction != 0;
	ci_internal* first = SortRecord(fColumnsByHash, Reversed(primary), Reversed(primaryType));
	ci_internal* second = SortRecord(fColumnsByHash, Reversed(secondary),
		Reversed(secondaryType));
	if (first == nullptr && second == nullptr)
		return;

	// Each sort column set sorts every row again; one sort by both at the
	// end puts them in the same order, ties included, since sorting keeps
	// the order of rows that compare equal.
	const bool sorting = SortingEnabled();
	SetSortingEnabled(false);
	if (first != nullptr)
		SetSortColumn(first->column, false, ascending);
	if (second != nullptr)
		SetSortColumn(second->column, first != nullptr, ascending);
	SetSortingEnabled(sorting);
}
