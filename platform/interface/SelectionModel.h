// The selection rules every list of the kit shares: an anchor row that
// Shift extends from, a focus row that the keys move, and the select,
// toggle and extend steps of the desktop's list views, in a single or a
// multiple selection mode. Lists hand it their rows (SelectionRows) and
// notify their targets when a step reports a change.
#pragma once

#include <SelectionRows.h>

namespace platform {

// Where a cursor key sends the focus.
enum class CursorMove {
	kNone,
	kStay,
	kPrevious,
	kNext,
	kPageUp,
	kPageDown,
	kFirst,
	kLast,
};

// What happens to the selection at the row a click or a cursor key lands on.
enum class SelectAction {
	// That row alone; anchor and focus go to it.
	kSelect,
	// The rows from the anchor to it, instead of what was selected.
	kExtend,
	// The rows from the anchor to it, with what was selected.
	kExtendKeeping,
	// That row flips; anchor and focus go to it.
	kToggle,
	// Only the focus goes to it.
	kFocus,
};

struct CursorCommand {
	CursorMove move = CursorMove::kNone;
	SelectAction action = SelectAction::kSelect;
};

class SelectionModel {
public:
	SelectionModel(SelectionRows& rows, bool multiple);
	SelectionModel(const SelectionModel&) = delete;
	SelectionModel& operator=(const SelectionModel&) = delete;

	bool IsMultiple() const { return fMultiple; }
	// A list that becomes single keeps the focus row if it is selected,
	// the first selected row otherwise; true when that changed anything.
	[[nodiscard]] bool SetMultiple(bool multiple);

	// Indices, -1 for none.
	int32 Anchor() const;
	int32 Focus() const;
	SelectionRows::Row FocusRow() const { return fFocus; }
	// Both anchor and focus, as a list's programmatic "select this" does.
	void SetCursor(int32 index);
	void SetAnchor(int32 index);
	void SetFocus(int32 index);

	// The list lets go of a row, before it may be deleted.
	void Forget(SelectionRows::Row row);
	// The list replaced its rows: anchor and focus stay only if still there.
	void ForgetMissing();
	void Reset();

	// The steps of clicks and keys. Each returns true when the selection
	// changed; in a single list every action but a toggle of the selected
	// row selects the row alone.
	[[nodiscard]] bool Apply(SelectAction action, int32 index);
	[[nodiscard]] bool Select(int32 index);
	[[nodiscard]] bool Toggle(int32 index);
	[[nodiscard]] bool ExtendTo(int32 index, bool keepOthers);
	[[nodiscard]] bool MoveFocus(int32 index);

	// The row a cursor move lands on, from the focus (from the top or the
	// bottom without one); -1 when there is none.
	int32 Target(CursorMove move) const;
	// Moves the cursor and applies the command's action where it lands;
	// *landed is that row (-1 when nothing moved). True when the selection
	// changed.
	[[nodiscard]] bool Run(const CursorCommand& command, int32* landed);

	// Edits of the selection alone, for the lists' own calls: anchor and
	// focus stay. In a single list a row that joins leaves alone.
	[[nodiscard]] bool SetSelected(int32 index, bool selected);
	// In a single list, only from.
	[[nodiscard]] bool SelectRange(int32 from, int32 to, bool keepOthers);
	// Keeps the rows of [from, to] that are selected; an empty range
	// (from > to) deselects everything.
	[[nodiscard]] bool DeselectOutside(int32 from, int32 to);

private:
	bool IsRow(int32 index) const;
	void MoveFocusRow(SelectionRows::Row row);

	SelectionRows& fRows;
	bool fMultiple;
	SelectionRows::Row fAnchor = nullptr;
	SelectionRows::Row fFocus = nullptr;
};

}	// namespace platform
