// Sorting, selection, focus and column bookkeeping of BColumnListView, on a
// list that is in no window.
#include "ColumnsTestSupport.h"

#include <DateColumn.h>
#include <DateField.h>
#include <SizeColumn.h>
#include <SizeField.h>

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <strings.h>

using namespace columns_test;

namespace {

class ListModel : public ::testing::Test {
protected:
	TwoColumnList fixture;
	BColumnListView* list = fixture.list;
	std::unique_ptr<BColumnListView> owner{fixture.list};
};

}	// namespace


TEST_F(ListModel, SortsByOneColumnIgnoringCaseAndPlacesNewRows)
{
	list->SetSortingEnabled(true);
	list->SetSortColumn(fixture.name, false, true);
	fixture.Add({{"delta", 1}, {"Bravo", 2}, {"alpha", 3}, {"Charlie", 4}});
	EXPECT_EQ(Order(*list), "alpha Bravo Charlie delta");
	fixture.Add({{"BETA", 5}, {"aardvark", 6}, {"Echo", 7}});
	EXPECT_EQ(Order(*list), "aardvark alpha BETA Bravo Charlie delta Echo");
}


TEST_F(ListModel, SortsDescendingAndByASecondColumnOnTies)
{
	list->SetSortingEnabled(true);
	fixture.Add({{"b", 1}, {"a", 2}, {"b", 3}, {"a", 1}, {"c", 0}});
	list->SetSortColumn(fixture.name, false, false);
	list->SetSortColumn(fixture.number, true, true);
	std::string order;
	for (int32 i = 0; i < list->CountRows(); i++) {
		BRow* row = list->RowAt(i);
		order += NameOf(row)
			+ std::to_string(static_cast<BIntegerField*>(row->GetField(1))->Value()) + " ";
	}
	EXPECT_EQ(order, "c0 b1 b3 a1 a2 ");
	// A row added now goes between the equal names by its number.
	list->AddRow(MakeRow("b", 2));
	EXPECT_EQ(NameOf(list->RowAt(2)), "b");
	EXPECT_EQ(static_cast<BIntegerField*>(list->RowAt(2)->GetField(1))->Value(), 2);
}


TEST_F(ListModel, SortColumnWithoutAddDropsEarlierSortColumns)
{
	list->SetSortingEnabled(true);
	list->SetSortColumn(fixture.name, false, true);
	list->SetSortColumn(fixture.number, false, true);
	EXPECT_EQ(list->CountSortColumns(), 1);
	EXPECT_EQ(list->SortColumnAt(0), fixture.number);
	fixture.Add({{"a", 3}, {"b", 1}, {"c", 2}});
	EXPECT_EQ(Order(*list), "b c a");
}


TEST_F(ListModel, ColumnAddedTwiceToSortListOnlyChangesItsDirection)
{
	list->SetSortingEnabled(true);
	fixture.Add({{"a", 1}, {"a", 2}, {"b", 1}, {"b", 2}});
	list->SetSortColumn(fixture.name, false, true);
	list->SetSortColumn(fixture.number, true, true);
	list->SetSortColumn(fixture.name, true, false);
	ASSERT_EQ(list->CountSortColumns(), 2);
	EXPECT_EQ(list->SortColumnAt(0), fixture.name);
	EXPECT_EQ(list->SortColumnAt(1), fixture.number);
	EXPECT_FALSE(fixture.name->SortAscending());
	// Name still decides first, now descending; numbers ascending within.
	std::string order;
	for (int32 i = 0; i < list->CountRows(); i++) {
		BRow* row = list->RowAt(i);
		order += NameOf(row)
			+ std::to_string(static_cast<BIntegerField*>(row->GetField(1))->Value()) + " ";
	}
	EXPECT_EQ(order, "b1 b2 a1 a2 ");
}


