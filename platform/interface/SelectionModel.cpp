#include <SelectionModel.h>

#include <algorithm>
#include <utility>

namespace platform {

void
SelectionRows::FocusMoved(Row, Row)
{
}


SelectionModel::SelectionModel(SelectionRows& rows, bool multiple)
	:
	fRows(rows),
	fMultiple(multiple)
{
}


bool
SelectionModel::SetMultiple(bool multiple)
{
	if (fMultiple == multiple)
		return false;
	fMultiple = multiple;
	if (multiple)
		return false;
	int32 keep = Focus();
	if (keep < 0 || !fRows.IsRowSelected(keep))
		keep = fRows.NextSelectedRow(-1);
	if (keep < 0)
		return false;
	return DeselectOutside(keep, keep);
}


// #pragma mark - Anchor and focus


int32
SelectionModel::Anchor() const
{
	return fAnchor != nullptr ? fRows.IndexOfRow(fAnchor) : -1;
}


int32
SelectionModel::Focus() const
{
	return fFocus != nullptr ? fRows.IndexOfRow(fFocus) : -1;
}


void
SelectionModel::SetCursor(int32 index)
{
	SetAnchor(index);
	SetFocus(index);
}


void
SelectionModel::SetAnchor(int32 index)
{
	if (IsRow(index))
		fAnchor = fRows.RowAt(index);
}


void
SelectionModel::SetFocus(int32 index)
{
	if (IsRow(index))
		MoveFocusRow(fRows.RowAt(index));
}


void
SelectionModel::Forget(SelectionRows::Row row)
{
	if (row == nullptr)
		return;
	// The row is on its way out: nothing of it is left to redraw.
	if (fAnchor == row)
		fAnchor = nullptr;
	if (fFocus == row)
		fFocus = nullptr;
}


void
SelectionModel::ForgetMissing()
{
	if (fAnchor != nullptr && fRows.IndexOfRow(fAnchor) < 0)
		fAnchor = nullptr;
	if (fFocus != nullptr && fRows.IndexOfRow(fFocus) < 0)
		fFocus = nullptr;
}


void
SelectionModel::Reset()
{
	fAnchor = nullptr;
	fFocus = nullptr;
}


bool
SelectionModel::IsRow(int32 index) const
{
	return index >= 0 && index < fRows.CountRows();
}


void
SelectionModel::MoveFocusRow(SelectionRows::Row row)
{
	if (row == fFocus)
		return;
	SelectionRows::Row old = std::exchange(fFocus, row);
	fRows.FocusMoved(old, row);
}


// #pragma mark - Steps of clicks and keys


bool
SelectionModel::Apply(SelectAction action, int32 index)
{
	switch (action) {
		case SelectAction::kSelect:
			return Select(index);
		case SelectAction::kExtend:
			return ExtendTo(index, false);
		case SelectAction::kExtendKeeping:
			return ExtendTo(index, true);
		case SelectAction::kToggle:
			return Toggle(index);
		case SelectAction::kFocus:
			return MoveFocus(index);
	}
	return false;
}


bool
SelectionModel::Select(int32 index)
{
	if (!IsRow(index))
		return false;
	bool changed = SelectRange(index, index, false);
	fAnchor = fRows.RowAt(index);
	MoveFocusRow(fAnchor);
	return changed;
}


bool
SelectionModel::Toggle(int32 index)
{
	if (!IsRow(index))
		return false;
	// Even a single list lets the user take its one row out this way.
	bool changed = SetSelected(index, !fRows.IsRowSelected(index));
	fAnchor = fRows.RowAt(index);
	MoveFocusRow(fAnchor);
	return changed;
}


bool
SelectionModel::ExtendTo(int32 index, bool keepOthers)
{
	if (!IsRow(index))
		return false;
	if (!fMultiple)
		return Select(index);
	int32 anchor = Anchor();
	if (anchor < 0) {
		// Extending starts here, as a click there would have.
		anchor = index;
		fAnchor = fRows.RowAt(index);
	}
	// The anchor stays where it is, so moving back shrinks the range again.
	bool changed = SelectRange(anchor, index, keepOthers);
	MoveFocusRow(fRows.RowAt(index));
	return changed;
}


bool
SelectionModel::MoveFocus(int32 index)
{
	if (!IsRow(index))
		return false;
	// A single list has nothing to toggle later: its selection follows.
	if (!fMultiple)
		return Select(index);
	MoveFocusRow(fRows.RowAt(index));
	return false;
}


int32
SelectionModel::Target(CursorMove move) const
{
	int32 count = fRows.CountRows();
	if (count == 0)
		return -1;
	int32 focus = Focus();
	// A page moves the row at one edge of the view to the other, so one
	// row stays in sight.
	auto pageStep = [&](int32 direction) {
		return std::max<int32>(1, fRows.RowsPerPage(focus, direction) - 1);
	};
	switch (move) {
		case CursorMove::kNone:
			return -1;
		case CursorMove::kStay:
			return focus;
		case CursorMove::kFirst:
			return 0;
		case CursorMove::kLast:
			return count - 1;
		case CursorMove::kPrevious:
			return focus < 0 ? count - 1 : std::max<int32>(focus - 1, 0);
		case CursorMove::kNext:
			return focus < 0 ? 0 : std::min<int32>(focus + 1, count - 1);
		case CursorMove::kPageUp:
			return focus < 0 ? count - 1 : std::max<int32>(focus - pageStep(-1), 0);
		case CursorMove::kPageDown:
			return focus < 0 ? 0 : std::min<int32>(focus + pageStep(1), count - 1);
	}
	return -1;
}


bool
SelectionModel::Run(const CursorCommand& command, int32* landed)
{
	int32 target = Target(command.move);
	if (landed != nullptr)
		*landed = target;
	if (target < 0)
		return false;
	return Apply(command.action, target);
}


// #pragma mark - Edits of the selection alone


bool
SelectionModel::SetSelected(int32 index, bool selected)
{
	if (!IsRow(index))
		return false;
	if (selected && !fMultiple)
		return SelectRange(index, index, false);
	if (fRows.IsRowSelected(index) == selected)
		return false;
	fRows.SetRowSelected(index, selected);
	return true;
}


bool
SelectionModel::SelectRange(int32 from, int32 to, bool keepOthers)
{
	if (!IsRow(from) || !IsRow(to))
		return false;
	if (!fMultiple) {
		to = from;
		keepOthers = false;
	}
	if (from > to)
		std::swap(from, to);
	bool changed = !keepOthers && DeselectOutside(from, to);
	for (int32 i = from; i <= to; i++) {
		if (!fRows.IsRowSelected(i)) {
			fRows.SetRowSelected(i, true);
			changed = true;
		}
	}
	return changed;
}


bool
SelectionModel::DeselectOutside(int32 from, int32 to)
{
	bool changed = false;
	int32 index = fRows.NextSelectedRow(-1);
	while (index >= 0) {
		if (index >= from && index <= to) {
			// Whatever lies in the range stays: skip past it at once.
			index = fRows.NextSelectedRow(to);
			continue;
		}
		fRows.SetRowSelected(index, false);
		changed = true;
		index = fRows.NextSelectedRow(index);
	}
	return changed;
}

}	// namespace platform
