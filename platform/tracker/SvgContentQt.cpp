// Scanning SVG markup for text and for references to other files.

#include "SvgContentPrivate.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstring>

namespace platform {

namespace {

bool
IsNameChar(char c)
{
	return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
		|| c == '_' || c == '-' || c == '.' || c == ':';
}


bool
IsSpace(char c)
{
	return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}


// The local name (after any namespace prefix) of the name at data[from].
QByteArray
LocalNameAt(const char* data, qsizetype length, qsizetype from, qsizetype* end)
{
	qsizetype start = from;
	qsizetype stop = start;
	while (stop < length && IsNameChar(data[stop]))
		stop++;
	*end = stop;
	qsizetype local = stop;
	while (local > start && data[local - 1] != ':')
		local--;
	return QByteArray(data + local, stop - local);
}

}	// namespace


SvgContent::SvgContent(const QByteArray& data)
{
	if (data.size() >= 2 && uchar(data[0]) == 0x1f && uchar(data[1]) == 0x8b) {
		fCompressed = fNeedsFonts = fReadsFiles = true;
		return;
	}
	if (data.contains("<!ENTITY")) {
		fNeedsFonts = fReadsFiles = true;
		return;
	}
	static const char* const kTextElements[] = {"text", "textArea", "tspan", "font",
		"font-face"};
	const char* bytes = data.constData();
	qsizetype length = data.size();
	for (qsizetype i = 0; i < length; i++) {
		if (bytes[i] != '<')
			continue;
		qsizetype start = i + 1;
		while (start < length && IsSpace(bytes[start]))
			start++;
		qsizetype end;
		QByteArray name = LocalNameAt(bytes, length, start, &end);
		for (const char* element : kTextElements) {
			if (name == element)
				fNeedsFonts = true;
		}
		if (name == "image")
			ScanImageTag(bytes, length, end);
	}
}


void
SvgContent::ScanImageTag(const char* data, qsizetype length, qsizetype from)
{
	// Every href of the tag must be inline data.
	qsizetype i = from;
	while (i < length && data[i] != '>') {
		if (!IsNameChar(data[i])) {
			i++;
			continue;
		}
		qsizetype end;
		QByteArray name = LocalNameAt(data, length, i, &end);
		i = end;
		if (name != "href")
			continue;
		while (i < length && IsSpace(data[i]))
			i++;
		if (i < length && data[i] == '=')
			i++;
		while (i < length && IsSpace(data[i]))
			i++;
		if (i < length && (data[i] == '"' || data[i] == '\''))
			i++;
		while (i < length && IsSpace(data[i]))
			i++;
		if (length - i < 5 || strncmp(data + i, "data:", 5) != 0) {
			fReadsFiles = true;
			return;
		}
	}
}


bool
SvgContent::LooksLikeSvg(const unsigned char* bytes, size_t length)
{
	if (length >= 2 && bytes[0] == 0x1f && bytes[1] == 0x8b)
		return true;
	size_t i = 0;
	if (length >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf)
		i = 3;
	while (i < length && IsSpace(char(bytes[i])))
		i++;
	return i < length && bytes[i] == '<';
}


bool
SvgContent::FontsAvailable()
{
	return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

}	// namespace platform