TEST_F(ListModel, UnsortedListKeepsInsertionOrderAndIndexes)
{
	fixture.Add({{"c", 1}, {"a", 2}});
	list->AddRow(MakeRow("b", 3), 1);
	list->AddRow(MakeRow("first", 0), 0);
	list->AddRow(MakeRow("last", 0), 99);
	EXPECT_EQ(Order(*list), "first c b a last");
	// Turning sorting on with a sort column sorts what is there.
	list->SetSortColumn(fixture.name, false, true);
	EXPECT_EQ(Order(*list), "a b c first last");
	list->ClearSortColumns();
	list->AddRow(MakeRow("0", 0), 0);
	EXPECT_EQ(Order(*list), "0 a b c first last");
}


TEST_F(ListModel, UpdateRowMovesAChangedRowToItsSortedPlace)
{
	list->SetSortColumn(fixture.name, false, true);
	fixture.Add({{"a", 1}, {"b", 2}, {"c", 3}});
	BRow* row = list->RowAt(0);
	list->AddToSelection(row);
	static_cast<BStringField*>(row->GetField(0))->SetString("z");
	list->UpdateRow(row);
	EXPECT_EQ(Order(*list), "b c z");
	EXPECT_EQ(list->IndexOf(row), 2);
	EXPECT_EQ(list->CurrentSelection(), row);
}


TEST_F(ListModel, RowsLackingTheSortFieldOrOfAnotherKindSortFirst)
{
	list->SetSortColumn(fixture.number, false, true);
	fixture.Add({{"two", 2}, {"one", 1}});
	auto* missing = new BRow();
	missing->SetField(new BStringField("missing"), 0);
	list->AddRow(missing);
	auto* wrongKind = new BRow();
	wrongKind->SetField(new BStringField("wrong"), 0);
	wrongKind->SetField(new BStringField("7"), 1);
	list->AddRow(wrongKind);
	EXPECT_EQ(Order(*list), "missing wrong one two");
}


TEST(ColumnKinds, CompareFieldsOfEachKind)
{
	BStringColumn strings("s", 10, 0, 100, B_TRUNCATE_END);
	BStringField lower("apple"), upper("APPLE"), later("Banana");
	EXPECT_EQ(strings.CompareFields(&lower, &upper), 0);
	EXPECT_LT(strings.CompareFields(&upper, &later), 0);

	BIntegerColumn integers("i", 10, 0, 100);
	BIntegerField minus(-5), plus(3);
	EXPECT_LT(integers.CompareFields(&minus, &plus), 0);
	EXPECT_GT(integers.CompareFields(&plus, &minus), 0);

	BSizeColumn sizes("z", 10, 0, 100);
	BSizeField small(1), huge(off_t(1) << 40);
	EXPECT_LT(sizes.CompareFields(&small, &huge), 0);

	BDateColumn dates("d", 10, 0, 100);
	time_t early = 100, late = 2000000000;
	BDateField first(&early), second(&late), epoch(nullptr);
	EXPECT_LT(dates.CompareFields(&first, &second), 0);
	EXPECT_EQ(epoch.UnixTime(), 0);
	EXPECT_EQ(second.Seconds(), late);

	// Each kind accepts its own fields only.
	EXPECT_TRUE(strings.AcceptsField(&lower));
	EXPECT_FALSE(strings.AcceptsField(&plus));
	EXPECT_FALSE(integers.AcceptsField(&lower));
	EXPECT_FALSE(sizes.AcceptsField(&first));
	EXPECT_FALSE(dates.AcceptsField(&small));
}


TEST(ColumnKinds, StringFieldKeepsItsOwnCopy)
{
	char text[] = "original";
	BStringField field(text);
	text[0] = 'X';
	EXPECT_STREQ(field.String(), "original");
	field.SetString("changed");
	EXPECT_STREQ(field.String(), "changed");
}


