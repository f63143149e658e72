#include <SortKey.h>

#include <cctype>


void
BSortKey::SetInteger(int64 value)
{
	// Negative values take the lower sign class, where their two's
	// complement bits already rise with the value.
	fHigh = value < 0 ? 0 : 1;
	fLow = uint64(value);
	fRest = nullptr;
}


void
BSortKey::SetUnsigned(uint64 value)
{
	fHigh = 1;
	fLow = value;
	fRest = nullptr;
}


void
BSortKey::SetTextIgnoringCase(const char* text)
{
	// Folded the way strcasecmp folds; a shorter text pads with zero bytes,
	// which sort before every byte of a longer one, as the end of a string
	// does for strcasecmp.
	uint64 inlined[2] = {0, 0};
	int length = 0;
	for (; length < kInlineBytes && text[length] != '\0'; length++) {
		uint64 folded = uint64(tolower(static_cast<unsigned char>(text[length])));
		inlined[length / 8] |= folded << (8 * (7 - length % 8));
	}
	fHigh = inlined[0];
	fLow = inlined[1];
	fRest = text[length] != '\0' ? text + length : nullptr;
}
