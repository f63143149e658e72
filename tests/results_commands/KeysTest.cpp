// Home and End typed into a running result view: where the focus goes, what
// Shift adds to the selection and what Control leaves alone, with and
// without a focus row, in an empty list and in one taller than the view.
#include "CommandsTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace commands_test;

namespace {

using ResultKeys = CommandsTest;


struct KeyCase {
	const char* name;
	std::vector<std::string> selected;
	const char* focus;
	char key;
	uint32 modifiers;
	const char* expected;
};


TEST_F(ResultKeys, HomeAndEndMoveTheFocusAndShiftWidensTheSelection)
{
	const KeyCase cases[] = {
		// The focus row keeps its state; the rows above it join.
		{"Shift+Home from the fifth row", {"g"}, "e", B_HOME, B_SHIFT_KEY,
			"selected a b c d g | focus a"},
		{"Home", {"g"}, "e", B_HOME, 0, "selected a g | focus a"},
		{"Control+Home", {"g"}, "e", B_HOME, B_CONTROL_KEY, "selected g | focus a"},
		{"Shift+Control+Home", {}, "e", B_HOME, B_SHIFT_KEY | B_CONTROL_KEY,
			"selected a b c d | focus a"},
		{"Shift+Home without focus", {"c"}, nullptr, B_HOME, B_SHIFT_KEY,
			"selected a c | focus a"},
		{"End", {"b"}, "c", B_END, 0, "selected b h | focus h"},
		{"Control+End", {"c"}, "b", B_END, B_CONTROL_KEY, "selected c | focus h"},
		// Downwards the focus row is one of those that join.
		{"Shift+End from the third row", {"a"}, "c", B_END, B_SHIFT_KEY,
			"selected a c d e f g h | focus h"},
		{"Shift+End without focus", {}, nullptr, B_END, B_SHIFT_KEY,
			"selected a b c d e f g h | focus h"},
	};

	const std::vector<std::string> leaves = {"a", "b", "c", "d", "e", "f", "g", "h"};
	for (const std::string& leaf : leaves)
		MakeMatch(leaf);
	AwaitIndex(leaves.size());
	for (const KeyCase& each : cases) {
		SCOPED_TRACE(each.name);
		// A view of its own per case: only a new view has no focus row.
		Open();
		ASSERT_TRUE(Reaches("rows a b c d e f g h | records a b c d e f g h"));
		ASSERT_TRUE(Locked([&] {
			fView->MakeFocus(true);
			return true;
		}));
		Select(each.selected, each.focus);
		Type(each.key, each.modifiers);
		EXPECT_EQ(Selection(), each.expected);
		fWindow.reset();
		fViews.clear();
	}
}


TEST_F(ResultKeys, HomeAndEndInAnEmptyListDoNothing)
{
	OpenWith(std::vector<std::string>{});
	for (uint32 modifiers : {0u, uint32(B_SHIFT_KEY), uint32(B_CONTROL_KEY)}) {
		Type(B_END, modifiers);
		Type(B_HOME, modifiers);
	}
	EXPECT_EQ(Selection(), "selected | focus none");
	EXPECT_EQ(Rows(), "rows");
}


TEST_F(ResultKeys, TheFocusRowIsScrolledIntoView)
{
	// Forty rows of 20 pixels do not fit in the view.
	std::vector<std::string> leaves;
	for (int i = 0; i < 40; i++)
		leaves.push_back("row" + std::string(i < 10 ? "0" : "") + std::to_string(i));
	OpenWith(leaves);

	auto focusShown = [&] {
		return Locked([&] {
			BRect row;
			BRow* focus = fView->FocusRow();
			if (focus == nullptr || !fView->GetRowRect(focus, &row))
				return std::string("no focus row");
			const BRect shown = fView->ScrollView()->Bounds();
			return std::string(row.top >= shown.top && row.bottom <= shown.bottom
				? "shown" : "hidden");
		});
	};
	Type(B_END);
	EXPECT_EQ(Selection(), "selected row39 | focus row39");
	EXPECT_EQ(focusShown(), "shown");
	Type(B_HOME, B_CONTROL_KEY);
	EXPECT_EQ(focusShown(), "shown");
	EXPECT_EQ(Selection(), "selected row39 | focus row00");
}

}	// namespace
