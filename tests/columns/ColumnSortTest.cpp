// Full sorts of a list against the order they promise: the stable sort of
// the display order by the sort columns' CompareFields, with rows lacking a
// field of the column's kind first, for the kit's kinds, for subclasses
// that keep or change their comparison, and for kinds of their own.
#include "ColumnsTestSupport.h"

#include <BitmapColumn.h>
#include <BitmapField.h>
#include <DateColumn.h>
#include <DateField.h>
#include <SizeColumn.h>
#include <SizeField.h>
#include <SortKey.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <vector>

using namespace columns_test;

namespace {

// BColumnListView::CompareRows as documented, spelled out independently.
int
ExpectedCompare(const std::vector<BColumn*>& columns, BRow* a, BRow* b)
{
	// The first sort column that tells the rows apart decides; later columns are asked only on a
	// tie.
	for (BColumn* column : columns) {
		BField* fa = a->GetField(column->LogicalFieldNum());
		BField* fb = b->GetField(column->LogicalFieldNum());
		bool hasA = fa != nullptr && column->AcceptsField(fa);
		bool hasB = fb != nullptr && column->AcceptsField(fb);
		// A missing or unaccepted field counts as 0 and a usable one as 1, so a row lacking it
		// gets 0 - 1 = -1 and comes first; two such rows tie. CompareFields is reached only with
		// two accepted fields, which the overrides below need for their unchecked casts.
		int result = hasA && hasB ? column->CompareFields(fa, fb) : int(hasA) - int(hasB);
		// The flip also covers the missing-field result: on a descending column -1 becomes 1 and
		// rows without a usable field go last.
		if (!column->SortAscending())
			result = -result;
		if (result != 0)
			return result;
	}
	// Also the result when there are no sort columns, which leaves the rows in the order they had.
	return 0;
}


std::vector<BRow*>
Shown(const BColumnListView& list, BRow* parent = nullptr)
{
	std::vector<BRow*> rows;
	// A null parent reads the top-level rows; otherwise only the direct children of parent are
	// listed.
	for (int32 i = 0; i < list.CountRows(parent); i++)
		rows.push_back(list.RowAt(i, parent));
	return rows;
}


std::vector<BColumn*>
SortColumns(const BColumnListView& list)
{
	std::vector<BColumn*> columns;
	for (int32 i = 0; i < list.CountSortColumns(); i++)
		columns.push_back(list.SortColumnAt(i));
	return columns;
}


// What a full sort must make of rows, shown in this order before it.
std::vector<BRow*>
StablySorted(std::vector<BRow*> rows, const std::vector<BColumn*>& columns)
{
	// rows is a copy, so the caller keeps its snapshot. Stability carries the earlier order
	// through ties, which std::sort would not promise.
	std::stable_sort(rows.begin(), rows.end(),
		[&](BRow* a, BRow* b) { return ExpectedCompare(columns, a, b) < 0; });
	return rows;
}


// Where sorted insertion must put row: after every row not sorting after it.
int32
ExpectedInsertion(const std::vector<BRow*>& rows, BRow* row,
	const std::vector<BColumn*>& columns)
{
	// rows must already be sorted by the same columns, as this is a binary search. With keys 1 2 2
	// 3 and a new 2 it returns 3, the place behind both equal rows.
	auto at = std::upper_bound(rows.begin(), rows.end(), row,
		[&](BRow* a, BRow* b) { return ExpectedCompare(columns, a, b) < 0; });
	return int32(at - rows.begin());
}


// A result view's kind of column: a kit kind that keeps its comparison.
class LabelColumn : public BStringColumn {
public:
	LabelColumn()
		:
		BStringColumn("Label", 80, 20, 200, B_TRUNCATE_END)
	{
		SetWantsEvents(true);
	}
};


// Spellings that differ only in case tie in a plain string column. The three long names have 17
// characters and share their first 16 but for case, so only the last one can tell them apart.
const char* const kNames[] = {"alpha", "Alpha", "ALPHA", "apple", "beta", "Beta", "b",
	"B", "", "abcdefghijklmnopq", "ABCDEFGHIJKLMNOPQ", "abcdefghijklmnopr"};
constexpr size_t kNameCount = sizeof(kNames) / sizeof(kNames[0]);

// These values serve both as logical field numbers and as indexes into the test's array of
// columns.
enum Field : int32 { kName, kNumber, kSize, kDate, kIcon, kLabel, kFieldCount };


// Few distinct values, so that most comparisons are ties; now and then a
// field is missing or of another kind.
BRow*
RandomRow(std::mt19937& random)
{
	// Heights are 10, 15 or 20, so a row placed wrongly tends to shift the tops of the rows after
	// it.
	auto* row = new BRow(float(10 + random() % 3 * 5));
	row->SetField(new BStringField(kNames[random() % kNameCount]), kName);
	// Signed values run from -1 to 2 and unsigned ones from 0 to 2, so equal numbers of either
	// signedness meet. The cast comes before the subtraction because 0 - 1 in the generator's
	// unsigned type would wrap.
	if (random() % 2 == 0)
		row->SetField(new BIntegerField(int32(random() % 4) - 1), kNumber);
	else
		row->SetField(new BIntegerField(uint32(random() % 3)), kNumber);
	row->SetField(new BSizeField(off_t(random() % 3)), kSize);
	time_t date = time_t(random() % 3);
	row->SetField(new BDateField(&date), kDate);
	row->SetField(new BBitmapField(nullptr), kIcon);
	row->SetField(new BStringField(kNames[random() % kNameCount]), kLabel);
	const int32 odd = int32(random() % kFieldCount);
	// One row in eight loses a field. Of the others, one in eight gets a field of the wrong kind:
	// a string under kNumber, where an integer would be valid, and an integer elsewhere. The cast
	// gives both branches of the conditional a common pointer type.
	if (random() % 8 == 0)
		row->SetField(nullptr, odd);
	else if (random() % 8 == 0)
		row->SetField(odd == kNumber ? static_cast<BField*>(new BStringField("7"))
			: new BIntegerField(7), odd);
	return row;
}

}	// namespace


