// The row store checked against a plain vector after random operations.
#include "RowTreePrivate.h"

#include <Row.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

using platform::RowTree;

namespace {

struct KeyedRow : BRow {
	KeyedRow(int key, float height) : BRow(height), key(key) {}
	int key;
};


// The casts are unchecked, so this may be used only on trees whose rows are all KeyedRow.
int
ByKey(const BRow* a, const BRow* b)
{
	int ka = static_cast<const KeyedRow*>(a)->key;
	int kb = static_cast<const KeyedRow*>(b)->key;
	return (ka > kb) - (ka < kb);
}


// Each test applies the same operations to tree and model, then lets ExpectSame compare them. The
// model is the reference, so a change made to one must be made to the other before the next check.
class RowTreeModel : public ::testing::Test {
protected:
	RowTree tree;
	// Keeps each row alive until the test ends, even after its removal, so a removed row can still
	// be asked about.
	std::vector<std::unique_ptr<KeyedRow>> owned;
	std::vector<BRow*> model;

	// Members are destroyed in reverse order, so the rows in owned go before tree does. Taking
	// them out first keeps the tree from holding pointers to freed rows.
	~RowTreeModel() override { tree.TakeAll(); }

	KeyedRow* Make(int key, float height = 1)
	{
		owned.push_back(std::make_unique<KeyedRow>(key, height));
		return owned.back().get();
	}

	// A failed ASSERT here returns from this function only; the calling test carries on.
	void ExpectSame()
	{
		ASSERT_EQ(tree.Count(), int32(model.size()));
		double top = 0;
		int32 selected = 0;
		for (size_t i = 0; i < model.size(); i++) {
			ASSERT_EQ(tree.At(int32(i)), model[i]) << i;
			ASSERT_EQ(tree.IndexOf(model[i]), int32(i));
			ASSERT_DOUBLE_EQ(tree.Top(model[i]), top);
			double rowTop = -1;
			// Probes the middle of the row: one with top 3 and height 4 is asked for at 5 and must
			// report 3 as its top.
			ASSERT_EQ(tree.AtY(top + model[i]->Height() / 2, &rowTop), model[i]);
			ASSERT_DOUBLE_EQ(rowTop, top);
			top += model[i]->Height();
			if (model[i]->IsSelected())
				selected++;
		}
		ASSERT_DOUBLE_EQ(tree.TotalHeight(), top);
		ASSERT_EQ(tree.CountSelected(), selected);
		// A row ends just before its bottom edge, so the total height already lies past the last
		// row. In an empty tree this probes 0.
		ASSERT_EQ(tree.AtY(top), nullptr);
		ASSERT_EQ(tree.AtY(-0.5), nullptr);

		// The selection walk in both directions visits exactly the selected rows.
		std::vector<BRow*> expected;
		for (BRow* row : model) {
			if (row->IsSelected())
				expected.push_back(row);
		}
		// Null starts a walk at its end of the tree, and null comes back when no selected row is
		// left.
		std::vector<BRow*> forward;
		for (BRow* row = tree.NextSelected(nullptr); row != nullptr;
				row = tree.NextSelected(row))
			forward.push_back(row);
		ASSERT_EQ(forward, expected);
		std::vector<BRow*> backward;
		for (BRow* row = tree.PreviousSelected(nullptr); row != nullptr;
				row = tree.PreviousSelected(row))
			backward.push_back(row);
		std::reverse(backward.begin(), backward.end());
		ASSERT_EQ(backward, expected);
	}
};

}	// namespace


TEST_F(RowTreeModel, RandomInsertRemoveSelectKeepsPositionsHeightsAndSelection)
{
	std::mt19937 random(7);
	for (int step = 0; step < 3000; step++) {
		// Of ten operations five insert, three remove and two toggle the selection, so the tree
		// grows by about one row in five steps. An empty model always inserts, as the other
		// branches need a row to pick.
		int op = int(random() % 10);
		if (op < 5 || model.empty()) {
			KeyedRow* row = Make(step, float(1 + random() % 4));
			// The + 1 allows the index just past the last row, which appends.
			int32 index = int32(random() % (model.size() + 1));
			ASSERT_EQ(tree.InsertAt(row, index), index);
			model.insert(model.begin() + index, row);
		} else if (op < 8) {
			size_t index = random() % model.size();
			tree.Remove(model[index]);
			ASSERT_EQ(tree.IndexOf(model[index]), -1);
			model.erase(model.begin() + long(index));
		} else {
			BRow* row = model[random() % model.size()];
			tree.SetSelected(row, !row->IsSelected());
		}
		// A full check visits every row, so it runs on every 97th step and once more at the end.
		if (step % 97 == 0)
			ExpectSame();
	}
	ExpectSame();
}


