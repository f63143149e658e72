// Drawing icons with QImage, QPainter and QSvgRenderer.

#include "IconRendererPrivate.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <algorithm>
#include <cstdint>

namespace platform {

namespace {

QImage
Canvas(uint32 side)
{
	QImage image(static_cast<int>(side), static_cast<int>(side),
		QImage::Format_ARGB32_Premultiplied);
	image.fill(Qt::transparent);
	return image;
}


// The fitted square of a picture of the given aspect within size x size.
QRectF
FittedRect(QSizeF natural, uint32 size)
{
	double side = size;
	if (natural.width() <= 0 || natural.height() <= 0)
		return QRectF(0, 0, side, side);
	double scale = std::min(side / natural.width(), side / natural.height());
	double width = natural.width() * scale;
	double height = natural.height() * scale;
	return QRectF((side - width) / 2, (side - height) / 2, width, height);
}


QImage
Render(QSvgRenderer& renderer, uint32 size)
{
	if (!renderer.isValid())
		return QImage();
	QImage image = Canvas(size);
	QPainter painter(&image);
	painter.setRenderHint(QPainter::Antialiasing);
	renderer.render(&painter, FittedRect(renderer.viewBoxF().size(), size));
	painter.end();
	return image.convertToFormat(QImage::Format_ARGB32);
}


// Text in an SVG needs the font database, which exists only with a
// QGuiApplication; without one Qt aborts the process. So without one, SVG
// that may hold text (text elements under any prefix, SVG fonts, entities
// that could expand to either, compressed data that cannot be looked into)
// is refused rather than drawn.
bool
FontsAvailable()
{
	return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}


bool
IsNameChar(char c)
{
	return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
		|| c == '_' || c == '-' || c == '.';
}


bool
MayNeedFonts(const QByteArray& svg)
{
	if (svg.size() >= 2 && uchar(svg[0]) == 0x1f && uchar(svg[1]) == 0x8b)
		return true;
	if (svg.contains("<!ENTITY"))
		return true;
	static const char* const kTextElements[] = {"text", "textArea", "tspan", "font",
		"font-face"};
	const char* data = svg.constData();
	qsizetype length = svg.size();
	for (qsizetype i = 0; i < length; i++) {
		if (data[i] != '<')
			continue;
		qsizetype start = i + 1;
		while (start < length && (data[start] == ' ' || data[start] == '\t'
				|| data[start] == '\n' || data[start] == '\r'))
			start++;
		qsizetype end = start;
		while (end < length && (IsNameChar(data[end]) || data[end] == ':'))
			end++;
		// The local name, after any namespace prefix.
		qsizetype local = end;
		while (local > start && data[local - 1] != ':')
			local--;
		QByteArray name(data + local, end - local);
		for (const char* element : kTextElements) {
			if (name == element)
				return true;
		}
	}
	return false;
}


QImage
RenderSvgData(const QByteArray& svg, uint32 size)
{
	if (!FontsAvailable() && MayNeedFonts(svg))
		return QImage();
	QSvgRenderer renderer(svg);
	return Render(renderer, size);
}


bool
LooksLikeSvg(const unsigned char* bytes, size_t length)
{
	if (length >= 2 && bytes[0] == 0x1f && bytes[1] == 0x8b)
		return true;
	size_t i = 0;
	if (length >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf)
		i = 3;
	while (i < length && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\n'
			|| bytes[i] == '\r'))
		i++;
	return i < length && bytes[i] == '<';
}

}	// namespace


QImage
IconRenderer::RenderSvg(const void* data, size_t length, uint32 size)
{
	if (size == 0 || data == nullptr || length == 0 || length > size_t(INT32_MAX))
		return QImage();
	const unsigned char* bytes = static_cast<const unsigned char*>(data);
	if (!LooksLikeSvg(bytes, length))
		return QImage();
	return RenderSvgData(QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(length)),
		size);
}


QImage
IconRenderer::LoadFile(const std::string& hostPath, uint32 size)
{
	if (size == 0 || hostPath.empty())
		return QImage();
	QString path = QString::fromStdString(hostPath);
	if (path.endsWith(QLatin1String(".svg")) || path.endsWith(QLatin1String(".svgz"))) {
		QFile file(path);
		if (!file.open(QIODevice::ReadOnly))
			return QImage();
		return RenderSvgData(file.readAll(), size);
	}

	QImage picture(path);
	if (picture.isNull())
		return QImage();
	QImage image = Canvas(size);
	QPainter painter(&image);
	painter.setRenderHint(QPainter::SmoothPixmapTransform);
	painter.drawImage(FittedRect(picture.size(), size), picture);
	painter.end();
	return image.convertToFormat(QImage::Format_ARGB32);
}


QImage
IconRenderer::GenericIcon(uint32 size)
{
	if (size == 0)
		return QImage();
	QImage image = Canvas(size);
	QPainter painter(&image);
	painter.setRenderHint(QPainter::Antialiasing);
	// Drawn on a 16-unit grid and scaled, so every size shows the same sheet.
	painter.scale(size / 16.0, size / 16.0);

	QPainterPath sheet;
	sheet.moveTo(3, 1);
	sheet.lineTo(10, 1);
	sheet.lineTo(13, 4);
	sheet.lineTo(13, 15);
	sheet.lineTo(3, 15);
	sheet.closeSubpath();
	painter.setPen(QPen(QColor(0x55, 0x57, 0x53), 1.0));
	painter.setBrush(QColor(0xf6, 0xf5, 0xf4));
	painter.drawPath(sheet);

	QPainterPath corner;
	corner.moveTo(10, 1);
	corner.lineTo(10, 4);
	corner.lineTo(13, 4);
	painter.setBrush(QColor(0xd3, 0xd7, 0xcf));
	painter.drawPath(corner);
	painter.end();
	return image.convertToFormat(QImage::Format_ARGB32);
}

}	// namespace platform
