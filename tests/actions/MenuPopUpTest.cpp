// The menu columns' pop-up in a running window without a screen: real
// B_MOUSE_DOWN messages with their "buttons" go through the window to the
// result view's cell, and only the secondary button alone shows the row's
// menu, just above and left of the pointer, in place of the one before.
#include "ActionsTestSupport.h"
#include "ListsTestSupport.h"

#include <testsupport/Eventually.h>

#include <MenuColumns.h>
#include <PopUpMenu.h>
#include <Row.h>

#include <cstring>

namespace {

class MenuPopUpTest : public actions_test::ActionsTest {
protected:
	void SetUp() override
	{
		ActionsTest::SetUp();
		MakeAction("image_jpeg", "View");
		MakeAction("Generic", "Print");
		entry_ref photo = MakeData("harbour.jpg", "image/jpeg");
		fWindow->Show();
		ASSERT_TRUE(fWindow->Lock());
		BRow* row = RowOf(photo);
		// A point inside the row's name cell, in the row area's coordinates.
		BRect rowRect;
		ASSERT_TRUE(fView->GetRowRect(row, &rowRect));
		for (float x = 0; x < fView->ScrollView()->Bounds().right; x++) {
			BPoint point(x + 4, (rowRect.top + rowRect.bottom) / 2);
			fColumn = dynamic_cast<MenuStringColumn*>(fView->ColumnAt(point));
			if (fColumn != nullptr && strcmp(fColumn->Title(), "Name") == 0) {
				fCell = point;
				break;
			}
			fColumn = nullptr;
		}
		fInWindow = fView->ScrollView()->ConvertToWindow(fCell);
		fOnScreen = fView->ScrollView()->ConvertToScreen(fCell);
		fWindow->Unlock();
		ASSERT_NE(fColumn, nullptr);
	}

	// A press in the cell with those buttons, handled by the window.
	void Press(int32 buttons)
	{
		BMessenger window(fWindow.get());
		liststest::PostMouse(window, B_MOUSE_DOWN, fInWindow, 1, buttons);
		liststest::PostMouse(window, B_MOUSE_UP, fInWindow, 1, 0);
		liststest::Sync(window);
	}

	BPopUpMenu* ShownMenu()
	{
		EXPECT_TRUE(fWindow->Lock());
		BPopUpMenu* menu = fColumn->Menu();
		fWindow->Unlock();
		return menu;
	}

	MenuStringColumn* fColumn = nullptr;
	BPoint fCell;
	BPoint fInWindow;
	BPoint fOnScreen;
};

}	// namespace


TEST_F(MenuPopUpTest, OnlyTheSecondaryButtonAloneShowsTheMenu)
{
	struct Case {
		int32 buttons;
		bool shows;
	};
	// The kit hands the column the primary button for each of them.
	for (Case test : {Case{B_PRIMARY_MOUSE_BUTTON, false},
			Case{B_PRIMARY_MOUSE_BUTTON | B_SECONDARY_MOUSE_BUTTON, false},
			Case{B_TERTIARY_MOUSE_BUTTON, false}, Case{B_SECONDARY_MOUSE_BUTTON, true}}) {
		SCOPED_TRACE(test.buttons);
		Press(test.buttons);
		BPopUpMenu* menu = ShownMenu();
		EXPECT_EQ(menu != nullptr, test.shows);
		if (menu == nullptr)
			continue;
		// Go came back at once: the window handled the press and the menu
		// is still up, waiting for a choice.
		EXPECT_TRUE(menu->IsOpen());
		EXPECT_EQ(actions_test::Describe(menu), "View | Print");
	}
}


TEST_F(MenuPopUpTest, MenuOpensFivePixelsAboveAndLeftOfThePointer)
{
	Press(B_SECONDARY_MOUSE_BUTTON);
	BPopUpMenu* menu = ShownMenu();
	ASSERT_NE(menu, nullptr);
	BMessenger popUp = platform::PopUpWindowOf(menu);
	ASSERT_TRUE(popUp.LockTarget());
	BLooper* looper = nullptr;
	popUp.Target(&looper);
	BRect frame = static_cast<BWindow*>(looper)->Frame();
	looper->Unlock();
	EXPECT_EQ(frame.LeftTop(), fOnScreen - BPoint(5, 5));
}


TEST_F(MenuPopUpTest, EachMenuReplacesTheOneBeforeAndAPrimaryClickKeepsIt)
{
	Press(B_SECONDARY_MOUSE_BUTTON);
	BPopUpMenu* first = ShownMenu();
	ASSERT_NE(first, nullptr);
	BMessenger firstWindow = platform::PopUpWindowOf(first);
	ASSERT_TRUE(firstWindow.IsValid());

	// Anything but the secondary button leaves the column's menu alone.
	Press(B_PRIMARY_MOUSE_BUTTON);
	EXPECT_EQ(ShownMenu(), first);
	EXPECT_TRUE(firstWindow.IsValid());

	// The next menu is read afresh; the one before is deleted, which takes
	// its window down.
	MakeAction(actions_test::kQueryLeaf, "Crop");
	Press(B_SECONDARY_MOUSE_BUTTON);
	BPopUpMenu* second = ShownMenu();
	ASSERT_NE(second, nullptr);
	EXPECT_EVENTUALLY(!firstWindow.IsValid());
	EXPECT_EQ(actions_test::Describe(second), "Crop | View | Print");
	BMessenger secondWindow = platform::PopUpWindowOf(second);
	EXPECT_TRUE(secondWindow.IsValid());

	// With no action left, nothing shows and the last menu is gone too.
	std::filesystem::remove_all(fBoot.Host(actions_test::kActions));
	Press(B_SECONDARY_MOUSE_BUTTON);
	EXPECT_EQ(ShownMenu(), nullptr);
	EXPECT_EVENTUALLY(!secondWindow.IsValid());
}
