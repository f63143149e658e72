// Key and click sequences that every list must answer alike, each step with
// the selection expected after it. The plain, outline and column lists play
// them in real windows, the selection model plays them on its own: all of
// them hold 30 rows of 20 units in a view nine rows tall, so a page key
// moves eight rows.
#pragma once

#include <InterfaceDefs.h>
#include <ListView.h>

#include <gtest/gtest.h>

#include <vector>

namespace liststest {

constexpr int32 kSequenceRows = 30;
constexpr float kSequenceRowHeight = 20;
constexpr int32 kSequenceRowsInView = 9;

struct SequenceStep {
	enum Kind { kKey, kClick };
	Kind kind;
	// The key's byte, or the row clicked.
	int32 value;
	uint32 modifiers;
	std::vector<int32> selected;
};

inline SequenceStep
KeyStep(char byte, uint32 modifiers, std::vector<int32> selected)
{
	return {SequenceStep::kKey, byte, modifiers, std::move(selected)};
}


inline SequenceStep
ClickStep(int32 row, uint32 modifiers, std::vector<int32> selected)
{
	return {SequenceStep::kClick, row, modifiers, std::move(selected)};
}


// Rows from to to, both included.
inline std::vector<int32>
RowRange(int32 from, int32 to)
{
	std::vector<int32> rows;
	for (int32 row = from; row <= to; row++)
		rows.push_back(row);
	return rows;
}


struct SelectionSequence {
	const char* name;
	list_view_type type;
	std::vector<SequenceStep> steps;
};


inline const std::vector<SelectionSequence>&
SelectionSequences()
{
	constexpr uint32 kShift = B_SHIFT_KEY;
	constexpr uint32 kControl = B_CONTROL_KEY;
	constexpr uint32 kCommand = B_COMMAND_KEY;
	constexpr char kUp = B_UP_ARROW;
	constexpr char kDown = B_DOWN_ARROW;
	static const std::vector<SelectionSequence> sequences = {
		{"Shift+arrows extend from the anchor and shrink back to it",
			B_MULTIPLE_SELECTION_LIST, {
			ClickStep(2, 0, {2}),
			KeyStep(kDown, kShift, {2, 3}),
			KeyStep(kDown, kShift, {2, 3, 4}),
			KeyStep(kUp, kShift, {2, 3}),
			KeyStep(kUp, kShift, {2}),
			KeyStep(kUp, kShift, {1, 2}),
			KeyStep(kDown, 0, {2}),
		}},
		{"Without a focus Up takes the last row; arrows stop at the ends",
			B_MULTIPLE_SELECTION_LIST, {
			KeyStep(kUp, 0, {29}),
			KeyStep(B_HOME, 0, {0}),
			KeyStep(kUp, 0, {0}),
			KeyStep(B_END, 0, {29}),
			KeyStep(kDown, 0, {29}),
			KeyStep(kUp, 0, {28}),
		}},
		{"Without a focus Down takes the first row", B_MULTIPLE_SELECTION_LIST, {
			KeyStep(kDown, 0, {0}),
			KeyStep(kDown, 0, {1}),
		}},
		{"Page keys move by the rows in view, Shift extends by them",
			B_MULTIPLE_SELECTION_LIST, {
			ClickStep(0, 0, {0}),
			KeyStep(B_PAGE_DOWN, 0, {8}),
			KeyStep(B_PAGE_DOWN, 0, {16}),
			KeyStep(B_PAGE_DOWN, kShift, RowRange(16, 24)),
			KeyStep(B_PAGE_DOWN, kShift, RowRange(16, 29)),
			KeyStep(B_PAGE_UP, kShift, RowRange(16, 21)),
			KeyStep(B_PAGE_UP, kShift, {13, 14, 15, 16}),
			KeyStep(B_PAGE_UP, 0, {5}),
			KeyStep(B_PAGE_UP, 0, {0}),
		}},
		{"Home and End go to the ends, Shift extends to them", B_MULTIPLE_SELECTION_LIST, {
			ClickStep(5, 0, {5}),
			KeyStep(B_END, kShift, RowRange(5, 29)),
			KeyStep(B_HOME, kShift, RowRange(0, 5)),
			KeyStep(B_END, 0, {29}),
			KeyStep(B_HOME, 0, {0}),
		}},
		{"Control or Command+click toggles, Shift+click extends from the last toggled",
			B_MULTIPLE_SELECTION_LIST, {
			ClickStep(1, 0, {1}),
			ClickStep(3, kControl, {1, 3}),
			ClickStep(1, kCommand, {3}),
			ClickStep(6, kControl, {3, 6}),
			ClickStep(8, kShift, {6, 7, 8}),
			ClickStep(4, kShift, {4, 5, 6}),
			ClickStep(2, 0, {2}),
		}},
		{"Shift with Control extends and keeps what was selected",
			B_MULTIPLE_SELECTION_LIST, {
			ClickStep(1, 0, {1}),
			ClickStep(4, kControl, {1, 4}),
			ClickStep(6, kShift | kControl, {1, 4, 5, 6}),
			KeyStep(kDown, kShift | kControl, {1, 4, 5, 6, 7}),
		}},
		{"Control+arrows move the focus alone, Control+Space toggles there",
			B_MULTIPLE_SELECTION_LIST, {
			ClickStep(1, 0, {1}),
			KeyStep(kDown, kControl, {1}),
			KeyStep(kDown, kControl, {1}),
			KeyStep(B_SPACE, kControl, {1, 3}),
			KeyStep(kDown, kShift, {3, 4}),
			KeyStep(kUp, kControl, {3, 4}),
			KeyStep(kUp, kCommand, {3, 4}),
			KeyStep(B_SPACE, kControl, {2, 3, 4}),
			KeyStep(kUp, kShift, {1, 2}),
		}},
		{"A single list selects where the cursor lands, whatever the modifiers",
			B_SINGLE_SELECTION_LIST, {
			ClickStep(2, 0, {2}),
			KeyStep(kDown, kShift, {3}),
			KeyStep(kDown, kControl, {4}),
			KeyStep(B_END, kShift, {29}),
			KeyStep(B_HOME, 0, {0}),
			ClickStep(7, kShift, {7}),
			ClickStep(7, kControl, {}),
			KeyStep(kDown, 0, {8}),
			ClickStep(5, kControl, {5}),
		}},
	};
	return sequences;
}


// Plays a sequence through a list's driver, which posts keys and clicks
// (Key(char, modifiers), Click(row, modifiers)) and reads the selection
// back (Selection(), ascending).
// A page key over rows of mixed heights, in the same view: where the focus
// lands from a row.
struct PageCase {
	const char* name;
	std::vector<float> heights;
	int32 focus;
	char key;
	int32 expected;
};

inline const std::vector<PageCase>&
PageCases()
{
	// Every third row is three rows tall: tops 0 20 80 100 120 180 200 220 280 300.
	std::vector<float> mixed;
	for (int32 i = 0; i < 30; i++)
		mixed.push_back(i % 3 == 1 ? 60 : 20);
	std::vector<float> oneTaller(30, 20);
	oneTaller[2] = 400;
	static const std::vector<PageCase> cases = {
		{"down from the top", mixed, 0, B_PAGE_DOWN, 4},
		{"down from the middle", mixed, 4, B_PAGE_DOWN, 8},
		{"up again", mixed, 8, B_PAGE_UP, 4},
		{"up onto a row that starts where the view would", mixed, 5, B_PAGE_UP, 1},
		{"onto a row taller than the view", oneTaller, 1, B_PAGE_DOWN, 2},
		{"off a row taller than the view", oneTaller, 2, B_PAGE_DOWN, 3},
		{"up off a row taller than the view", oneTaller, 2, B_PAGE_UP, 1},
	};
	return cases;
}


template<typename Driver>
void
PlaySequence(const SelectionSequence& sequence, Driver& driver)
{
	for (size_t i = 0; i < sequence.steps.size(); i++) {
		const SequenceStep& step = sequence.steps[i];
		SCOPED_TRACE(::testing::Message() << "step " << i + 1);
		if (step.kind == SequenceStep::kKey)
			driver.Key(char(step.value), step.modifiers);
		else
			driver.Click(step.value, step.modifiers);
		EXPECT_EQ(driver.Selection(), step.selected);
	}
}

}	// namespace liststest
