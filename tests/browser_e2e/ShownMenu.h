// ShownMenu: an action menu as a user meets it, read from the pop-up window
// that shows it (its views under the window's lock) and from the screen.
#pragma once

#include <Point.h>
#include <Rect.h>

#include <map>
#include <string>
#include <vector>

class BPopUpMenu;

namespace browser_e2e {

struct ShownMenu {
	bool popUpWindow = false;	// a window of the pop-up kind, the menu its one view
	BRect frame;				// the window's, on the screen
	// Labels, "-" for a separator; a group's entries come in the file
	// system's order, so each group is sorted.
	std::vector<std::string> items;
	std::map<std::string, BRect> itemFrames;	// on the screen, by label
};

// The menu as its window holds it now; false when it is not shown. Not
// with the window of the menu's target locked: the menu's window runs on
// its own thread.
[[nodiscard]] bool ReadMenu(const BPopUpMenu* menu, ShownMenu* shown);

// "" once the screen shows, where the menu's window is, what that window
// drew, with more than a background where each item is (its icon and
// label); else what the screen lacked at the deadline.
std::string MenuOnScreen(const BPopUpMenu* menu, const ShownMenu& shown);

}	// namespace browser_e2e
