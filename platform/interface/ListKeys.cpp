#include <ListKeys.h>

#include <InterfaceDefs.h>

namespace platform {

namespace {

bool
Toggles(uint32 modifiers)
{
	// The display maps the host's Control to both; either alone may come
	// from elsewhere (posted messages, other keymaps).
	return (modifiers & (B_CONTROL_KEY | B_COMMAND_KEY)) != 0;
}


CursorMove
MoveOf(char byte)
{
	switch (byte) {
		case B_UP_ARROW:
			return CursorMove::kPrevious;
		case B_DOWN_ARROW:
			return CursorMove::kNext;
		case B_PAGE_UP:
			return CursorMove::kPageUp;
		case B_PAGE_DOWN:
			return CursorMove::kPageDown;
		case B_HOME:
			return CursorMove::kFirst;
		case B_END:
			return CursorMove::kLast;
		default:
			return CursorMove::kNone;
	}
}

}	// namespace


CursorCommand
ListKeyCommand(char byte, uint32 modifiers)
{
	bool shift = (modifiers & B_SHIFT_KEY) != 0;
	bool control = Toggles(modifiers);
	if (byte == B_SPACE)
		return control ? CursorCommand{CursorMove::kStay, SelectAction::kToggle} : CursorCommand{};
	CursorMove move = MoveOf(byte);
	if (move == CursorMove::kNone)
		return CursorCommand{};
	if (shift)
		return {move, control ? SelectAction::kExtendKeeping : SelectAction::kExtend};
	return {move, control ? SelectAction::kFocus : SelectAction::kSelect};
}


SelectAction
ListClickAction(uint32 modifiers)
{
	bool shift = (modifiers & B_SHIFT_KEY) != 0;
	bool control = Toggles(modifiers);
	if (shift)
		return control ? SelectAction::kExtendKeeping : SelectAction::kExtend;
	return control ? SelectAction::kToggle : SelectAction::kSelect;
}

}	// namespace platform