// Each of the 300 steps starts from the order the previous one left, so ties carry a long history
// of earlier sorts. The seed is fixed, and a failing step can be repeated.
TEST(ColumnSort, EverySortIsTheStableSortOfTheDisplayOrder)
{
	std::unique_ptr<BColumnListView> list = std::make_unique<BColumnListView>(
		BRect(0, 0, 399, 299), "list", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	// The order must match enum Field, since the index is passed on as the column's logical field
	// number.
	BColumn* columns[kFieldCount] = {
		new BStringColumn("Name", 100, 20, 300, B_TRUNCATE_END),
		new BIntegerColumn("Number", 60, 20, 200),
		new BSizeColumn("Size", 60, 20, 200),
		new BDateColumn("Date", 60, 20, 200),
		new BBitmapColumn("", 20, 20, 20),
		new LabelColumn(),
	};
	for (int32 i = 0; i < kFieldCount; i++)
		list->AddColumn(columns[i], i);
	std::mt19937 random(21);
	for (int i = 0; i < 400; i++)
		list->AddRow(RandomRow(random));
	// Draws may repeat, so at most 60 rows end up selected.
	for (int i = 0; i < 60; i++)
		list->AddToSelection(list->RowAt(int32(random() % 400)));
	// The focus is remembered as a row and not as an index, because sorting moves rows.
	list->SetFocusRow(int32(random() % 400));
	BRow* focus = list->FocusRow();

	for (int step = 0; step < 300; step++) {
		SCOPED_TRACE(step);
		// Must be read before SetSortColumn: this order decides how ties come out.
		const std::vector<BRow*> before = Shown(*list);
		BColumn* column = columns[random() % kFieldCount];
		// Two times in three the column joins the existing sort columns; otherwise it replaces
		// them.
		list->SetSortColumn(column, random() % 3 != 0, random() % 2 == 0);
		const std::vector<BRow*> shown = Shown(*list);
		ASSERT_EQ(shown, StablySorted(before, SortColumns(*list)));

		// Tops are running sums of heights: rows of 10, 15 and 20 must start at 0, 10 and 25. The
		// sums are small whole numbers, exact in float, so plain equality will do.
		float top = 0;
		std::vector<BRow*> selected;
		for (size_t i = 0; i < shown.size(); i++) {
			BRect rect;
			ASSERT_TRUE(list->GetRowRect(shown[i], &rect));
			ASSERT_EQ(rect.top, top) << i;
			top += shown[i]->Height();
			// Collected in display order, so the comparison below checks the order of the
			// selection walk as well as its members.
			if (shown[i]->IsSelected())
				selected.push_back(shown[i]);
		}
		std::vector<BRow*> walked;
		for (BRow* row = list->CurrentSelection(); row != nullptr;
				row = list->CurrentSelection(row))
			walked.push_back(row);
		ASSERT_EQ(walked, selected);
		ASSERT_EQ(list->FocusRow(), focus);
	}
}


namespace {

// A kit kind whose subclass compares case first: keys tie where it does not.
class CaseSensitiveColumn : public BStringColumn {
public:
	CaseSensitiveColumn() : BStringColumn("Case", 80, 20, 200, B_TRUNCATE_END) {}

	// GetSortKey is still the inherited one, so the list must notice that this override disagrees
	// with it. Here "Beta" comes before "alpha", as capitals have lower byte values.
	int CompareFields(BField* a, BField* b) override
	{
		return strcmp(static_cast<BStringField*>(a)->String(),
			static_cast<BStringField*>(b)->String());
	}
};


// Ties on the first letter only: keys differ where it finds rows equal.
class FirstLetterColumn : public BStringColumn {
public:
	FirstLetterColumn() : BStringColumn("Initial", 80, 20, 200, B_TRUNCATE_END) {}

	// "alpha" and "apple" tie here. An empty string yields its terminating 0 and sorts before
	// every letter. The cast to unsigned char is there because tolower does not accept negative
	// values other than EOF.
	int CompareFields(BField* a, BField* b) override
	{
		int ca = tolower(static_cast<unsigned char>(static_cast<BStringField*>(a)->String()[0]));
		int cb = tolower(static_cast<unsigned char>(static_cast<BStringField*>(b)->String()[0]));
		return (ca > cb) - (ca < cb);
	}
};


class ReversedIntegerColumn : public BIntegerColumn {
public:
	ReversedIntegerColumn() : BIntegerColumn("Reversed", 60, 20, 200) {}

	// Swapping the arguments reverses the order and leaves ties as ties: 2 against 5 asks the base
	// about 5 against 2, so 5 comes first.
	int CompareFields(BField* a, BField* b) override
	{
		return BIntegerColumn::CompareFields(b, a);
	}
};


// The kit's comparison with keys that contradict it: the text's length.
class WrongKeyColumn : public BStringColumn {
public:
	WrongKeyColumn() : BStringColumn("Wrong", 80, 20, 200, B_TRUNCATE_END) {}

	// By these keys "b" (1) would precede "alpha" (5), while the inherited CompareFields puts
	// "alpha" first. The test expects the latter.
	bool GetSortKey(const BField* field, BSortKey* key) const override
	{
		key->SetInteger(int64(strlen(static_cast<const BStringField*>(field)->String())));
		return true;
	}
};


// A field kind of the program's own, sorted by its major part alone.
class PairField : public BField {
public:
	PairField(int major, int minor) : major(major), minor(minor) {}

	int major;
	int minor;
};


class PairColumn : public BColumn {
public:
	PairColumn() : BColumn("Pair", 60, 20, 200) {}

	int CompareFields(BField* a, BField* b) override
	{
		int ma = static_cast<PairField*>(a)->major;
		int mb = static_cast<PairField*>(b)->major;
		return (ma > mb) - (ma < mb);
	}

	// Guards the static casts in CompareFields. A null field is refused too, since dynamic_cast
	// passes null through.
	bool AcceptsField(const BField* field) const override
	{
		return dynamic_cast<const PairField*>(field) != nullptr;
	}
};


// Factories rather than objects, because each case builds a new list with its own column and a new
// field for each row.
struct OwnOrderCase {
	const char* name;
	std::function<BColumn*()> make;
	std::function<BField*(std::mt19937&)> field;
};


BField*
RandomName(std::mt19937& random)
{
	return new BStringField(kNames[random() % kNameCount]);
}


BField*
RandomInteger(std::mt19937& random)
{
	// Seven values, -3 to 3, over 200 rows give many ties.
	return new BIntegerField(int32(random() % 7) - 3);
}

}	// namespace


TEST(ColumnSort, SubclassesAndKindsOfTheirOwnSortByTheirCompareFields)
{
	const OwnOrderCase cases[] = {
		{"case-sensitive", [] { return new CaseSensitiveColumn(); }, RandomName},
		{"first letter", [] { return new FirstLetterColumn(); }, RandomName},
		{"reversed", [] { return new ReversedIntegerColumn(); }, RandomInteger},
		{"wrong keys", [] { return new WrongKeyColumn(); }, RandomName},
		{"own kind", [] { return new PairColumn(); },
			[](std::mt19937& random) -> BField* {
				return new PairField(int(random() % 3), int(random() % 100));
			}},
	};
	for (const OwnOrderCase& c : cases) {
		SCOPED_TRACE(c.name);
		BColumnListView list(BRect(0, 0, 399, 299), "list", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
		BColumn* column = c.make();
		list.AddColumn(column, 0);
		std::mt19937 random(9);
		for (int i = 0; i < 200; i++) {
			auto* row = new BRow();
			row->SetField(c.field(random), 0);
			list.AddRow(row);
		}
		// The second and third sorts start from sorted rows, so ties must keep their order even
		// when the direction turns; reversing the list would fail.
		for (bool ascending : {true, false, true}) {
			const std::vector<BRow*> before = Shown(list);
			list.SetSortColumn(column, false, ascending);
			// The expected order reads the direction from the column itself, so it is worked out
			// after SetSortColumn.
			ASSERT_EQ(Shown(list), StablySorted(before, {column})) << ascending;
		}
		// Sorted insertion agrees with the full sort.
		auto* late = new BRow();
		late->SetField(c.field(random), 0);
		// Taken before AddRow, while the list does not yet hold the new row. The last sort was
		// ascending by this column, which the binary search relies on.
		const int32 expected = ExpectedInsertion(Shown(list), late, {column});
		list.AddRow(late);
		EXPECT_EQ(list.IndexOf(late), expected);
	}
}


TEST(ColumnSort, ChildRowsAreSortedUnderTheirParent)
{
	TwoColumnList fixture;
	// The fixture does not delete its list, so the test takes ownership here.
	std::unique_ptr<BColumnListView> owner(fixture.list);
	BColumnListView& list = *fixture.list;
	fixture.Add({{"b", 0}, {"a", 0}});
	BRow* parent = list.RowAt(0);
	for (const char* name : {"z", "Y", "x", "y"})
		list.AddRow(MakeRow(name, 0), parent);
	const std::vector<BRow*> children = Shown(list, parent);
	// "b a" is already descending, so the top level stays put while the children change.
	list.SetSortColumn(fixture.name, false, false);
	EXPECT_EQ(Order(list), "b a");
	EXPECT_EQ(Shown(list, parent), StablySorted(children, {fixture.name}));
	EXPECT_EQ(NameOf(list.RowAt(0, parent)), "z");
	EXPECT_EQ(NameOf(list.RowAt(1, parent)), "Y");
	// "Y" and "y" tie and keep the order they were added in, even in a descending sort.
	EXPECT_EQ(NameOf(list.RowAt(2, parent)), "y");
}


namespace {

// Says "after" whichever way round it is asked.
class InconsistentColumn : public BIntegerColumn {
public:
	InconsistentColumn() : BIntegerColumn("Inconsistent", 60, 20, 200) {}

	// No valid order satisfies this, so the test below does not use StablySorted: std::stable_sort
	// needs a consistent comparison.
	int CompareFields(BField*, BField*) override { return 1; }
};

}	// namespace


TEST(ColumnSort, AnInconsistentCompareFieldsStillKeepsEveryRowOnce)
{
	BColumnListView list(BRect(0, 0, 399, 299), "list", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	auto* column = new InconsistentColumn();
	list.AddColumn(column, 0);
	std::set<BRow*> added;
	for (int i = 0; i < 1000; i++) {
		auto* row = new BRow();
		row->SetField(new BIntegerField(i), 0);
		list.AddRow(row);
		added.insert(row);
	}
	list.SetSortColumn(column, false, true);
	const std::vector<BRow*> shown = Shown(list);
	// Equal sets show that no row was lost or made up; equal sizes then rule out a row shown
	// twice.
	EXPECT_EQ(std::set<BRow*>(shown.begin(), shown.end()), added);
	EXPECT_EQ(shown.size(), added.size());
}