TEST_F(ListModel, SelectionWalkVisitsEachSelectedRowOnceInDisplayOrder)
{
	list->SetSortColumn(fixture.name, false, true);
	fixture.Add({{"e", 0}, {"a", 0}, {"d", 0}, {"b", 0}, {"c", 0}});
	EXPECT_EQ(list->CurrentSelection(), nullptr);
	list->AddToSelection(list->RowAt(3));
	list->AddToSelection(list->RowAt(0));
	list->AddToSelection(list->RowAt(4));
	list->AddToSelection(list->RowAt(0));	// twice: still once
	EXPECT_EQ(Selection(*list), "a d e");
	EXPECT_EQ(list->CurrentSelection(list->RowAt(4)), nullptr);
	// From a row that is not selected, the walk goes on after it.
	EXPECT_EQ(list->CurrentSelection(list->RowAt(1)), list->RowAt(3));

	list->Deselect(list->RowAt(3));
	EXPECT_EQ(Selection(*list), "a e");
	list->DeselectAll();
	EXPECT_EQ(Selection(*list), "");
}


TEST_F(ListModel, RemovedRowLeavesSelectionAndFocusAndIsTheCallersAgain)
{
	fixture.Add({{"a", 0}, {"b", 0}, {"c", 0}});
	BRow* b = list->RowAt(1);
	list->AddToSelection(list->RowAt(0));
	list->AddToSelection(b);
	list->SetFocusRow(b, false);
	list->RemoveRow(b);
	EXPECT_EQ(Selection(*list), "a");
	EXPECT_EQ(list->FocusRow(), nullptr);
	EXPECT_EQ(list->IndexOf(b), -1);
	EXPECT_EQ(list->CountRows(), 2);
	EXPECT_FALSE(b->IsSelected());
	// The row can go into another list, or be deleted by its owner.
	TwoColumnList other;
	std::unique_ptr<BColumnListView> otherOwner(other.list);
	other.list->AddRow(b);
	EXPECT_EQ(other.list->IndexOf(b), 0);
	EXPECT_EQ(b->ListView(), other.list);
}


TEST_F(ListModel, SetFocusRowSelectsOnlyWhenAskedAndNeverClears)
{
	fixture.Add({{"a", 0}, {"b", 0}, {"c", 0}, {"d", 0}});
	list->AddToSelection(list->RowAt(0));
	list->SetFocusRow(2, false);
	EXPECT_EQ(list->FocusRow(), list->RowAt(2));
	EXPECT_EQ(Selection(*list), "a");
	list->SetFocusRow(3, true);
	EXPECT_EQ(list->FocusRow(), list->RowAt(3));
	EXPECT_EQ(Selection(*list), "a d");
	list->SetFocusRow(list->RowAt(1), true);
	EXPECT_EQ(Selection(*list), "a b d");
	// Out of range leaves the focus where it was.
	list->SetFocusRow(17, true);
	EXPECT_EQ(list->FocusRow(), list->RowAt(1));
}


TEST_F(ListModel, SingleSelectionModeKeepsOneRow)
{
	fixture.Add({{"a", 0}, {"b", 0}, {"c", 0}});
	list->SetSelectionMode(B_SINGLE_SELECTION_LIST);
	list->AddToSelection(list->RowAt(0));
	list->AddToSelection(list->RowAt(2));
	EXPECT_EQ(Selection(*list), "c");
}


TEST_F(ListModel, ChildRowsAreCountedUnderTheirParentOnly)
{
	fixture.Add({{"parent", 0}, {"other", 0}});
	BRow* parent = list->RowAt(0);
	list->AddRow(MakeRow("child2", 0), parent);
	list->AddRow(MakeRow("child1", 0), 0, parent);
	EXPECT_EQ(list->CountRows(), 2);
	EXPECT_EQ(list->CountRows(parent), 2);
	EXPECT_EQ(NameOf(list->RowAt(0, parent)), "child1");
	EXPECT_EQ(list->IndexOf(list->RowAt(1, parent)), 1);
	EXPECT_EQ(list->CountRows(list->RowAt(1)), 0);
	// The children go with their parent.
	BRow* taken = list->RowAt(0);
	list->RemoveRow(taken);
	EXPECT_EQ(taken->ListView(), nullptr);
	delete taken;
	EXPECT_EQ(list->CountRows(), 1);
}


