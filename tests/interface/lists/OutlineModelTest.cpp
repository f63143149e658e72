// The outline list's tree bookkeeping, without a window: full and shown
// lists, levels, subitems, superitems, expand and collapse.
#include <OutlineListView.h>
#include <StringItem.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

class OutlineModelTest : public ::testing::Test {
protected:
	BStringItem* Make(const char* name)
	{
		pool.push_back(std::make_unique<BStringItem>(name));
		return pool.back().get();
	}

	std::vector<std::string> Shown() const
	{
		std::vector<std::string> names;
		for (int32 i = 0; i < list.CountItems(); i++)
			names.push_back(static_cast<BStringItem*>(list.ItemAt(i))->Text());
		return names;
	}

	// root
	//   g1
	//     q1
	//     q2
	//       x
	//   q3
	void BuildTree()
	{
		root = Make("root");
		g1 = Make("g1");
		q1 = Make("q1");
		q2 = Make("q2");
		x = Make("x");
		q3 = Make("q3");
		list.AddItem(root);
		list.AddUnder(g1, root);
		list.AddUnder(q1, g1);
		list.AddUnder(q3, root);
		// Added later, yet placed inside g1's subtree.
		list.AddUnder(q2, g1);
		list.AddUnder(x, q2);
	}

	std::vector<std::unique_ptr<BStringItem>> pool;
	BOutlineListView list{BRect(0, 0, 99, 99), "tree"};
	BStringItem* root = nullptr;
	BStringItem* g1 = nullptr;
	BStringItem* q1 = nullptr;
	BStringItem* q2 = nullptr;
	BStringItem* x = nullptr;
	BStringItem* q3 = nullptr;
};


TEST_F(OutlineModelTest, AddUnderPlacesItemsDepthFirstOneLevelDown)
{
	BuildTree();
	EXPECT_EQ(Shown(), (std::vector<std::string>{"root", "g1", "q1", "q2", "x", "q3"}));
	EXPECT_EQ(list.FullListCountItems(), 6);
	EXPECT_EQ(root->OutlineLevel(), 0u);
	EXPECT_EQ(q2->OutlineLevel(), 2u);
	EXPECT_EQ(x->OutlineLevel(), 3u);
	EXPECT_TRUE(g1->HasSubitems());
	EXPECT_FALSE(q1->HasSubitems());
	EXPECT_FALSE(q3->HasSubitems());
	EXPECT_FALSE(list.AddUnder(q1, root)) << "an item is in the list once";
	EXPECT_FALSE(list.AddUnder(Make("orphan"), Make("stranger")));
}


TEST_F(OutlineModelTest, CountItemsUnderCountsOneLevelOrAllDepths)
{
	BuildTree();
	struct { BListItem* super; bool oneLevel; int32 count; } cases[] = {
		{root, true, 2}, {root, false, 5},
		{g1, true, 2}, {g1, false, 3},
		{q2, true, 1}, {q1, true, 0}, {q1, false, 0},
		{nullptr, true, 1}, {nullptr, false, 6},
	};
	for (auto c : cases) {
		SCOPED_TRACE(testing::Message() << (c.super ? static_cast<BStringItem*>(c.super)->Text()
			: "null") << (c.oneLevel ? " one level" : " all"));
		EXPECT_EQ(list.CountItemsUnder(c.super, c.oneLevel), c.count);
	}
	list.Collapse(g1);
	EXPECT_EQ(list.CountItemsUnder(root, false), 5) << "collapsing hides, it does not remove";
}


TEST_F(OutlineModelTest, ItemUnderAtWalksDirectSubitemsOrTheWholeSubtree)
{
	BuildTree();
	EXPECT_EQ(list.ItemUnderAt(root, true, 0), g1);
	EXPECT_EQ(list.ItemUnderAt(root, true, 1), q3);
	EXPECT_EQ(list.ItemUnderAt(root, true, 2), nullptr);
	EXPECT_EQ(list.ItemUnderAt(root, false, 3), x);
	EXPECT_EQ(list.ItemUnderAt(root, false, 4), q3);
	EXPECT_EQ(list.ItemUnderAt(g1, true, 1), q2);
	EXPECT_EQ(list.ItemUnderAt(g1, true, -1), nullptr);
	EXPECT_EQ(list.ItemUnderAt(q1, false, 0), nullptr);
}


TEST_F(OutlineModelTest, SuperitemIsTheNearestItemAboveInTheTree)
{
	BuildTree();
	EXPECT_EQ(list.Superitem(x), q2);
	EXPECT_EQ(list.Superitem(q2), g1);
	EXPECT_EQ(list.Superitem(q3), root);
	EXPECT_EQ(list.Superitem(root), nullptr);
	EXPECT_EQ(list.Superitem(Make("stranger")), nullptr);
}


