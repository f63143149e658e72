// The sort keys of the kit's column kinds against their own CompareFields:
// for every pair of a table of fields, both ways round, a key must give the
// same order and the same ties, or a full sort would order rows otherwise
// than sorted insertion does.
#include <BitmapColumn.h>
#include <BitmapField.h>
#include <DateColumn.h>
#include <DateField.h>
#include <IntegerColumn.h>
#include <IntegerField.h>
#include <SizeColumn.h>
#include <SizeField.h>
#include <SortKey.h>
#include <StringColumn.h>
#include <StringField.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

int
Sign(int value)
{
	return (value > 0) - (value < 0);
}


struct KindCase {
	const char* kind;
	std::unique_ptr<BColumn> column;
	std::vector<std::unique_ptr<BField>> fields;
};


// The first pair whose keys disagree with CompareFields, or "".
std::string
FirstDisagreement(const KindCase& c, const std::function<std::string(size_t)>& describe)
{
	std::vector<BSortKey> keys(c.fields.size());
	for (size_t i = 0; i < c.fields.size(); i++) {
		if (!c.column->GetSortKey(c.fields[i].get(), &keys[i]))
			return "no key for " + describe(i);
	}
	for (size_t i = 0; i < c.fields.size(); i++) {
		for (size_t j = 0; j < c.fields.size(); j++) {
			int byField = Sign(c.column->CompareFields(c.fields[i].get(), c.fields[j].get()));
			if (Sign(keys[i].Compare(keys[j])) != byField)
				return describe(i) + " against " + describe(j);
		}
	}
	return "";
}


template<typename Field, typename Value>
std::vector<std::unique_ptr<BField>>
FieldsOf(std::initializer_list<Value> values)
{
	std::vector<std::unique_ptr<BField>> fields;
	for (Value value : values) {
		if constexpr (std::is_same_v<Field, BDateField>)
			fields.push_back(std::make_unique<BDateField>(&value));
		else
			fields.push_back(std::make_unique<Field>(value));
	}
	return fields;
}


std::vector<std::unique_ptr<BField>>
IntegerFields()
{
	std::vector<std::unique_ptr<BField>> fields;
	for (int64 value : {INT64_MIN, INT64_MIN + 1, int64(-1), int64(0), int64(1),
			int64(INT32_MAX), int64(INT32_MAX) + 1, INT64_MAX})
		fields.push_back(std::make_unique<BIntegerField>(value));
	for (uint64 value : {uint64(0), uint64(1), uint64(INT32_MAX) + 1, uint64(INT64_MAX),
			uint64(INT64_MAX) + 1, UINT64_MAX})
		fields.push_back(std::make_unique<BIntegerField>(value));
	return fields;
}


// Case and length edges around the bytes a text key keeps in itself (16),
// bytes above 127, and the ASCII signs between the capitals and the small
// letters, which folding moves past them.
const char* const kTexts[] = {
	"", "a", "A", "b", "B", "ab", "aB", "Ab", "a b", "abc", "1", "10", "9",
	"_", "[", "`", "z", "Z", "~", "\x7f", "\x80", "\xff", "\xc3\xa9t\xc3\xa9", "\xc3\x89T\xc3\x89",
	"abcdefghijklmno", "abcdefghijklmnop", "ABCDEFGHIJKLMNOP", "abcdefghijklmnoZ",
	"abcdefghijklmnopq", "abcdefghijklmnopQ", "abcdefghijklmnopr", "abcdefghijklmnop\x80",
	"abcdefghijklmnop_", "abcdefghijklmnopqrstuvwxyz0123456789a",
	"abcdefghijklmnopqrstuvwxyz0123456789A", "abcdefghijklmnopqrstuvwxyz0123456789b",
	"abcdefghijklmnopqrstuvwxyz0123456789", "abcdefgh", "abcdefgH", "abcdefghi",
};


std::vector<KindCase>
KitKinds()
{
	std::vector<KindCase> kinds;
	std::vector<std::unique_ptr<BField>> texts;
	for (const char* text : kTexts)
		texts.push_back(std::make_unique<BStringField>(text));
	kinds.push_back({"string",
		std::make_unique<BStringColumn>("s", 10, 0, 100, B_TRUNCATE_END), std::move(texts)});
	kinds.push_back({"integer", std::make_unique<BIntegerColumn>("i", 10, 0, 100),
		IntegerFields()});
	kinds.push_back({"size", std::make_unique<BSizeColumn>("z", 10, 0, 100),
		FieldsOf<BSizeField, off_t>({INT64_MIN, -1, 0, 1, 1023, off_t(1) << 40, INT64_MAX})});
	kinds.push_back({"date", std::make_unique<BDateColumn>("d", 10, 0, 100),
		FieldsOf<BDateField, time_t>({INT64_MIN, -1, 0, 1, 2000000000, INT64_MAX})});
	std::vector<std::unique_ptr<BField>> pictures;
	for (int i = 0; i < 3; i++)
		pictures.push_back(std::make_unique<BBitmapField>(nullptr));
	kinds.push_back({"bitmap", std::make_unique<BBitmapColumn>("b", 10, 0, 100),
		std::move(pictures)});
	return kinds;
}


std::string
Describe(const BField* field)
{
	if (auto* text = dynamic_cast<const BStringField*>(field))
		return "\"" + std::string(text->String()) + "\"";
	if (auto* integer = dynamic_cast<const BIntegerField*>(field))
		return BIntegerColumn::FormatInteger(*integer).String()
			+ std::string(integer->IsUnsigned() ? "u" : "");
	if (auto* size = dynamic_cast<const BSizeField*>(field))
		return std::to_string(size->Size());
	if (auto* date = dynamic_cast<const BDateField*>(field))
		return std::to_string(date->UnixTime());
	return "picture";
}


// Restores the locale's character classes when the test is done.
class CharacterLocale {
public:
	CharacterLocale() : fSaved(setlocale(LC_CTYPE, nullptr)) {}
	~CharacterLocale() { setlocale(LC_CTYPE, fSaved.c_str()); }

private:
	std::string fSaved;
};

}	// namespace


TEST(SortKeys, OrderTheFieldsOfEveryKitKindAsItsCompareFieldsDoes)
{
	for (const KindCase& c : KitKinds()) {
		std::string disagreement = FirstDisagreement(c,
			[&](size_t i) { return Describe(c.fields[i].get()); });
		EXPECT_EQ(disagreement, "") << c.kind;
	}
}


TEST(SortKeys, TextOrdersEveryPairOfBytesAsStrcasecmpInEachLocale)
{
	CharacterLocale restore;
	for (const char* locale : {"C", "C.UTF-8"}) {
		if (setlocale(LC_CTYPE, locale) == nullptr)
			continue;
		// One byte alone, and the same byte after 16 equal ones, where the
		// key no longer holds it.
		KindCase c{"string", std::make_unique<BStringColumn>("s", 10, 0, 100,
			B_TRUNCATE_END), {}};
		for (int byte = 1; byte < 256; byte++) {
			const std::string one(1, char(byte));
			c.fields.push_back(std::make_unique<BStringField>(one.c_str()));
			c.fields.push_back(std::make_unique<BStringField>(("0123456789abcdef" + one).c_str()));
		}
		std::string disagreement = FirstDisagreement(c, [&](size_t i) {
			return std::to_string(int(uint8(static_cast<BStringField*>(
				c.fields[i].get())->String()[i % 2 == 0 ? 0 : 16]))) + (i % 2 ? " late" : "");
		});
		EXPECT_EQ(disagreement, "") << locale;
	}
}