TEST_F(ListModel, ColumnsHideAndShowByPosition)
{
	EXPECT_EQ(list->CountColumns(), 2);
	list->SetColumnVisible(1, false);
	EXPECT_FALSE(list->ColumnAt(1)->IsVisible());
	EXPECT_TRUE(list->ColumnAt(0)->IsVisible());
	list->SetColumnVisible(fixture.number, true);
	EXPECT_TRUE(fixture.number->IsVisible());
	list->SetColumnVisible(5, false);	// no such position: nothing happens
	list->SetColumnVisible(-1, false);
	EXPECT_TRUE(list->ColumnAt(0)->IsVisible());
	EXPECT_EQ(fixture.number->LogicalFieldNum(), 1);
	BString name;
	fixture.number->GetColumnName(&name);
	EXPECT_STREQ(name.String(), "Number");
}


TEST_F(ListModel, WidthIsClampedWhenAddedButNeverBySetWidth)
{
	struct Case {
		float width, minimum, maximum, expected;
	} cases[] = {
		{50, 100, 200, 100},	// below the minimum
		{250, 100, 200, 200},	// above the maximum
		{150, 100, 200, 150},
		{0, 40, 0, 40},			// a maximum below the minimum: the minimum wins
		{20, 20, 20, 20},
	};
	for (const Case& c : cases) {
		auto* column = new BStringColumn("c", c.width, c.minimum, c.maximum, B_TRUNCATE_END);
		list->AddColumn(column, 2);
		EXPECT_EQ(column->Width(), c.expected) << c.width;
		column->SetWidth(c.maximum + 500);
		EXPECT_EQ(column->Width(), c.maximum + 500);
		column->SetWidth(1);
		EXPECT_EQ(column->Width(), 1);
	}
}


TEST_F(ListModel, MoveColumnChangesDisplayPositionsOnly)
{
	list->MoveColumn(fixture.number, 0);
	EXPECT_EQ(list->ColumnAt(0), fixture.number);
	EXPECT_EQ(list->ColumnAt(1), fixture.name);
	EXPECT_EQ(fixture.number->LogicalFieldNum(), 1);
	EXPECT_EQ(list->ColumnAt(BPoint(10, 0)), fixture.number);
	EXPECT_EQ(list->ColumnAt(BPoint(fixture.number->Width() + 1, 0)), fixture.name);
}


TEST_F(ListModel, RowAtPointFollowsRowHeights)
{
	list->AddRow(MakeRow("short", 0, 10));
	list->AddRow(MakeRow("tall", 0, 30));
	list->AddRow(MakeRow("mid", 0, 20));
	EXPECT_EQ(NameOf(list->RowAt(BPoint(5, 9))), "short");
	EXPECT_EQ(NameOf(list->RowAt(BPoint(5, 10))), "tall");
	EXPECT_EQ(NameOf(list->RowAt(BPoint(5, 39))), "tall");
	EXPECT_EQ(NameOf(list->RowAt(BPoint(5, 40))), "mid");
	EXPECT_EQ(list->RowAt(BPoint(5, 60)), nullptr);
	BRect rect;
	ASSERT_TRUE(list->GetRowRect(list->RowAt(2), &rect));
	EXPECT_EQ(rect.top, 40);
	EXPECT_EQ(rect.bottom, 59);
}


TEST_F(ListModel, ClearDeletesRowsAndSelection)
{
	fixture.Add({{"a", 0}, {"b", 0}});
	list->AddToSelection(list->RowAt(0));
	list->SetFocusRow(1);
	list->Clear();
	EXPECT_EQ(list->CountRows(), 0);
	EXPECT_EQ(list->CurrentSelection(), nullptr);
	EXPECT_EQ(list->FocusRow(), nullptr);
}


