// Drawing icons with QImage, QPainter and QSvgRenderer.

#include "IconRendererPrivate.h"

#include "SvgContentPrivate.h"

#include <QByteArray>
#include <QFile>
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


// The picture scaled to fit size x size, centred.
QImage
Fitted(const QImage& picture, uint32 size)
{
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

}	// namespace


QImage
IconRenderer::RenderSvg(const void* data, size_t length, uint32 size)
{
	if (size == 0 || data == nullptr || length == 0 || length > size_t(INT32_MAX))
		return QImage();
	const unsigned char* bytes = static_cast<const unsigned char*>(data);
	if (!SvgContent::LooksLikeSvg(bytes, length))
		return QImage();
	QByteArray svg(reinterpret_cast<const char*>(bytes), qsizetype(length));
	// An entry's own icon data is anyone's to write: it may name no other
	// file, and is read uncompressed so that it can be checked.
	SvgContent content(svg);
	if (content.IsCompressed() || content.MayReadFiles()
			|| (content.MayNeedFonts() && !SvgContent::FontsAvailable()))
		return QImage();
	QSvgRenderer renderer(svg);
	return Render(renderer, size);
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
		QByteArray svg = file.readAll();
		if (SvgContent(svg).MayNeedFonts() && !SvgContent::FontsAvailable())
			return QImage();
		QSvgRenderer renderer(svg);
		return Render(renderer, size);
	}

	return Fitted(QImage(path), size);
}


QImage
IconRenderer::RenderPicture(const void* data, size_t length, uint32 size)
{
	if (size == 0 || data == nullptr || length == 0 || length > size_t(INT32_MAX))
		return QImage();
	const unsigned char* bytes = static_cast<const unsigned char*>(data);
	if (SvgContent::LooksLikeSvg(bytes, length))
		return RenderSvg(data, length, size);
	return Fitted(QImage::fromData(bytes, int(length)), size);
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
