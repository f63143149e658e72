// The Qt side of BFont: the built-in faces and per-thread font objects.
#pragma once

#include <Font.h>

#include <QFont>
#include <QFontMetricsF>

#include <string>
#include <vector>

namespace platform {

struct BuiltInFace {
	const char* family;		// as BFont reports it
	const char* style;
	const char* file;		// in the kit's font folder
	bool bold;
	bool italic;
	bool fixed;
};

const BuiltInFace* BuiltInFaces(int32* count);

// Loads the faces' files into Qt's font database and measures and draws
// with each on the calling thread; the main thread, once the
// QGuiApplication exists. Until then no thread measures (CanMeasure).
void LoadBuiltInFonts();

// The QFont for a BFont at its size, in pixels. Safe on any thread.
QFont QFontFor(const BFont& font);
// Cached per thread: measuring is frequent (every list row, every draw).
const QFontMetricsF& MetricsFor(const BFont& font);

// Sizes render at whole pixels.
int PixelSize(float size);
// False (with a warning, once) until LoadBuiltInFonts is done.
bool CanMeasure();
// Byte offsets where each UTF-8 character starts, plus the end.
std::vector<size_t> CharStarts(const std::string& text);

}	// namespace platform