TEST_F(OutlineModelTest, CollapsedGroupsDropOutOfTheShownIndices)
{
	BuildTree();
	list.Collapse(g1);
	EXPECT_EQ(Shown(), (std::vector<std::string>{"root", "g1", "q3"}));
	EXPECT_EQ(list.IndexOf(q3), 2);
	EXPECT_EQ(list.IndexOf(q1), -1);
	EXPECT_EQ(list.FullListIndexOf(q3), 5);
	EXPECT_EQ(list.FullListIndexOf(q1), 2);
	EXPECT_EQ(list.FullListItemAt(4), x);
	EXPECT_FALSE(list.IsExpanded(1));
	EXPECT_TRUE(list.IsExpanded(0));
}


TEST_F(OutlineModelTest, ExpandKeepsInnerCollapsedGroupsClosed)
{
	BuildTree();
	list.Collapse(q2);
	list.Collapse(g1);
	list.Expand(g1);
	EXPECT_EQ(Shown(), (std::vector<std::string>{"root", "g1", "q1", "q2", "q3"}));
	list.Expand(q2);
	EXPECT_EQ(Shown(), (std::vector<std::string>{"root", "g1", "q1", "q2", "x", "q3"}));
}


TEST_F(OutlineModelTest, CollapsingInsideACollapsedGroupChangesNothingShown)
{
	BuildTree();
	list.Collapse(g1);
	list.Collapse(q2);
	list.Expand(q2);
	EXPECT_EQ(Shown(), (std::vector<std::string>{"root", "g1", "q3"}));
	list.Expand(g1);
	EXPECT_EQ(Shown(), (std::vector<std::string>{"root", "g1", "q1", "q2", "x", "q3"}));
}


TEST_F(OutlineModelTest, ItemsAddedUnderACollapsedGroupShowWhenItOpens)
{
	BuildTree();
	list.Collapse(g1);
	BStringItem* late = Make("late");
	list.AddUnder(late, q2);
	EXPECT_EQ(Shown(), (std::vector<std::string>{"root", "g1", "q3"}));
	list.Expand(g1);
	EXPECT_EQ(Shown(),
		(std::vector<std::string>{"root", "g1", "q1", "q2", "x", "late", "q3"}));
}


TEST_F(OutlineModelTest, RemovingAnItemTakesItsSubitemsAlong)
{
	BuildTree();
	list.Select(3);		// q2
	EXPECT_EQ(list.RemoveItem(g1), true);
	EXPECT_EQ(Shown(), (std::vector<std::string>{"root", "q3"}));
	EXPECT_EQ(list.FullListCountItems(), 2);
	EXPECT_FALSE(q2->IsSelected());
	EXPECT_EQ(list.CurrentSelection(), -1);
	EXPECT_FALSE(list.FullListHasItem(x));
	EXPECT_TRUE(root->HasSubitems());
	EXPECT_EQ(list.RemoveItem(1), q3);
	EXPECT_FALSE(root->HasSubitems());
}


TEST_F(OutlineModelTest, AddItemAtAFullIndexAdoptsTheDeeperItemsAfterIt)
{
	BuildTree();
	// A collapsed level-1 item put before q1 takes q1, q2 and x as subitems.
	BStringItem* wedge = Make("wedge");
	wedge->SetOutlineLevel(1);
	wedge->SetExpanded(false);
	ASSERT_TRUE(list.AddItem(wedge, 2));
	EXPECT_EQ(Shown(), (std::vector<std::string>{"root", "g1", "wedge", "q3"}));
	EXPECT_EQ(list.Superitem(q1), wedge);
	EXPECT_EQ(list.CountItemsUnder(wedge, false), 3);
}


TEST_F(OutlineModelTest, MakeEmptyClearsBothLists)
{
	BuildTree();
	list.Select(2);
	list.MakeEmpty();
	EXPECT_EQ(list.CountItems(), 0);
	EXPECT_EQ(list.FullListCountItems(), 0);
	EXPECT_FALSE(q1->IsSelected());
	// The items may go into another list, or this one again.
	EXPECT_TRUE(list.AddItem(q1));
	EXPECT_EQ(Shown(), (std::vector<std::string>{"q1"}));
}


int
ByTextDescending(const BListItem* a, const BListItem* b)
{
	return -strcmp(static_cast<const BStringItem*>(a)->Text(),
		static_cast<const BStringItem*>(b)->Text());
}


int
ByTextQsort(const void* a, const void* b)
{
	return strcmp((*static_cast<const BStringItem* const*>(a))->Text(),
		(*static_cast<const BStringItem* const*>(b))->Text());
}


