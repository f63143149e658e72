// SvgContent: what drawing an SVG document would need or do, found by a scan
// of its markup before Qt's parser sees it.
//
// Two things decide whether an icon may be drawn: text needs the font
// database, which exists only with a QGuiApplication (without one Qt aborts
// the process), and <image> elements make Qt read the files they name (a
// FIFO there would block the drawing thread). Entity declarations and
// compressed data could hide either, so they count as both.
#pragma once

#include <QByteArray>

namespace platform {

class SvgContent {
public:
	explicit SvgContent(const QByteArray& data);

	bool IsCompressed() const { return fCompressed; }
	bool MayNeedFonts() const { return fNeedsFonts; }
	bool MayReadFiles() const { return fReadsFiles; }

	// Whether the data starts like an SVG document (or compressed data).
	static bool LooksLikeSvg(const unsigned char* bytes, size_t length);
	// Whether a QGuiApplication, and so the font database, exists.
	static bool FontsAvailable();

private:
	void ScanImageTag(const char* data, qsizetype length, qsizetype from);

	bool fCompressed = false;
	bool fNeedsFonts = false;
	bool fReadsFiles = false;
};

}	// namespace platform
