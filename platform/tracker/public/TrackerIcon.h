// The file manager's icon of an entry: Z::Tracker::GetTrackerIcon.
//
// The icon, in this order: the SVG data of the entry's "BEOS:V:STD_ICON"
// attribute drawn at size; else, for a desktop entry file (".desktop"), the
// icon its Icon key names (a theme icon's name or a picture's path); else
// the desktop theme's icon for the entry's type (a folder's is "folder"; a
// file's type is its "BEOS:TYPE" attribute, else what its name and content
// say); else a built-in generic sheet. A link
// shows what it points to; a link whose target is gone, an entry that does
// not exist or did not initialise show the generic sheet.
//
// The bitmap is always B_RGBA32, size x size (bounds 0, 0, size - 1,
// size - 1), and stays the platform's: the caller copies it and never
// deletes it. It is valid until the calling thread calls GetTrackerIcon
// again. nullptr only for a size of 0 or above kMaxTrackerIconSize (or when
// memory runs out). Any thread may call it, also several at once: it draws
// with QImage alone, never with the GUI thread's classes. (Icons holding
// text draw only once the display server's QGuiApplication exists; before,
// they fall back to the type's icon.)
#pragma once

#include <SupportDefs.h>

class BBitmap;
class BEntry;
class BNode;

namespace Z {
namespace Tracker {

constexpr uint32 kMaxTrackerIconSize = 1024;

BBitmap* GetTrackerIcon(const BEntry& entry, uint32 size);
// The same for the entry at path (a platform path) and the node open on
// it, read through the node where the entry is no link.
BBitmap* GetTrackerIcon(const BNode& node, const char* path, uint32 size);

}	// namespace Tracker
}	// namespace Z
