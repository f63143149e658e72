// A field's place in its column's order reduced to plain values, so that a
// sort of many rows compares a few integers instead of asking the column
// about two fields each time. A column gives keys through
// BColumn::GetSortKey; comparing two keys must order their fields as the
// column's CompareFields does.
#pragma once

#include <SupportDefs.h>

#include <strings.h>

class BSortKey {
public:
	// Signed and unsigned values compare by their whole value, so a negative
	// value is below every unsigned one and equal values are equal keys.
	void SetInteger(int64 value);
	void SetUnsigned(uint64 value);
	// Text ordered byte by byte ignoring case, exactly as strcasecmp orders
	// it in the current locale. The key points into text past the bytes it
	// keeps itself, so text must outlive the key unchanged.
	void SetTextIgnoringCase(const char* text);

	// Negative, zero or positive as this key sorts before, with or after other.
	inline int Compare(const BSortKey& other) const;

private:
	// The first bytes of a text key, case-folded and zero-padded.
	static constexpr int kInlineBytes = 16;

	// An integer's sign class and bits, or a text key's first bytes with
	// the first byte highest, so that plain unsigned comparison orders them.
	uint64 fHigh = 0;
	uint64 fLow = 0;
	// The text after its first kInlineBytes bytes; null for an integer key
	// and for text that ends within them.
	const char* fRest = nullptr;
};


inline int
BSortKey::Compare(const BSortKey& other) const
{
	if (fHigh != other.fHigh)
		return fHigh < other.fHigh ? -1 : 1;
	if (fLow != other.fLow)
		return fLow < other.fLow ? -1 : 1;
	// Rare: only texts that agree in all their inline bytes get here.
	if (fRest == nullptr || other.fRest == nullptr)
		return int(fRest != nullptr) - int(other.fRest != nullptr);
	return strcasecmp(fRest, other.fRest);
}
