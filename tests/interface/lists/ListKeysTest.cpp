// The one reading of keys and clicks every list shares: which keys move the
// cursor, and what each set of modifiers does to the selection.
#include <InterfaceDefs.h>
#include <ListKeys.h>

#include <gtest/gtest.h>

using platform::CursorMove;
using platform::SelectAction;

namespace {

TEST(ListKeysTest, KeysMapToCursorMovesAndModifiersToActions)
{
	struct Case {
		const char* name;
		char byte;
		uint32 modifiers;
		CursorMove move;
		SelectAction action;
	};
	const Case cases[] = {
		{"Up", B_UP_ARROW, 0, CursorMove::kPrevious, SelectAction::kSelect},
		{"Shift+Down", B_DOWN_ARROW, B_SHIFT_KEY, CursorMove::kNext, SelectAction::kExtend},
		{"Control+Page Up", B_PAGE_UP, B_CONTROL_KEY, CursorMove::kPageUp,
			SelectAction::kFocus},
		{"Command+Page Down", B_PAGE_DOWN, B_COMMAND_KEY, CursorMove::kPageDown,
			SelectAction::kFocus},
		{"Shift+Control+Home", B_HOME, B_SHIFT_KEY | B_CONTROL_KEY, CursorMove::kFirst,
			SelectAction::kExtendKeeping},
		{"Shift+Command+End", B_END, B_SHIFT_KEY | B_COMMAND_KEY, CursorMove::kLast,
			SelectAction::kExtendKeeping},
		{"Option+End: other modifiers count for nothing", B_END, B_OPTION_KEY,
			CursorMove::kLast, SelectAction::kSelect},
		{"Control+Space", B_SPACE, B_CONTROL_KEY, CursorMove::kStay, SelectAction::kToggle},
		{"Space is each list's own", B_SPACE, 0, CursorMove::kNone, SelectAction::kSelect},
		{"Shift+Space too", B_SPACE, B_SHIFT_KEY, CursorMove::kNone, SelectAction::kSelect},
		{"Enter", B_ENTER, 0, CursorMove::kNone, SelectAction::kSelect},
		{"Left", B_LEFT_ARROW, B_SHIFT_KEY, CursorMove::kNone, SelectAction::kSelect},
		{"a letter", 'a', B_CONTROL_KEY, CursorMove::kNone, SelectAction::kSelect},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		platform::CursorCommand command = platform::ListKeyCommand(c.byte, c.modifiers);
		EXPECT_EQ(int(command.move), int(c.move));
		EXPECT_EQ(int(command.action), int(c.action));
	}
}


TEST(ListKeysTest, ClicksToggleWithControlOrCommandAndExtendWithShift)
{
	struct Case {
		uint32 modifiers;
		SelectAction action;
	};
	const Case cases[] = {
		{0, SelectAction::kSelect},
		{B_OPTION_KEY, SelectAction::kSelect},
		{B_SHIFT_KEY, SelectAction::kExtend},
		{B_CONTROL_KEY, SelectAction::kToggle},
		{B_COMMAND_KEY, SelectAction::kToggle},
		{B_SHIFT_KEY | B_CONTROL_KEY, SelectAction::kExtendKeeping},
		{B_SHIFT_KEY | B_COMMAND_KEY, SelectAction::kExtendKeeping},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.modifiers);
		EXPECT_EQ(int(platform::ListClickAction(c.modifiers)), int(c.action));
	}
}

}	// namespace
