// Stored view state: which sort columns and direction a state gives, found
// by the identities the column state gave the columns or, for stat columns,
// by their starting ones; and the order of the rows that follows.
#include "StateTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace state_test;

namespace {

using StoredViewState = StoredStateTest;

const SortKey kNameKey{0x4E414D45, kString};
const SortKey kSizeKey{0x53495A45, kOffT};
const SortKey kLabelKey{0x4C41424C, kString};
const SortKey kCountKey{0x434F4E54, kLong};
const SortKey kOldLabelKey{0x4F4C4442, kString};
const SortKey kNone{};

// The identities the view states below sort by. "Old Label" is what a
// renamed attribute column was once called: it matches no title.
const std::string kColumns = ColumnStateBytes({
	{"Name", 200, "_stat/name", kNameKey.identity},
	{"Size", 50, "_stat/size", kSizeKey.identity},
	{"Label", 80, "Test:label", kLabelKey.identity},
	{"Count", 60, "Test:count", kCountKey.identity},
	{"Old Label", 80, "Test:label", kOldLabelKey.identity},
});


TEST_F(StoredViewState, StatesAgainstTheSortColumns)
{
	const SortKey modifiedStart{QueryColumnListView::CalculateHash("Modified", kTime), kTime};
	const SortKey nameStart{QueryColumnListView::CalculateHash("Name", kString), kString};

	struct Case {
		const char* what;
		std::string state;
		const char* sorted;
	} cases[] = {
		{"both match", ViewStateBytes(kSizeKey, kNameKey, 1), "Size+ Name+"},
		{"both match, descending", ViewStateBytes(kSizeKey, kLabelKey, 0), "Size- Label-"},
		{"the primary alone matches", ViewStateBytes(kCountKey, kNone, 1), "Count+"},
		{"the secondary alone matches", ViewStateBytes(kNone, kLabelKey, 0), "Label-"},
		{"the secondary alone turns Name round", ViewStateBytes(kNone, kNameKey, 0), "Name-"},
		{"neither matches", ViewStateBytes({1, kString}, {2, kString}, 0), "Name+"},
		{"the primary's type differs and the secondary is unknown",
			ViewStateBytes({kSizeKey.identity, kString}, {0x99, kOffT}, 0), "Name+"},
		{"the secondary's type differs",
			ViewStateBytes(kSizeKey, {kCountKey.identity, kString}, 0), "Size-"},
		{"one column twice", ViewStateBytes(kCountKey, kCountKey, 0), "Count-"},
		{"any direction but 0 ascends", ViewStateBytes(kSizeKey, kNone, 0x80), "Size+"},
		{"an unnamed stat column by its starting identity",
			ViewStateBytes(modifiedStart, kNone, 0), "Modified-"},
		{"a named stat column keeps its starting identity",
			ViewStateBytes(nameStart, kSizeKey, 0), "Name- Size-"},
		{"not by a title that matched nothing", ViewStateBytes(kOldLabelKey, kNone, 0), "Name+"},
		{"48 bytes", ViewStateBytes(kSizeKey, kNameKey, 0).substr(0, 48), "Name+"},
		{"bytes after the record", ViewStateBytes(kSizeKey, kNone, 0) + "\x01\x02\x03", "Size-"},
	};
	for (const Case& each : cases) {
		SCOPED_TRACE(each.what);
		QueryColumnListView* view
			= AttachWith({.queryColumns = kColumns, .queryView = each.state});
		EXPECT_EQ(SortColumns(*view), each.sorted);
	}
}


// Rows added once the view is attached take their places by both stored
// sort columns.
TEST_F(StoredViewState, RowsFollowBothSortColumnsInTheStoredDirection)
{
	QueryColumnListView* view = AttachWith(
		{.queryColumns = kColumns, .queryView = ViewStateBytes(kSizeKey, kNameKey, 0)});
	ASSERT_EQ(SortColumns(*view), "Size- Name-");

	struct File {
		const char* name;
		size_t size;
	} files[] = {{"a", 10}, {"B", 30}, {"c", 10}, {"d", 30}, {"E", 20}};
	for (const File& file : files) {
		const std::string path = std::string(kDataFolder) + "/" + file.name;
		FILE* out = fopen(fBoot.Host(path).c_str(), "w");
		ASSERT_NE(out, nullptr);
		ASSERT_EQ(fwrite(std::string(file.size, 'x').data(), 1, file.size, out), file.size);
		fclose(out);
		entry_ref ref = RefFor(path);
		ASSERT_EQ(view->AddRowByRef(&ref), B_OK);
	}
	std::string order;
	for (int32 i = 0; i < view->CountRows(); i++)
		order += FieldText(view->RowAt(i), 1).substr(5);
	EXPECT_EQ(order, "dBEca");
}

}	// namespace
