// Integer fields of every attribute type, from int8 to uint64: the text the
// integer column shows and the order it sorts them in, exact at 64 bits.
#include "ColumnsTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <type_traits>

using namespace columns_test;

// Every integer type picks the one constructor template, so none of these is
// ambiguous; an integer never turns into a field by itself, and neither do
// floating-point numbers nor strings.
static_assert(std::is_constructible_v<BIntegerField, int32>);
static_assert(std::is_constructible_v<BIntegerField, uint32>);
static_assert(std::is_constructible_v<BIntegerField, int64>);
static_assert(std::is_constructible_v<BIntegerField, uint64>);
static_assert(std::is_constructible_v<BIntegerField, long long>);
static_assert(std::is_constructible_v<BIntegerField, unsigned long long>);
static_assert(!std::is_convertible_v<int32, BIntegerField>);
static_assert(!std::is_constructible_v<BIntegerField, double>);
static_assert(!std::is_constructible_v<BIntegerField, const char*>);


namespace {

struct Shown {
	std::unique_ptr<BIntegerField> field;
	const char* text;
	bool isUnsigned;
	int64 value;
	uint64 unsignedValue;
};

}	// namespace


TEST(IntegerField, EachTypeKeepsItsExactValueAndSignedness)
{
	Shown cases[] = {
		{std::make_unique<BIntegerField>(int8(-128)), "-128", false, -128, 0},
		{std::make_unique<BIntegerField>(uint8(255)), "255", true, 255, 255},
		{std::make_unique<BIntegerField>(int16(-32768)), "-32768", false, -32768, 0},
		{std::make_unique<BIntegerField>(uint16(65535)), "65535", true, 65535, 65535},
		{std::make_unique<BIntegerField>(int32(-5)), "-5", false, -5, 0},
		{std::make_unique<BIntegerField>(INT32_MIN), "-2147483648", false, INT32_MIN, 0},
		// Above 2^31: positive, not wrapped through int32.
		{std::make_unique<BIntegerField>(uint32(3000000000u)), "3000000000", true,
			3000000000, 3000000000u},
		{std::make_unique<BIntegerField>((int64(1) << 32) + 1), "4294967297", false,
			4294967297, 4294967297u},
		{std::make_unique<BIntegerField>(INT64_MIN), "-9223372036854775808", false,
			INT64_MIN, 0},
		{std::make_unique<BIntegerField>(1LL << 40), "1099511627776", false,
			1LL << 40, 1ULL << 40},
		// Above INT64_MAX: Value() stays at the top of the signed range.
		{std::make_unique<BIntegerField>(UINT64_MAX), "18446744073709551615", true,
			INT64_MAX, UINT64_MAX},
		{std::make_unique<BIntegerField>(uint64(INT64_MAX) + 1), "9223372036854775808",
			true, INT64_MAX, uint64(INT64_MAX) + 1},
		{std::make_unique<BIntegerField>(0ULL), "0", true, 0, 0},
	};
	for (const Shown& c : cases) {
		SCOPED_TRACE(c.text);
		EXPECT_STREQ(BIntegerColumn::FormatInteger(*c.field).String(), c.text);
		EXPECT_EQ(c.field->IsUnsigned(), c.isUnsigned);
		EXPECT_EQ(c.field->Value(), c.value);
		EXPECT_EQ(c.field->UnsignedValue(), c.unsignedValue);
	}

	// SetValue takes the signedness of its argument's type, each time.
	BIntegerField field(UINT64_MAX);
	field.SetValue(int32(-1));
	EXPECT_FALSE(field.IsUnsigned());
	EXPECT_STREQ(BIntegerColumn::FormatInteger(field).String(), "-1");
	field.SetValue(uint32(UINT32_MAX));
	EXPECT_STREQ(BIntegerColumn::FormatInteger(field).String(), "4294967295");
}


TEST(IntegerField, ComparesExactlyAcrossSignedAndUnsigned)
{
	// Ascending ranks; equal ranks are equal values of either signedness.
	struct Ranked {
		BIntegerField field;
		int rank;
	} values[] = {
		{BIntegerField(INT64_MIN), 0},
		{BIntegerField(INT64_MIN + 1), 1},
		{BIntegerField(int32(-1)), 2},
		{BIntegerField(int32(0)), 3},
		{BIntegerField(uint64(0)), 3},
		{BIntegerField(int32(INT32_MAX)), 4},
		{BIntegerField(uint32(INT32_MAX) + 1), 5},
		{BIntegerField(int64(uint32(INT32_MAX) + 1)), 5},
		{BIntegerField((int64(1) << 32) + 1), 6},
		{BIntegerField(INT64_MAX), 7},
		{BIntegerField(uint64(INT64_MAX)), 7},
		{BIntegerField(uint64(INT64_MAX) + 1), 8},
		{BIntegerField(UINT64_MAX), 9},
	};
	BIntegerColumn column("n", 80, 40, 200);
	for (Ranked& a : values) {
		for (Ranked& b : values) {
			int expected = (a.rank > b.rank) - (a.rank < b.rank);
			int result = column.CompareFields(&a.field, &b.field);
			EXPECT_EQ((result > 0) - (result < 0), expected)
				<< BIntegerColumn::FormatInteger(a.field).String() << " against "
				<< BIntegerColumn::FormatInteger(b.field).String();
		}
	}
}


TEST(IntegerField, ListSortsSixtyFourBitValuesByTheirWholeValue)
{
	// Equal in their low 32 bits, or equal as int64 bits: only the whole value
	// tells these apart.
	TwoColumnList fixture;
	std::unique_ptr<BColumnListView> owner(fixture.list);
	auto add = [&](const char* name, auto value) {
		auto* row = new BRow();
		row->SetField(new BStringField(name), 0);
		row->SetField(new BIntegerField(value), 1);
		fixture.list->AddRow(row);
	};
	add("max", UINT64_MAX);
	add("big", (int64(1) << 32) + 1);
	add("minus", int64(-1));
	add("one", int32(1));
	add("huge", uint64(INT64_MAX) + 1);
	add("high", uint32(0x80000000u));
	fixture.list->SetSortColumn(fixture.number, false, true);
	EXPECT_EQ(Order(*fixture.list), "minus one high big huge max");
	fixture.list->SetSortColumn(fixture.number, false, false);
	EXPECT_EQ(Order(*fixture.list), "max huge big high one minus");
}