TEST_F(OutlineModelTest, SortingMovesSiblingsWithTheirSubitems)
{
	BuildTree();
	list.Collapse(q2);
	list.FullListSortItems(ByTextDescending);
	// Under root: q3 before g1; under g1: q2 (with x) before q1.
	EXPECT_EQ(Shown(), (std::vector<std::string>{"root", "q3", "g1", "q2", "q1"}));
	EXPECT_EQ(list.FullListItemAt(4), x);
	EXPECT_EQ(list.Superitem(x), q2);

	list.SortItems(ByTextQsort);
	EXPECT_EQ(Shown(), (std::vector<std::string>{"root", "g1", "q1", "q2", "q3"}));

	list.SortItemsUnder(g1, true, ByTextDescending);
	EXPECT_EQ(Shown(), (std::vector<std::string>{"root", "g1", "q2", "q1", "q3"}));
	EXPECT_TRUE(q2->HasSubitems());
	EXPECT_FALSE(q1->HasSubitems());
}


// What the shown list must be: every item whose superitems are all expanded,
// worked out from the full list alone.
std::vector<BListItem*>
ReferenceShown(const BOutlineListView& list)
{
	std::vector<BListItem*> shown;
	for (int32 i = 0; i < list.FullListCountItems(); i++) {
		BListItem* item = list.FullListItemAt(i);
		bool visible = true;
		uint32 level = item->OutlineLevel();
		for (int32 k = i - 1; k >= 0 && level > 0; k--) {
			BListItem* above = list.FullListItemAt(k);
			if (above->OutlineLevel() < level) {
				visible = visible && above->IsExpanded();
				level = above->OutlineLevel();
			}
		}
		if (visible)
			shown.push_back(item);
	}
	return shown;
}


TEST(OutlineRandomTest, RandomEditsKeepTheShownListEqualToTheTree)
{
	for (unsigned seed = 1; seed <= 40; seed++) {
		SCOPED_TRACE(seed);
		std::mt19937 random(seed);
		std::vector<std::unique_ptr<BStringItem>> pool;
		BOutlineListView list(BRect(0, 0, 99, 99), "tree", B_MULTIPLE_SELECTION_LIST);
		auto pick = [&](int32 count) {
			return int32(std::uniform_int_distribution<int32>(0, count - 1)(random));
		};
		for (int step = 0; step < 200; step++) {
			int32 full = list.FullListCountItems();
			int action = pick(11);
			std::string name = std::to_string(pick(1000));
			if (full == 0 || action < 2) {
				pool.push_back(std::make_unique<BStringItem>(name.c_str()));
				list.AddItem(pool.back().get());
			} else if (action < 5) {
				pool.push_back(std::make_unique<BStringItem>(name.c_str()));
				ASSERT_TRUE(list.AddUnder(pool.back().get(), list.FullListItemAt(pick(full))));
			} else if (action < 7) {
				list.Collapse(list.FullListItemAt(pick(full)));
			} else if (action < 8) {
				list.Expand(list.FullListItemAt(pick(full)));
			} else if (action < 9) {
				ASSERT_NE(list.RemoveItem(pick(full)), nullptr);
			} else if (action < 10) {
				if (list.CountItems() > 0)
					list.Select(pick(list.CountItems()), true);
			} else {
				std::vector<std::pair<BListItem*, BListItem*>> parents;
				for (int32 i = 0; i < full; i++) {
					BListItem* item = list.FullListItemAt(i);
					parents.emplace_back(item, list.Superitem(item));
				}
				list.FullListSortItems(ByTextDescending);
				for (auto [item, parent] : parents)
					ASSERT_EQ(list.Superitem(item), parent) << "sorting kept the tree";
				for (int32 i = 0; i + 1 < list.FullListCountItems(); i++) {
					BListItem* a = list.FullListItemAt(i);
					for (int32 k = i + 1; k < list.FullListCountItems(); k++) {
						BListItem* b = list.FullListItemAt(k);
						if (b->OutlineLevel() < a->OutlineLevel())
							break;
						if (b->OutlineLevel() == a->OutlineLevel()) {
							ASSERT_LE(ByTextDescending(a, b), 0) << "siblings in order";
							break;
						}
					}
				}
			}

			std::vector<BListItem*> expected = ReferenceShown(list);
			ASSERT_EQ(list.CountItems(), int32(expected.size())) << "step " << step;
			for (int32 i = 0; i < list.CountItems(); i++)
				ASSERT_EQ(list.ItemAt(i), expected[i]) << "step " << step << " index " << i;
			for (int32 i = 0; i < list.FullListCountItems(); i++) {
				BListItem* item = list.FullListItemAt(i);
				bool hasSubitems = i + 1 < list.FullListCountItems()
					&& list.FullListItemAt(i + 1)->OutlineLevel() > item->OutlineLevel();
				ASSERT_EQ(item->HasSubitems(), hasSubitems) << "step " << step;
				if (item->IsSelected()) {
					ASSERT_GE(list.IndexOf(item), 0) << "a hidden item stayed selected";
				}
				ASSERT_EQ(list.CountItemsUnder(item, true) > 0, hasSubitems);
			}
		}
	}
}

}	// namespace
