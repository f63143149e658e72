// Where a view's stored state comes from: each of the two states from the
// query file when it has it, else from its type's template, one looked up
// apart from the other; states of a single byte or none count as none.
#include "StateTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace state_test;

namespace {

using StoredStateSource = StoredStateTest;

const std::string kQueryColumns = ColumnStateBytes({{"Name", 111, "_stat/name", 1}});
const std::string kTemplateColumns = ColumnStateBytes({{"Size", 88, "_stat/size", 2}});
// By the stat columns' starting identities, so that either column state
// leaves them to be found.
const std::string kQueryView = ViewStateBytes(
	{QueryColumnListView::CalculateHash("Size", kOffT), kOffT}, {}, 0);
const std::string kTemplateView = ViewStateBytes(
	{QueryColumnListView::CalculateHash("Modified", kTime), kTime}, {}, 1);


TEST_F(StoredStateSource, EachStateFromTheQueryElseFromTheTemplate)
{
	struct Case {
		const char* what;
		Stored stored;
		std::string visible;
		const char* sorted;
	} cases[] = {
		{"the query's own, the template's unread",
			{kQueryColumns, kQueryView, kTemplateColumns, kTemplateView},
			"(icon):20 Name:111", "Size-"},
		{"the query has neither", {{}, {}, kTemplateColumns, kTemplateView},
			"(icon):20 Size:88", "Modified+"},
		{"column state from the query, view state from the template",
			{kQueryColumns, {}, kTemplateColumns, kTemplateView}, "(icon):20 Name:111",
			"Modified+"},
		{"view state from the query, column state from the template",
			{{}, kQueryView, kTemplateColumns, kTemplateView}, "(icon):20 Size:88", "Size-"},
		{"a column state of 1 byte is none, and the template is not asked",
			{std::string("\x01", 1), {}, kTemplateColumns, kTemplateView}, kAllColumns,
			"Modified+"},
		{"empty states are none", {std::string(), std::string("\x01", 1), kTemplateColumns,
			kTemplateView}, kAllColumns, "Name+"},
		{"no state and no template", {{}, {}, {}, {}, false}, kAllColumns, "Name+"},
		{"a template without state", {{}, {}, {}, {}, true}, kAllColumns, "Name+"},
	};
	for (const Case& each : cases) {
		SCOPED_TRACE(each.what);
		QueryColumnListView* view = AttachWith(each.stored);
		EXPECT_EQ(VisibleColumns(*view), each.visible);
		EXPECT_EQ(SortColumns(*view), each.sorted);
	}
}


// A query whose type is not installed has no file type, so the template is
// the templates folder itself.
TEST_F(StoredStateSource, WithoutATypeTheTemplateIsTheFolderItself)
{
	MakeFolders(fBoot.Host(kTemplateFolder));
	SetState(kTemplateFolder, kColumnStateAttribute,
		ColumnStateBytes({{"Name", 111, "_stat/name", 1}, {"Size", 88, "_stat/size", 2}}));
	SetState(kTemplateFolder, kViewStateAttribute, kQueryView);

	QueryColumnListView* view = AttachWith({{}, {}, kTemplateColumns, kTemplateView},
		nullptr, LabelAndCount(), "No Such Kind");
	ASSERT_STREQ(view->MimeTypeInUse().String(), "");
	EXPECT_EQ(VisibleColumns(*view), "(icon):20 Name:111 Size:88");
	EXPECT_EQ(SortColumns(*view), "Size-");
}

}	// namespace