// Taken out as Clear takes them, the rows are the caller's: in no list, so
// that another list takes them as they are.
TEST_F(ListModel, TakeAllRowsHandsTheRowsOverAndLeavesTheListAsClearDoes)
{
	fixture.Add({{"a", 0}, {"b", 0}, {"c", 0}});
	list->AddToSelection(list->RowAt(1));
	list->SetFocusRow(2);
	std::vector<std::unique_ptr<BRow>> rows = list->TakeAllRows();
	EXPECT_EQ(list->CountRows(), 0);
	EXPECT_EQ(list->CurrentSelection(), nullptr);
	EXPECT_EQ(list->FocusRow(), nullptr);
	ASSERT_EQ(rows.size(), 3u);
	EXPECT_EQ(NameOf(rows[0].get()), "a");
	EXPECT_EQ(NameOf(rows[2].get()), "c");

	list->AddRow(rows[1].release());
	EXPECT_EQ(list->CountRows(), 1);
	EXPECT_EQ(NameOf(list->RowAt(0)), "b");
	EXPECT_TRUE(list->TakeAllRows().size() == 1 && list->CountRows() == 0);
}


TEST_F(ListModel, FieldWithoutAColumnIsReportedOnStandardError)
{
	auto* row = MakeRow("a", 1);
	row->SetField(new BStringField("stray"), 5);
	testing::internal::CaptureStderr();
	list->AddRow(row);
	std::string report = testing::internal::GetCapturedStderr();
	EXPECT_NE(report.find("index 5"), std::string::npos) << report;
	// Fields that have columns are not reported, whatever their kind.
	auto* mismatched = new BRow();
	mismatched->SetField(new BIntegerField(3), 0);
	testing::internal::CaptureStderr();
	list->AddRow(mismatched);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
	// A field set later on a row in the list is checked too.
	testing::internal::CaptureStderr();
	mismatched->SetField(new BIntegerField(4), 9);
	report = testing::internal::GetCapturedStderr();
	EXPECT_NE(report.find("index 9"), std::string::npos) << report;
	EXPECT_EQ(mismatched->CountFields(), 10);
	EXPECT_EQ(mismatched->GetField(3), nullptr);
}


TEST(RowFields, SetFieldReplacesAndOwnsAndClears)
{
	BRow row(20);
	EXPECT_EQ(row.Height(), 20);
	EXPECT_EQ(row.CountFields(), 0);
	row.SetField(new BStringField("one"), 2);
	row.SetField(new BStringField("two"), 2);
	EXPECT_STREQ(static_cast<BStringField*>(row.GetField(2))->String(), "two");
	EXPECT_EQ(row.CountFields(), 3);
	row.SetField(nullptr, 2);
	EXPECT_EQ(row.GetField(2), nullptr);
	EXPECT_EQ(row.CountFields(), 0);
	EXPECT_EQ(row.GetField(-1), nullptr);
	row.SetField(new BStringField("negative"), -1);	// dropped, not leaked
	EXPECT_EQ(row.CountFields(), 0);
}


TEST(ColumnKinds, SizeIsShownInBytesThenTheLargestUnitThatFits)
{
	struct Case {
		off_t size;
		const char* wide;
	} cases[] = {
		{0, "0 bytes"},
		{1023, "1023 bytes"},
		{1536, "1.50 KB"},
		{off_t(5) << 20, "5.00 MB"},
		{(off_t(3) << 30) + (off_t(1) << 29), "3.50 GB"},
		{off_t(2) << 40, "2.00 TB"},
		{off_t(4096) << 40, "4096.00 TB"},	// no unit past TB
	};
	for (const Case& c : cases)
		EXPECT_STREQ(BSizeColumn::FormatSize(c.size, *be_plain_font, 1000).String(), c.wide);
	// Narrow cells drop decimals before anything else.
	float narrow = be_plain_font->StringWidth("1.5 KB");
	EXPECT_STREQ(BSizeColumn::FormatSize(1536, *be_plain_font, narrow).String(), "1.5 KB");
	EXPECT_STREQ(BSizeColumn::FormatSize(1536, *be_plain_font, 1).String(), "2 KB");
}


