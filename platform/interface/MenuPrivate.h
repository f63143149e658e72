// Layout measures shared by BMenu and BMenuItem.
#pragma once

namespace platform {

// The menu's frame line.
constexpr float kMenuBorder = 1.0f;
// Room left of an item's content in a column (the mark goes there).
constexpr float kMenuMarkSpace = 14.0f;
constexpr float kMenuRightMargin = 8.0f;
// Horizontal room around an item's content in a row.
constexpr float kMenuRowPadding = 8.0f;
// An item's frame is its content's height plus this many rows; the content
// starts at the frame's top.
constexpr float kMenuItemExtraRows = 3.0f;
// Between the shortcut or the submenu arrow and the content.
constexpr float kMenuShortcutGap = 12.0f;

}	// namespace platform
