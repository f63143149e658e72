// The outline list in a running window: shown indices in its messages, the
// latch, indentation and what collapsing does to the selection.
#include "ListsTestItems.h"
#include "ListsTestSupport.h"

#include <testsupport/MessageRecorder.h>
#include <testsupport/WindowCloser.h>

#include <OutlineListView.h>

#include <memory>
#include <vector>

using namespace liststest;

namespace {

constexpr uint32 kSelect = 'qw01';
constexpr uint32 kInvoke = 'qw03';

// root
//   groupA (collapsed at start)
//     a1
//     a2
//   groupB
//     b1
class OutlineWindowTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		for (int i = 0; i < 6; i++) {
			items.push_back(std::make_unique<ColorItem>(
				make_color(uint8(40 * i), 180, uint8(250 - 30 * i))));
		}
		window = MakeWindow();
		list = new BOutlineListView(BRect(10, 10, 209, 189), "Queries");
		list->SetSelectionMessage(new BMessage(kSelect));
		list->SetInvocationMessage(new BMessage(kInvoke));
		list->SetTarget(recorder.Get());
		list->AddItem(Root());
		list->AddUnder(GroupA(), Root());
		list->AddUnder(items[2].get(), GroupA());
		list->AddUnder(items[3].get(), GroupA());
		list->AddUnder(GroupB(), Root());
		list->AddUnder(items[5].get(), GroupB());
		list->Collapse(GroupA());
		window->AddChild(list);
		window->Show();
		messenger = BMessenger(window.get());
	}

	ColorItem* Root() { return items[0].get(); }
	ColorItem* GroupA() { return items[1].get(); }
	ColorItem* GroupB() { return items[4].get(); }

	// In window coordinates.
	BPoint TextPoint(int32 index)
	{
		window->Lock();
		BRect frame = list->ItemFrame(index);
		BPoint point = list->ConvertToWindow(BPoint(frame.right - 10, frame.top + 5));
		window->Unlock();
		return point;
	}

	BPoint LatchPoint(int32 index)
	{
		window->Lock();
		BRect latch = list->LatchRect(index);
		BPoint point = list->ConvertToWindow(
			BPoint((latch.left + latch.right) / 2, (latch.top + latch.bottom) / 2));
		window->Unlock();
		return point;
	}

	std::vector<std::unique_ptr<ColorItem>> items;
	testsupport::ScopedRecorder recorder;
	testsupport::WindowPtr window;
	BOutlineListView* list = nullptr;
	BMessenger messenger;
};


TEST_F(OutlineWindowTest, MessagesCarryTheShownIndexNotTheFullOne)
{
	// Shown: root 0, groupA 1, groupB 2, b1 3.
	Click(messenger, TextPoint(3));
	std::optional<BMessage> selection = recorder->Take(kSelect);
	ASSERT_TRUE(selection.has_value());
	EXPECT_EQ(selection->GetInt32("index", -1), 3);
	window->Lock();
	EXPECT_EQ(list->ItemAt(3), items[5].get());
	EXPECT_EQ(list->FullListIndexOf(items[5].get()), 5);
	EXPECT_EQ(list->FullListCurrentSelection(), 5);
	EXPECT_EQ(list->CurrentSelection(), 3);
	window->Unlock();

	Click(messenger, TextPoint(3), 2);
	std::optional<BMessage> invocation = recorder->Take(kInvoke);
	ASSERT_TRUE(invocation.has_value());
	EXPECT_EQ(invocation->GetInt32("index", -1), 3);
}


TEST_F(OutlineWindowTest, ListWithoutTargetSendsToItsWindow)
{
	window->Lock();
	list->SetTarget(nullptr);
	list->RemoveSelf();
	window->AddChild(list);
	BHandler* target = list->Messenger().Target(nullptr);
	BLooper* looper = nullptr;
	list->Messenger().Target(&looper);
	window->Unlock();
	EXPECT_EQ(looper, window.get());
	EXPECT_TRUE(target == nullptr || target == window.get());
}


TEST_F(OutlineWindowTest, ClickOnTheLatchTogglesTheGroupAndSelectsNothing)
{
	Click(messenger, LatchPoint(1));
	Sync(messenger);
	window->Lock();
	EXPECT_TRUE(GroupA()->IsExpanded());
	EXPECT_EQ(list->CountItems(), 6);
	EXPECT_EQ(list->ItemAt(2), items[2].get());
	EXPECT_EQ(list->CurrentSelection(), -1);
	window->Unlock();

	Click(messenger, LatchPoint(1));
	Sync(messenger);
	window->Lock();
	EXPECT_FALSE(GroupA()->IsExpanded());
	EXPECT_EQ(list->CountItems(), 4);
	window->Unlock();
	recorder->Sync();
	EXPECT_TRUE(recorder->TakeAll(kSelect).empty());
}