TEST_F(RowTreeModel, SortedInsertionKeepsEqualKeysInArrivalOrder)
{
	std::mt19937 random(11);
	for (int i = 0; i < 2000; i++) {
		KeyedRow* row = Make(int(random() % 50));
		tree.InsertSorted(row, ByKey);
		// Finds the place behind all equal keys. With 2000 rows and 50 keys, a tie put in front
		// would soon show.
		auto at = std::upper_bound(model.begin(), model.end(), row,
			[](BRow* a, BRow* b) { return ByKey(a, b) < 0; });
		model.insert(at, row);
	}
	ExpectSame();
}


TEST_F(RowTreeModel, SortIsStableAndKeepsSelection)
{
	std::mt19937 random(3);
	for (int i = 0; i < 1000; i++) {
		KeyedRow* row = Make(int(random() % 20));
		tree.InsertAt(row, i);
		model.push_back(row);
		if (random() % 3 == 0)
			tree.SetSelected(row, true);
	}
	tree.Sort(ByKey);
	std::stable_sort(model.begin(), model.end(),
		[](BRow* a, BRow* b) { return ByKey(a, b) < 0; });
	ExpectSame();
	// Sorting again by the reverse order and inserting afterwards still works.
	auto reverse = [](const BRow* a, const BRow* b) { return ByKey(b, a); };
	// Equal keys keep their present order here too, so the result is not the mirror image of the
	// first sort.
	tree.Sort(reverse);
	std::stable_sort(model.begin(), model.end(),
		[&](BRow* a, BRow* b) { return reverse(a, b) < 0; });
	KeyedRow* late = Make(10);
	// InsertSorted must be given the comparison the tree was last sorted by. Key 10 falls amid the
	// keys 0 to 19, so the row lands inside the tree.
	tree.InsertSorted(late, reverse);
	model.insert(std::upper_bound(model.begin(), model.end(), late,
		[&](BRow* a, BRow* b) { return reverse(a, b) < 0; }), late);
	ExpectSame();
}


TEST_F(RowTreeModel, RowOfAnotherTreeIsNotFoundHere)
{
	RowTree other;
	KeyedRow* row = Make(1);
	other.InsertAt(row, 0);
	tree.InsertAt(Make(2), 0);
	EXPECT_EQ(tree.IndexOf(row), -1);
	EXPECT_FALSE(tree.Contains(row));
	tree.Remove(row);	// must leave both trees alone
	EXPECT_EQ(other.IndexOf(row), 0);
	EXPECT_EQ(tree.Count(), 1);
	EXPECT_EQ(tree.NextSelected(row), nullptr);
	other.TakeAll();
}


TEST_F(RowTreeModel, PermuteMovesEveryRowAndKeepsHeightsAndSelection)
{
	std::mt19937 random(13);
	for (int i = 0; i < 500; i++) {
		KeyedRow* row = Make(i, float(1 + random() % 5));
		tree.InsertAt(row, i);
		model.push_back(row);
		if (random() % 4 == 0)
			tree.SetSelected(row, true);
	}
	// Starts as 0, 1, 2 and so on, then is shuffled, which guarantees a valid permutation.
	std::vector<int32> order(model.size());
	for (size_t i = 0; i < order.size(); i++)
		order[i] = int32(i);
	std::shuffle(order.begin(), order.end(), random);
	ASSERT_EQ(tree.Permute(order), B_OK);
	std::vector<BRow*> moved;
	// order[i] is the old index of the row that ends up at i: {2, 0, 1} turns a b c into c a b.
	// The rows are read from the old model, so it is replaced only afterwards.
	for (int32 index : order)
		moved.push_back(model[size_t(index)]);
	model = moved;
	ExpectSame();
	EXPECT_EQ(tree.Rows(), model);
	// The tree goes on working as before: a removal and an insertion.
	tree.Remove(model[7]);
	model.erase(model.begin() + 7);
	KeyedRow* late = Make(-1, 3);
	tree.InsertAt(late, 100);
	model.insert(model.begin() + 100, late);
	ExpectSame();
}


TEST_F(RowTreeModel, PermuteRefusesAnOrderThatIsNoPermutation)
{
	for (int i = 0; i < 4; i++) {
		KeyedRow* row = Make(i);
		tree.InsertAt(row, i);
		model.push_back(row);
	}
	const std::vector<std::vector<int32>> refused = {
		{0, 1, 2},			// a row short
		{0, 1, 2, 3, 0},	// a row too many
		{0, 1, 1, 3},		// one row twice, another never
		{0, 1, 2, 4},		// past the end
		{-1, 1, 2, 3},
	};
	for (const std::vector<int32>& order : refused) {
		EXPECT_EQ(tree.Permute(order), B_BAD_VALUE) << order.size();
		// A refusal must leave the tree as it was, with no rows moved before the bad entry was
		// found.
		ExpectSame();
	}
	RowTree empty;
	// An empty order is a valid permutation of no rows.
	EXPECT_EQ(empty.Permute({}), B_OK);
	EXPECT_EQ(empty.Count(), 0);
}
