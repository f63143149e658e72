// DesktopIcon: the icon that a desktop entry file (".desktop") names with its
// Icon key, as the launcher runs the file's Exec line.
//
// The Icon value is either an absolute host path to a picture or the name of
// a theme icon (IconTheme::FindNamed). A named file is anyone's content: it
// is read only when it is a regular file of reasonable size, and drawn under
// IconRenderer::RenderPicture's rules; a theme file is the host's own and is
// shared by every entry that names it.
#pragma once

#include <SupportDefs.h>

#include <QImage>

#include <string>

namespace platform {

struct DesktopIcon {
	// The theme's file for a named icon, or empty.
	std::string themeFile;
	// The picture drawn from a file the entry names by path, or null.
	QImage image;
};

class DesktopIconFinder {
public:
	// Whether hostPath names a desktop entry file by its name.
	static bool IsDesktopEntry(const std::string& hostPath);

	// The icon the entry at hostPath (a regular file) names, at size; false
	// when it names none, or none that can be found and drawn.
	static bool Find(const std::string& hostPath, uint32 size, DesktopIcon* icon);

	// The largest picture file an Icon key may name.
	static constexpr size_t kMaxPictureSize = 8 * 1024 * 1024;
};

}	// namespace platform