TEST_F(OutlineWindowTest, ItemsWithoutSubitemsHaveNoLatchToClick)
{
	window->Lock();
	EXPECT_FALSE(list->LatchRect(3).IsValid());
	BRect frame = list->ItemFrame(3);
	// Where a latch would be: the level-2 item's own indent.
	BPoint where = list->ConvertToWindow(BPoint(frame.left + 2 * BOutlineListView::kLatchWidth
		+ 3, frame.top + 5));
	window->Unlock();
	Click(messenger, where);
	std::optional<BMessage> selection = recorder->Take(kSelect);
	ASSERT_TRUE(selection.has_value());
	EXPECT_EQ(selection->GetInt32("index", -1), 3);
}


TEST_F(OutlineWindowTest, CollapsingOverTheSelectionDeselectsAndReports)
{
	window->Lock();
	list->Select(3);
	window->Unlock();
	ASSERT_TRUE(recorder->Take(kSelect).has_value());
	window->Lock();
	list->Collapse(GroupB());
	EXPECT_EQ(list->CurrentSelection(), -1);
	EXPECT_FALSE(items[5]->IsSelected());
	EXPECT_EQ(list->CountItems(), 3);
	window->Unlock();
	std::optional<BMessage> selection = recorder->Take(kSelect);
	ASSERT_TRUE(selection.has_value());
	EXPECT_FALSE(selection->HasInt32("index"));
}


TEST_F(OutlineWindowTest, LeftAndRightKeysCollapseExpandAndClimb)
{
	Click(messenger, TextPoint(1));		// groupA, collapsed
	PostKey(messenger, "\x1d");			// right: expand
	Sync(messenger);
	window->Lock();
	EXPECT_TRUE(GroupA()->IsExpanded());
	window->Unlock();
	PostKey(messenger, "\x1f");			// down to a1
	PostKey(messenger, "\x1c");			// left on a leaf: up to its superitem
	Sync(messenger);
	window->Lock();
	EXPECT_EQ(list->ItemAt(list->CurrentSelection()), GroupA());
	window->Unlock();
	PostKey(messenger, "\x1c");			// left again: collapse
	Sync(messenger);
	window->Lock();
	EXPECT_FALSE(GroupA()->IsExpanded());
	window->Unlock();
}


TEST_F(OutlineWindowTest, LevelsIndentItemsAndLatchesShowLeftOfThem)
{
	window->Lock();
	BRect rootFrame = list->ConvertToWindow(list->ItemFrame(0));
	BRect childFrame = list->ConvertToWindow(list->ItemFrame(3));
	BRect latch = list->ConvertToWindow(list->LatchRect(2));
	window->Unlock();
	QImage image = platform::WindowBuffer(window.get());
	ASSERT_FALSE(image.isNull());
	const float latchWidth = BOutlineListView::kLatchWidth;

	// The root (level 0) starts one latch in; b1 (level 2) three.
	EXPECT_EQ(PixelAt(image, rootFrame.left + latchWidth, rootFrame.top + 1), items[0]->color);
	EXPECT_EQ(PixelAt(image, rootFrame.left + latchWidth - 1, rootFrame.top),
		ui_color(B_LIST_BACKGROUND_COLOR));
	EXPECT_EQ(PixelAt(image, childFrame.left + 3 * latchWidth, childFrame.top + 1),
		items[5]->color);
	EXPECT_EQ(PixelAt(image, childFrame.left + 3 * latchWidth - 1, childFrame.top + 1),
		ui_color(B_LIST_BACKGROUND_COLOR));

	// groupB's latch: a dark triangle in the middle of its latch rect.
	EXPECT_EQ(latch.left, rootFrame.left + latchWidth);
	rgb_color middle = PixelAt(image, (latch.left + latch.right) / 2,
		(latch.top + latch.bottom) / 2);
	EXPECT_LT(middle.red, 120) << middle;
	EXPECT_EQ(PixelAt(image, latch.left, latch.top), ui_color(B_LIST_BACKGROUND_COLOR));
}


TEST_F(OutlineWindowTest, ExpandingDrawsTheNewlyShownItems)
{
	window->Lock();
	list->Expand(GroupA());
	BRect frame = list->ConvertToWindow(list->ItemFrame(2));
	window->Unlock();
	QImage image = platform::WindowBuffer(window.get());
	EXPECT_EQ(PixelAt(image, frame.right, frame.top + 1), items[2]->color);
}

}	// namespace
