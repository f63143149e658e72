// The keys and clicks of every list, read as cursor moves and selection
// actions, so that all lists answer the same keys the same way: arrows move
// the focus a row, page keys a view's worth of rows, Home and End to the
// ends; Shift extends the selection from the anchor, Control (or Command)
// moves the focus alone, and Control+Space or Control+click toggles a row.
#pragma once

#include <SelectionModel.h>

namespace platform {

// kNone for keys that move no cursor (Enter, Space, left and right, ...):
// those stay each list's own.
CursorCommand ListKeyCommand(char byte, uint32 modifiers);
SelectAction ListClickAction(uint32 modifiers);

}	// namespace platform
