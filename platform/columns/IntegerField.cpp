#include <IntegerField.h>

#include <cstdint>


void
BIntegerField::SetSigned(int64 value)
{
	fBits = uint64(value);
	fUnsigned = false;
}


void
BIntegerField::SetUnsigned(uint64 value)
{
	fBits = value;
	fUnsigned = true;
}


bool
BIntegerField::IsUnsigned() const
{
	return fUnsigned;
}


int64
BIntegerField::Value() const
{
	if (fUnsigned && fBits > uint64(INT64_MAX))
		return INT64_MAX;
	return int64(fBits);
}


uint64
BIntegerField::UnsignedValue() const
{
	if (!fUnsigned && int64(fBits) < 0)
		return 0;
	return fBits;
}


int
BIntegerField::Compare(const BIntegerField& other) const
{
	// A negative value is below every unsigned one; apart from those, both
	// values are non-negative or both signed, and compare in their own type.
	bool negative = !fUnsigned && int64(fBits) < 0;
	bool otherNegative = !other.fUnsigned && int64(other.fBits) < 0;
	if (negative != otherNegative)
		return negative ? -1 : 1;
	if (negative) {
		int64 a = int64(fBits);
		int64 b = int64(other.fBits);
		return (a > b) - (a < b);
	}
	return (fBits > other.fBits) - (fBits < other.fBits);
}
