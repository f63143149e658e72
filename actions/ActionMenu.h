// The pop-up menu of the actions a result row's file can be opened with:
// the entries of the saved query's, the file type's and the generic folders
// of the Actions folder, one group each.
#pragma once

class BColumnListView;
class BPopUpMenu;
class BRow;

// A new menu (the caller owns it) of the row's actions, each item sending
// the result view a launch action message with the row's file and the
// action. Null when the row has no actions, when its file cannot be found
// from its folder and name cells, or when view is not a result view.
BPopUpMenu* generate_menu(BRow* row, BColumnListView* view);
