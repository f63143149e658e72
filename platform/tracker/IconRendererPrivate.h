// IconRenderer: turns icon data (SVG bytes, theme files) into square images
// of the size asked, and draws the built-in generic icon. QImage and
// QSvgRenderer only, each call with its own objects, so any thread may draw.
//
// Every image returned is size x size, QImage::Format_ARGB32 (straight
// alpha, bytes B, G, R, A in memory on little-endian hosts), the picture
// scaled to fit and centred; a null image means the data did not draw.
#pragma once

#include <SupportDefs.h>

#include <QImage>

#include <string>

namespace platform {

class IconRenderer {
public:
	// SVG (or gzip-compressed SVG) bytes; anything that does not start like
	// either is refused before the SVG parser sees it, and so is data that
	// is compressed or names other files, or (without a QGuiApplication, so
	// without fonts) may hold text: see SvgContentPrivate.h.
	static QImage RenderSvg(const void* data, size_t length, uint32 size);
	// A theme file, .svg or any image format Qt reads (trusted, but SVG
	// text still needs the fonts).
	static QImage LoadFile(const std::string& hostPath, uint32 size);
	// The bytes of a picture from anywhere: SVG under RenderSvg's rules,
	// else any image format Qt reads.
	static QImage RenderPicture(const void* data, size_t length, uint32 size);
	// A sheet of paper with a folded corner, for entries with no other icon.
	static QImage GenericIcon(uint32 size);
};

}	// namespace platform
