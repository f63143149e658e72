// A secondary click on a result row, through the X server: the row's
// action menu opens in a pop-up window of its own beside the pointer, its
// items the actions of the saved query's, the file type's and the generic
// folders, group by group, and drawn on the screen; a click on an item
// launches that action with the selected files of the row's type.
#include "ActingBrowser.h"
#include "ActingVolume.h"
#include "MailVolume.h"
#include "ShownMenu.h"

#include <MenuColumns.h>
#include <PopUpMenu.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace browser_e2e;
using namespace browser_test;

namespace {

// The action menu the name column showed last, or null.
BPopUpMenu*
MenuOf(QueryColumnListView* view)
{
	auto* column = dynamic_cast<MenuColumn<BStringColumn>*>(NameColumn(view));
	return column != nullptr ? column->Menu() : nullptr;
}


bool
MenuOpen(QueryColumnListView* view)
{
	BPopUpMenu* menu = MenuOf(view);
	return menu != nullptr && menu->IsOpen();
}

}	// namespace


TEST_F(ActingBrowserTest,
	ASecondaryClickShowsTheRowsActionsAndTheChosenOneGetsTheSelectedFilesOfItsType)
{
	const std::string m1 = MailPath("message 1"), m2 = MailPath("message 2"),
		note = NotePath();

	struct Choice {
		const char* what;
		std::string anchor;		// clicked with the primary button first; "" for none
		std::string clicked;	// with the secondary button
		const char* held;		// the key held down meanwhile
		std::vector<std::string> selected;
		std::vector<std::string> items;
		const char* chosen;
		std::vector<std::string> launched;	// the action, then its files
	};
	// The generic default is offered like any action; the others are not.
	const Choice choices[] = {
		{"a plain secondary click selects its row alone", "", note, nullptr, {note},
			{"Reply", "-", "Read aloud", "-", "Print", "_DEFAULT"}, "Read aloud",
			{Host(ActionPath(kReadAloudAction)), Host(note)}},
		{"with Shift held it widens the selection, and the e-mails' action gets the e-mails",
			note, m1, "shift", {m1, m2, note},
			{"Reply", "-", "Archive", "-", "Print", "_DEFAULT"}, "Archive",
			{Host(ActionPath(kArchiveAction)), Host(m1), Host(m2)}},
	};

	RunBrowser([&](QueryWindow* window) {
		QueryColumnListView* view = ViewOf(window, kUnreadQuery);
		ASSERT_TRUE(testsupport::WaitUntilLocked(window,
			[&] { return HasRowsOf(view, {m1, m2, note}); }));
		ASSERT_TRUE(ShowQuery(window, "Unread mail", view));

		for (const Choice& choice : choices) {
			SCOPED_TRACE(choice.what);
			if (!choice.anchor.empty()) {
				ASSERT_TRUE(ClickRow(window, view, choice.anchor, 1, nullptr, [&] {
					return SelectedFiles(view) == std::vector<std::string>{choice.anchor};
				})) << "selected: " << Join(SelectedFiles(view));
			}
			BPoint clicked;
			ASSERT_TRUE(ClickRow(window, view, choice.clicked, 3, choice.held, [&] {
				return MenuOpen(view);
			}, &clicked)) << "no menu opened";
			EXPECT_EQ(SelectedFiles(view), choice.selected);

			const BPopUpMenu* menu = MenuOf(view);
			ShownMenu shown;
			std::string onScreen;
			{
				Unlocked meanwhile(window);
				ASSERT_TRUE(ReadMenu(menu, &shown)) << "the menu has no window";
				onScreen = MenuOnScreen(menu, shown);
			}
			EXPECT_TRUE(shown.popUpWindow);
			// The pointer rests on the first item.
			const BPoint corner = clicked - BPoint(5, 5);
			EXPECT_TRUE(shown.frame.LeftTop() == corner) << "the menu is at "
				<< shown.frame.left << "," << shown.frame.top << ", the click at " << clicked.x
				<< "," << clicked.y;
			EXPECT_EQ(shown.items, choice.items) << Join(shown.items);
			EXPECT_EQ(onScreen, "");

			ASSERT_EQ(shown.itemFrames.count(choice.chosen), 1u);
			const BPoint item = Middle(shown.itemFrames[choice.chosen]);
			{
				Unlocked meanwhile(window);
				ASSERT_TRUE(ClickOnScreen(int(item.x), int(item.y), 1));
			}
			EXPECT_EQ(Launched(window, 1), std::vector<std::vector<std::string>>{
				choice.launched});
			EXPECT_TRUE(testsupport::WaitUntilLocked(window, [&] { return !MenuOpen(view); }))
				<< "the menu stayed open";
		}
	});
}
