#include <ViewPainterPrivate.h>
#include <BitmapPrivate.h>

#include <FontPrivate.h>

#include <QPainterPath>
#include <QPolygonF>
#include <QString>

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform {

namespace {

QColor
ToQColor(rgb_color color, bool keepAlpha)
{
	return QColor(color.red, color.green, color.blue, keepAlpha ? color.alpha : 255);
}


bool
UsesAlpha(const ViewState& state)
{
	return state.mode == B_OP_ALPHA;
}


// The colour a solid pattern stands for in this mode.
QColor
SolidColor(const ViewState& state, bool high)
{
	rgb_color color = high ? state.high : state.low;
	if (state.mode == B_OP_ERASE)
		color = state.low;
	if (UsesAlpha(state)) {
		rgb_color alphaSource = state.sourceAlpha == B_CONSTANT_ALPHA ? state.high : color;
		return QColor(color.red, color.green, color.blue, alphaSource.alpha);
	}
	return ToQColor(color, false);
}


QBrush
BrushFor(const ViewState& state, const pattern& p)
{
	if (p == B_SOLID_HIGH)
		return QBrush(SolidColor(state, true));
	if (p == B_SOLID_LOW)
		return QBrush(state.mode == B_OP_OVER ? QColor(0, 0, 0, 0) : SolidColor(state, false));
	// Set bits take the high colour; clear bits the low one, or nothing when
	// drawing over.
	QImage tile(8, 8, QImage::Format_ARGB32);
	QColor high = SolidColor(state, true);
	QColor low = state.mode == B_OP_OVER ? QColor(0, 0, 0, 0) : SolidColor(state, false);
	for (int y = 0; y < 8; y++) {
		for (int x = 0; x < 8; x++)
			tile.setPixelColor(x, y, (p.data[y] & (0x80 >> x)) != 0 ? high : low);
	}
	return QBrush(tile);
}


QPainter::CompositionMode
CompositionFor(drawing_mode mode)
{
	switch (mode) {
		case B_OP_INVERT:
			return QPainter::CompositionMode_Difference;
		case B_OP_ADD:
			return QPainter::CompositionMode_Plus;
		case B_OP_SUBTRACT:
			return QPainter::CompositionMode_Difference;
		case B_OP_MIN:
			return QPainter::CompositionMode_Darken;
		case B_OP_MAX:
			return QPainter::CompositionMode_Lighten;
		default:
			return QPainter::CompositionMode_SourceOver;
	}
}


QRectF
PixelRect(BRect rect)
{
	return QRectF(rect.left, rect.top, rect.Width() + 1, rect.Height() + 1);
}


QPointF
Centre(BPoint point)
{
	return QPointF(point.x + 0.5, point.y + 0.5);
}

}	// namespace


ViewPainter::ViewPainter(QPainter& painter, BPoint origin, BRect clip)
	:
	fPainter(painter),
	fWindowClip(clip),
	fOrigin(origin)
{
}


void
ViewPainter::Apply(const ViewState& state)
{
	fPainter.resetTransform();
	fPainter.setClipRect(PixelRect(fWindowClip));
	fPainter.translate(fOrigin.x, fOrigin.y);
	if (state.hasClip) {
		fPainter.setClipRect(state.clip.IsValid() ? PixelRect(state.clip) : QRectF(),
			Qt::IntersectClip);
	}
}


void
ViewPainter::Prepare(const ViewState& state, const pattern& p, bool antialias)
{
	Apply(state);
	fPainter.setRenderHint(QPainter::Antialiasing, antialias);
	fPainter.setCompositionMode(CompositionFor(state.mode));
	fPainter.setOpacity(state.mode == B_OP_BLEND ? 0.5 : 1.0);
	fPainter.setPen(Qt::NoPen);
	if (state.mode == B_OP_INVERT)
		fPainter.setBrush(QColor(255, 255, 255));
	else
		fPainter.setBrush(BrushFor(state, p));
	fPainter.setBrushOrigin(-fOrigin.x, -fOrigin.y);
}


void
ViewPainter::SetStrokePen(const ViewState& state)
{
	// The pen strokes with the brush Prepare chose for the pattern.
	QBrush brush = fPainter.brush();
	QPen pen(brush, std::max(state.penSize, 1.0f), Qt::SolidLine, Qt::SquareCap,
		Qt::MiterJoin);
	fPainter.setPen(pen);
	fPainter.setBrush(Qt::NoBrush);
}


void
ViewPainter::FillRect(const ViewState& state, BRect rect, const pattern& p)
{
	if (!rect.IsValid())
		return;
	Prepare(state, p, false);
	fPainter.drawRect(PixelRect(rect));
}


void
ViewPainter::StrokeRect(const ViewState& state, BRect rect, const pattern& p)
{
	if (!rect.IsValid())
		return;
	if (state.penSize <= 1.0f) {
		// Four one-pixel bands: exact edges, corners drawn once.
		Prepare(state, p, false);
		fPainter.drawRect(QRectF(rect.left, rect.top, rect.Width() + 1, 1));
		if (rect.Height() >= 1)
			fPainter.drawRect(QRectF(rect.left, rect.bottom, rect.Width() + 1, 1));
		if (rect.Height() >= 2) {
			fPainter.drawRect(QRectF(rect.left, rect.top + 1, 1, rect.Height() - 1));
			if (rect.Width() >= 1)
				fPainter.drawRect(QRectF(rect.right, rect.top + 1, 1, rect.Height() - 1));
		}
		return;
	}
	Prepare(state, p, false);
	SetStrokePen(state);
	fPainter.drawRect(QRectF(Centre(rect.LeftTop()), Centre(rect.RightBottom())));
}


void
ViewPainter::StrokeLine(const ViewState& state, BPoint from, BPoint to, const pattern& p)
{
	if (state.penSize <= 1.0f && (from.x == to.x || from.y == to.y)) {
		FillRect(state, BRect(std::min(from.x, to.x), std::min(from.y, to.y),
			std::max(from.x, to.x), std::max(from.y, to.y)), p);
		return;
	}
	Prepare(state, p, true);
	SetStrokePen(state);
	fPainter.drawLine(Centre(from), Centre(to));
}


void
ViewPainter::FillEllipse(const ViewState& state, BRect rect, const pattern& p)
{
	if (!rect.IsValid())
		return;
	Prepare(state, p, true);
	fPainter.drawEllipse(PixelRect(rect));
}


void
ViewPainter::StrokeEllipse(const ViewState& state, BRect rect, const pattern& p)
{
	if (!rect.IsValid())
		return;
	Prepare(state, p, true);
	SetStrokePen(state);
	fPainter.drawEllipse(QRectF(Centre(rect.LeftTop()), Centre(rect.RightBottom())));
}


void
ViewPainter::FillRoundRect(const ViewState& state, BRect rect, float rx, float ry,
	const pattern& p)
{
	if (!rect.IsValid())
		return;
	Prepare(state, p, true);
	fPainter.drawRoundedRect(PixelRect(rect), rx, ry);
}


void
ViewPainter::StrokeRoundRect(const ViewState& state, BRect rect, float rx, float ry,
	const pattern& p)
{
	if (!rect.IsValid())
		return;
	Prepare(state, p, true);
	SetStrokePen(state);
	fPainter.drawRoundedRect(QRectF(Centre(rect.LeftTop()), Centre(rect.RightBottom())),
		rx, ry);
}


void
ViewPainter::FillPolygon(const ViewState& state, const BPoint* points, int32 count,
	const pattern& p)
{
	if (points == nullptr || count < 3)
		return;
	QPolygonF polygon;
	for (int32 i = 0; i < count; i++)
		polygon << Centre(points[i]);
	Prepare(state, p, true);
	fPainter.drawPolygon(polygon);
}


void
ViewPainter::StrokePolygon(const ViewState& state, const BPoint* points, int32 count,
	bool closed, const pattern& p)
{
	if (points == nullptr || count < 2)
		return;
	QPolygonF polygon;
	for (int32 i = 0; i < count; i++)
		polygon << Centre(points[i]);
	Prepare(state, p, true);
	SetStrokePen(state);
	if (closed)
		fPainter.drawPolygon(polygon);
	else
		fPainter.drawPolyline(polygon);
}


void
ViewPainter::InvertRect(BRect rect)
{
	if (!rect.IsValid())
		return;
	ViewState state;
	state.mode = B_OP_INVERT;
	Prepare(state, B_SOLID_HIGH, false);
	fPainter.drawRect(PixelRect(rect));
}


float
ViewPainter::DrawString(const ViewState& state, const char* string, int32 length,
	BPoint location, const escapement_delta* delta)
{
	if (string == nullptr || length <= 0)
		return 0;
	size_t size = strnlen(string, size_t(length));
	QString text = QString::fromUtf8(string, qsizetype(size));
	Prepare(state, B_SOLID_HIGH, true);
	fPainter.setFont(QFontFor(state.font));
	QColor color = state.mode == B_OP_INVERT ? QColor(255, 255, 255) : SolidColor(state, true);
	fPainter.setPen(color);
	fPainter.setBrush(Qt::NoBrush);

	// The ink sits on the baseline's pixel row: Qt puts the baseline on the
	// row's bottom edge.
	QPointF at(location.x, location.y + 1);
	bool spaced = delta != nullptr && (delta->nonspace != 0 || delta->space != 0);
	if (!spaced) {
		fPainter.drawText(at, text);
		return float(MetricsFor(state.font).horizontalAdvance(text));
	}
	const QFontMetricsF& metrics = MetricsFor(state.font);
	qreal x = at.x();
	for (QChar c : text) {
		fPainter.drawText(QPointF(x, at.y()), QString(c));
		x += metrics.horizontalAdvance(c) + (c.isSpace() ? delta->space : delta->nonspace);
	}
	return float(x - at.x());
}


QImage
ImageForMode(const BBitmap* bitmap, const ViewState& state)
{
	BRect bounds = bitmap->Bounds();
	int width = bounds.IntegerWidth() + 1;
	int height = bounds.IntegerHeight() + 1;
	const uchar* bits = platform::BitmapAccess::Pixels(*bitmap);
	int bpr = bitmap->BytesPerRow();
	color_space space = bitmap->ColorSpace();

	// Straight copies need no conversion: alpha is ignored.
	if (state.mode == B_OP_COPY && (space == B_RGBA32 || space == B_RGB32))
		return QImage(bits, width, height, bpr, QImage::Format_RGB32);
	if (state.mode == B_OP_ALPHA && state.sourceAlpha == B_PIXEL_ALPHA && space == B_RGBA32)
		return QImage(bits, width, height, bpr, QImage::Format_ARGB32);

	const rgb_color* palette = system_colors();
	const bool constantAlpha = state.mode == B_OP_ALPHA && state.sourceAlpha == B_CONSTANT_ALPHA;
	QImage image(width, height, QImage::Format_ARGB32);
	for (int y = 0; y < height; y++) {
		const uchar* row = bits + int64(y) * bpr;
		QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(y));
		for (int x = 0; x < width; x++) {
			uint8 r, g, b, a;
			bool transparent;
			if (space == B_CMAP8) {
				uint8 index = row[x];
				rgb_color color = palette[index];
				r = color.red; g = color.green; b = color.blue; a = 255;
				transparent = index == B_TRANSPARENT_MAGIC_CMAP8;
			} else {
				b = row[x * 4]; g = row[x * 4 + 1]; r = row[x * 4 + 2];
				a = space == B_RGBA32 ? row[x * 4 + 3] : 255;
				transparent = space == B_RGBA32 ? a == 0
					: (r == B_TRANSPARENT_COLOR.red && g == B_TRANSPARENT_COLOR.green
						&& b == B_TRANSPARENT_COLOR.blue);
			}
			switch (state.mode) {
				case B_OP_COPY:
					a = 255;
					break;
				case B_OP_ALPHA:
					if (constantAlpha)
						a = 255;
					else if (transparent)
						a = 0;
					break;
				case B_OP_ERASE:
					r = state.low.red; g = state.low.green; b = state.low.blue;
					a = transparent ? 0 : 255;
					break;
				case B_OP_INVERT:
					r = g = b = 255;
					a = transparent ? 0 : 255;
					break;
				default:
					a = transparent ? 0 : 255;
					break;
			}
			out[x] = qRgba(r, g, b, a);
		}
	}
	return image;
}


void
ViewPainter::DrawBitmap(const ViewState& state, const BBitmap* bitmap, BRect source,
	BRect destination, uint32 options)
{
	if (bitmap == nullptr || !bitmap->IsValid() || !source.IsValid()
		|| !destination.IsValid())
		return;
	color_space space = bitmap->ColorSpace();
	if (space != B_RGBA32 && space != B_RGB32 && space != B_CMAP8)
		return;
	QImage image = ImageForMode(bitmap, state);
	Prepare(state, B_SOLID_HIGH, false);
	if (state.mode == B_OP_ALPHA && state.sourceAlpha == B_CONSTANT_ALPHA)
		fPainter.setOpacity(state.high.alpha / 255.0);
	fPainter.setRenderHint(QPainter::SmoothPixmapTransform,
		(options & B_FILTER_BITMAP_BILINEAR) != 0);
	BRect bounds = bitmap->Bounds();
	source.OffsetBy(-bounds.left, -bounds.top);
	fPainter.drawImage(PixelRect(destination), image, PixelRect(source));
}

}	// namespace platform
