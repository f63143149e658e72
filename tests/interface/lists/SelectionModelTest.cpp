// The selection model on rows of its own, without a list or a window: its
// steps and edits, where the cursor keys land, rows that move or leave, and
// the sequences every list plays in a window.
#include "SelectionSequences.h"

#include <ListKeys.h>
#include <SelectionModel.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

using namespace liststest;
using platform::CursorMove;
using platform::SelectionModel;
using platform::SelectionRows;

namespace {

// Rows as a list would lend them: each an int of its own, so that a row
// keeps its identity when the order changes; pages hold nine rows.
class FakeRows : public SelectionRows {
public:
	explicit FakeRows(int32 count = kSequenceRows)
		:
		fStorage(size_t(count))
	{
		for (const int& row : fStorage)
			fOrder.push_back(&row);
	}

	int32 CountRows() const override { return int32(fOrder.size()); }

	Row RowAt(int32 index) const override
	{
		return index >= 0 && index < CountRows() ? fOrder[size_t(index)] : nullptr;
	}

	int32 IndexOfRow(Row row) const override
	{
		auto found = std::find(fOrder.begin(), fOrder.end(), row);
		return found == fOrder.end() ? -1 : int32(found - fOrder.begin());
	}

	bool IsRowSelected(int32 index) const override
	{
		return fSelected.count(RowAt(index)) > 0;
	}

	int32 NextSelectedRow(int32 index) const override
	{
		for (int32 i = std::max<int32>(index + 1, 0); i < CountRows(); i++) {
			if (IsRowSelected(i))
				return i;
		}
		return -1;
	}

	void SetRowSelected(int32 index, bool selected) override
	{
		if (selected)
			fSelected.insert(RowAt(index));
		else
			fSelected.erase(RowAt(index));
	}

	int32 RowsPerPage(int32 index, int32 direction) const override
	{
		int32 room = direction > 0 ? CountRows() - index : index + 1;
		return std::max<int32>(1, std::min(rowsPerPage, room));
	}

	void FocusMoved(Row from, Row to) override
	{
		focusMoves.emplace_back(IndexOfRow(from), IndexOfRow(to));
	}

	std::vector<int32> Selected() const
	{
		std::vector<int32> selected;
		for (int32 i = NextSelectedRow(-1); i >= 0; i = NextSelectedRow(i))
			selected.push_back(i);
		return selected;
	}

	void Reverse() { std::reverse(fOrder.begin(), fOrder.end()); }
	// Takes a row out without telling the model, as a list that replaces
	// its rows wholesale does.
	void Drop(int32 index) { fOrder.erase(fOrder.begin() + index); }

	int32 rowsPerPage = kSequenceRowsInView;
	std::vector<std::pair<int32, int32>> focusMoves;

private:
	std::vector<int> fStorage;
	std::vector<const int*> fOrder;
	std::set<Row> fSelected;
};


// The model behind a list's keys and clicks, as a sequence driver.
struct ModelDriver {
	FakeRows& rows;
	SelectionModel& model;

	void Key(char byte, uint32 modifiers)
	{
		int32 landed = -1;
		(void)model.Run(platform::ListKeyCommand(byte, modifiers), &landed);
	}

	void Click(int32 row, uint32 modifiers)
	{
		(void)model.Apply(platform::ListClickAction(modifiers), row);
	}

