// A whole number of any C++ integer type, kept exactly: signed values as
// int64, unsigned ones as uint64, so every attribute type from int8 to
// uint64 shows and sorts as what it is.
#pragma once

#include <Field.h>

#include <concepts>
#include <type_traits>

class BIntegerField : public BField {
public:
	// One template instead of overloads, so that int32, uint32, int64, uint64
	// and long long arguments each pick their own signedness and none is
	// ambiguous. A uint64 passed here stays unsigned instead of turning
	// negative above INT64_MAX.
	template<std::integral Integer>
	explicit BIntegerField(Integer value)
	{
		SetValue(value);
	}

	template<std::integral Integer>
	void SetValue(Integer value)
	{
		if constexpr (std::is_signed_v<Integer>)
			SetSigned(value);
		else
			SetUnsigned(value);
	}

	void SetSigned(int64 value);
	void SetUnsigned(uint64 value);

	// Whether the value came from an unsigned type.
	bool IsUnsigned() const;
	// The value as int64; an unsigned value above INT64_MAX gives INT64_MAX,
	// which keeps the order of values.
	int64 Value() const;
	// The value as uint64; a negative value gives 0.
	uint64 UnsignedValue() const;

	// Negative, zero or positive as this value is below, equal to or above
	// other's, exactly across signed and unsigned.
	int Compare(const BIntegerField& other) const;

private:
	// The two's complement bits of a signed value, or the unsigned value.
	uint64 fBits = 0;
	bool fUnsigned = false;
};