TEST(ColumnKinds, DateUsesTheLongestFormatThatFits)
{
	time_t time = 1700000000;
	BString wide = BDateColumn::FormatDate(time, *be_plain_font, 10000);
	BString mid = BDateColumn::FormatDate(time, *be_plain_font,
		be_plain_font->StringWidth(wide.String()) - 1);
	BString narrow = BDateColumn::FormatDate(time, *be_plain_font, 1);
	EXPECT_GT(wide.Length(), mid.Length());
	EXPECT_GT(mid.Length(), narrow.Length());
	EXPECT_LE(be_plain_font->StringWidth(mid.String()),
		be_plain_font->StringWidth(wide.String()) - 1);
	// The shortest is the day alone, as month/day/year.
	EXPECT_EQ(narrow.Length(), 8) << narrow.String();
	EXPECT_NE(wide.FindFirst("2023"), -1) << wide.String();
}


// Random adds, removals, field changes, selections and sort changes against
// a plain model: the list's order must always be a stable sort of the rows
// by the current sort columns, and its selection walk the selected rows.
TEST_F(ListModel, RandomOperationsKeepTheSortedOrderAndSelection)
{
	std::mt19937 random(5);
	std::vector<BRow*> rows;
	auto nameOf = [](BRow* row) { return std::string(static_cast<BStringField*>(row->GetField(0))->String()); };
	auto numberOf = [](BRow* row) { return static_cast<BIntegerField*>(row->GetField(1))->Value(); };
	auto check = [&](int step) {
		ASSERT_EQ(list->CountRows(), int32(rows.size())) << step;
		std::vector<BRow*> shown;
		for (int32 i = 0; i < list->CountRows(); i++) {
			shown.push_back(list->RowAt(i));
			ASSERT_EQ(list->IndexOf(list->RowAt(i)), i);
		}
		for (size_t i = 1; i < shown.size(); i++) {
			for (int32 s = 0; s < list->CountSortColumns(); s++) {
				BColumn* column = list->SortColumnAt(s);
				int result = column == fixture.name
					? strcasecmp(nameOf(shown[i - 1]).c_str(), nameOf(shown[i]).c_str())
					: (numberOf(shown[i - 1]) > numberOf(shown[i]))
						- (numberOf(shown[i - 1]) < numberOf(shown[i]));
				if (!column->SortAscending())
					result = -result;
				ASSERT_LE(result, 0) << "step " << step << " at " << i;
				if (result < 0)
					break;
			}
		}
		std::vector<BRow*> selected;
		for (BRow* row : shown) {
			if (row->IsSelected())
				selected.push_back(row);
		}
		std::vector<BRow*> walked;
		for (BRow* row = list->CurrentSelection(); row != nullptr; row = list->CurrentSelection(row))
			walked.push_back(row);
		ASSERT_EQ(walked, selected) << step;
	};

	static const char* const kNames[] = {"alpha", "Alpha", "beta", "GAMMA", "delta", "b"};
	for (int step = 0; step < 2000; step++) {
		int op = int(random() % 12);
		if (op < 4 || rows.empty()) {
			BRow* row = MakeRow(kNames[random() % 6], int32(random() % 5));
			list->AddRow(row);
			rows.push_back(row);
		} else if (op < 6) {
			size_t index = random() % rows.size();
			list->RemoveRow(rows[index]);
			delete rows[index];
			rows.erase(rows.begin() + long(index));
		} else if (op < 8) {
			BRow* row = rows[random() % rows.size()];
			static_cast<BIntegerField*>(row->GetField(1))->SetValue(int32(random() % 5));
			list->UpdateRow(row);
		} else if (op < 10) {
			BRow* row = rows[random() % rows.size()];
			if (row->IsSelected())
				list->Deselect(row);
			else
				list->AddToSelection(row);
		} else if (op == 10) {
			BColumn* column = random() % 2 ? static_cast<BColumn*>(fixture.name)
				: static_cast<BColumn*>(fixture.number);
			list->SetSortColumn(column, random() % 2 == 0, random() % 2 == 0);
		} else
			list->SetFocusRow(int32(random() % rows.size()), random() % 2 == 0);
		if (step % 50 == 0)
			check(step);
	}
	check(-1);
}