	std::vector<int32> Selection() const { return rows.Selected(); }
};


TEST(SelectionModelTest, AnswersTheSequencesEveryListShares)
{
	for (const SelectionSequence& sequence : SelectionSequences()) {
		SCOPED_TRACE(sequence.name);
		FakeRows rows;
		SelectionModel model(rows, sequence.type == B_MULTIPLE_SELECTION_LIST);
		ModelDriver driver{rows, model};
		PlaySequence(sequence, driver);
	}
}


struct Op {
	enum Kind {
		kSelect, kToggle, kExtend, kExtendKeeping, kFocus,
		kSetSelected, kDeselect, kRange, kRangeKeeping, kDeselectOutside,
		kSingle, kMultiple,
	};
	Kind kind;
	int32 a;
	int32 b;
	// What the step reports: whether the selection changed.
	bool changed;
};


bool
RunOp(SelectionModel& model, const Op& op)
{
	switch (op.kind) {
		case Op::kSelect:
			return model.Select(op.a);
		case Op::kToggle:
			return model.Toggle(op.a);
		case Op::kExtend:
			return model.ExtendTo(op.a, false);
		case Op::kExtendKeeping:
			return model.ExtendTo(op.a, true);
		case Op::kFocus:
			return model.MoveFocus(op.a);
		case Op::kSetSelected:
			return model.SetSelected(op.a, true);
		case Op::kDeselect:
			return model.SetSelected(op.a, false);
		case Op::kRange:
			return model.SelectRange(op.a, op.b, false);
		case Op::kRangeKeeping:
			return model.SelectRange(op.a, op.b, true);
		case Op::kDeselectOutside:
			return model.DeselectOutside(op.a, op.b);
		case Op::kSingle:
			return model.SetMultiple(false);
		case Op::kMultiple:
			return model.SetMultiple(true);
	}
	return false;
}


TEST(SelectionModelTest, StepsAndEditsLeaveTheSelectionAnchorAndFocusTheyShould)
{
	struct Case {
		const char* name;
		bool multiple;
		std::vector<Op> ops;
		std::vector<int32> selected;
		int32 anchor;
		int32 focus;
	};
	const Case cases[] = {
		{"extending without an anchor starts at the row", true,
			{{Op::kExtend, 4, 0, true}}, {4}, 4, 4},
		{"a toggle moves the anchor that extending starts from", true,
			{{Op::kSelect, 1, 0, true}, {Op::kToggle, 5, 0, true}, {Op::kExtend, 7, 0, true}},
			{5, 6, 7}, 5, 7},
		{"extending crosses the anchor", true,
			{{Op::kSelect, 5, 0, true}, {Op::kExtend, 2, 0, true}, {Op::kExtend, 7, 0, true}},
			{5, 6, 7}, 5, 7},
		{"extending back onto the anchor shrinks, then changes nothing", true,
			{{Op::kSelect, 3, 0, true}, {Op::kExtend, 5, 0, true}, {Op::kExtend, 3, 0, true},
				{Op::kExtend, 3, 0, false}},
			{3}, 3, 3},
		{"selecting the row selected alone changes nothing", true,
			{{Op::kSelect, 2, 0, true}, {Op::kSelect, 2, 0, false}}, {2}, 2, 2},
		{"the focus moves alone", true,
			{{Op::kSelect, 2, 0, true}, {Op::kFocus, 6, 0, false}}, {2}, 2, 6},
		{"rows out of range change nothing", true,
			{{Op::kSelect, 2, 0, true}, {Op::kSelect, 30, 0, false}, {Op::kToggle, -1, 0, false},
				{Op::kExtend, 99, 0, false}, {Op::kFocus, 30, 0, false},
				{Op::kSetSelected, 30, 0, false}, {Op::kRange, 0, 30, false}},
			{2}, 2, 2},
		{"edits leave anchor and focus where they were", true,
			{{Op::kSelect, 4, 0, true}, {Op::kSetSelected, 8, 0, true},
				{Op::kSetSelected, 8, 0, false}, {Op::kRangeKeeping, 12, 10, true},
				{Op::kDeselect, 4, 0, true}, {Op::kDeselect, 4, 0, false}},
			{8, 10, 11, 12}, 4, 4},
		{"a range without keeping replaces the selection", true,
			{{Op::kSelect, 0, 0, true}, {Op::kRange, 5, 3, true}}, {3, 4, 5}, 0, 0},
		{"deselecting outside keeps the range; an empty range keeps nothing", true,
			{{Op::kRange, 0, 9, true}, {Op::kDeselectOutside, 3, 5, true},
				{Op::kDeselectOutside, 3, 5, false}, {Op::kDeselectOutside, 1, 0, true}},
			{}, -1, -1},
		{"in a single list extending and moving the focus select the row alone", false,
			{{Op::kSelect, 2, 0, true}, {Op::kExtend, 5, 0, true}, {Op::kFocus, 7, 0, true}},
			{7}, 7, 7},
		{"in a single list a toggle takes the row out", false,
			{{Op::kSelect, 3, 0, true}, {Op::kToggle, 3, 0, true}}, {}, 3, 3},
		{"in a single list a row that joins stays alone, a range is its first row", false,
			{{Op::kSetSelected, 2, 0, true}, {Op::kSetSelected, 6, 0, true},
				{Op::kSetSelected, 6, 0, false}, {Op::kRangeKeeping, 1, 4, true}},
			{1}, -1, -1},
		{"becoming single keeps the focus row when it is selected", true,
			{{Op::kRange, 1, 6, true}, {Op::kFocus, 4, 0, false}, {Op::kSingle, 0, 0, true}},
			{4}, -1, 4},
		{"becoming single keeps the first selected row when the focus is not", true,
			{{Op::kSelect, 8, 0, true}, {Op::kSetSelected, 2, 0, true},
				{Op::kSetSelected, 5, 0, true}, {Op::kDeselect, 8, 0, true},
				{Op::kSingle, 0, 0, true}},
			{2}, 8, 8},
		{"changing the mode with nothing to drop reports nothing", true,
			{{Op::kSelect, 3, 0, true}, {Op::kSingle, 0, 0, false},
				{Op::kMultiple, 0, 0, false}, {Op::kExtend, 5, 0, true}},
			{3, 4, 5}, 3, 5},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		FakeRows rows;
		SelectionModel model(rows, c.multiple);
		for (size_t i = 0; i < c.ops.size(); i++) {
			SCOPED_TRACE(::testing::Message() << "op " << i + 1);
			EXPECT_EQ(RunOp(model, c.ops[i]), c.ops[i].changed);
		}
		EXPECT_EQ(rows.Selected(), c.selected);
		EXPECT_EQ(model.Anchor(), c.anchor);
		EXPECT_EQ(model.Focus(), c.focus);
	}
}


TEST(SelectionModelTest, CursorMovesLandFromTheFocusAndStopAtTheEnds)
{
	struct Case {
		int32 count;
		int32 rowsPerPage;
		int32 focus;
		CursorMove move;
		int32 expected;
	};
	const Case cases[] = {
		// Without a focus: from the top going down, from the bottom going up.
		{30, 9, -1, CursorMove::kNext, 0},
		{30, 9, -1, CursorMove::kPageDown, 0},
		{30, 9, -1, CursorMove::kPrevious, 29},
		{30, 9, -1, CursorMove::kPageUp, 29},
		{30, 9, -1, CursorMove::kStay, -1},
		{30, 9, 0, CursorMove::kPrevious, 0},
		{30, 9, 29, CursorMove::kNext, 29},
		// A page keeps one row of the view in sight.
		{30, 9, 10, CursorMove::kPageDown, 18},
		{30, 9, 10, CursorMove::kPageUp, 2},
		{30, 9, 25, CursorMove::kPageDown, 29},
		{30, 9, 3, CursorMove::kPageUp, 0},
		// A row as tall as the view still moves the cursor on.
		{30, 1, 10, CursorMove::kPageDown, 11},
		{30, 2, 10, CursorMove::kPageUp, 9},
		{30, 9, 10, CursorMove::kFirst, 0},
		{30, 9, 10, CursorMove::kLast, 29},
		{30, 9, 10, CursorMove::kStay, 10},
		{30, 9, 10, CursorMove::kNone, -1},
		{0, 9, -1, CursorMove::kNext, -1},
		{0, 9, -1, CursorMove::kLast, -1},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(::testing::Message() << c.count << " rows, " << c.rowsPerPage
			<< " per page, focus " << c.focus << ", move " << int(c.move));
		FakeRows rows(c.count);
		rows.rowsPerPage = c.rowsPerPage;
		SelectionModel model(rows, true);
		model.SetFocus(c.focus);
		EXPECT_EQ(model.Target(c.move), c.expected);
	}
}


TEST(SelectionModelTest, AnchorAndFocusStayWithTheirRowsUntilTheListLetsGo)
{
	FakeRows rows;
	SelectionModel model(rows, true);
	ASSERT_TRUE(model.Select(2));
	ASSERT_TRUE(model.ExtendTo(4, false));

	// Sorted the other way round: the rows keep the anchor, focus and selection.
	rows.Reverse();
	EXPECT_EQ(model.Anchor(), 27);
	EXPECT_EQ(model.Focus(), 25);
	EXPECT_TRUE(model.ExtendTo(20, false));
	EXPECT_EQ(rows.Selected(), RowRange(20, 27));

	model.Forget(rows.RowAt(20));
	EXPECT_EQ(model.Focus(), -1);
	EXPECT_EQ(model.Anchor(), 27);
	EXPECT_EQ(model.Target(CursorMove::kNext), 0) << "a list without a focus starts at the top";

	// The anchor's row went without a word: only ForgetMissing finds out.
	model.SetFocus(3);
	rows.Drop(27);
	model.ForgetMissing();
	EXPECT_EQ(model.Anchor(), -1);
	EXPECT_EQ(model.Focus(), 3);
	model.Reset();
	EXPECT_EQ(model.Focus(), -1);
}


TEST(SelectionModelTest, TheListHearsOfEveryMoveOfTheFocusOnce)
{
	FakeRows rows;
	SelectionModel model(rows, true);
	(void)model.Select(2);
	(void)model.Select(2);
	model.SetFocus(2);
	(void)model.ExtendTo(5, false);
	(void)model.Toggle(5);
	(void)model.SetSelected(7, true);
	(void)model.MoveFocus(9);
	model.Forget(rows.RowAt(9));
	const std::vector<std::pair<int32, int32>> expected = {{-1, 2}, {2, 5}, {5, 9}};
	EXPECT_EQ(rows.focusMoves, expected);
}

}	// namespace
