// BView's drawing calls: each goes through a ViewPainter on the window's
// buffer, the window's pass painter inside Draw, a painter of its own outside.
#include <View.h>

#include <Bitmap.h>
#include <ViewPainterPrivate.h>
#include <Window.h>
#include <WindowStatePrivate.h>

#include <cstdio>
#include <cstring>

using platform::ViewPainter;


template<typename Function>
void
BView::Paint(Function function)
{
	// Every drawing call comes through here, and the function runs at most once, before Paint
	// returns, so lambdas may capture their caller's locals by reference. When it returns without
	// running the function, the caller gets no sign of it; DrawString finds out through its own
	// marker value.
	if (fWindow == nullptr)
		return;
	if (!BWindowAccess::CanBeTouched(fWindow)) {
		fprintf(stderr, "BView: drawing needs the window locked\n");
		return;
	}
	platform::WindowState& state = BWindowAccess::State(fWindow);
	if (state.buffer.isNull() || IsHidden())
		return;
	// Set while this view has a painter of its own. That painter already carries origin and clip,
	// so nothing is worked out again.
	if (fPainter != nullptr) {
		function(*fPainter);
		return;
	}
	BRect visible = VisibleInWindow();
	if (!visible.IsValid())
		return;
	BPoint origin = ConvertToWindow(B_ORIGIN);
	// A pass is running but this view has no painter in it. Qt allows one active QPainter per
	// image, so the call has to borrow the pass's painter instead of opening a second one on the
	// buffer.
	if (state.passPainter != nullptr) {
		ViewPainter painter(*state.passPainter, origin, visible);
		function(painter);
		return;
	}
	QPainter qpainter(&state.buffer);
	ViewPainter painter(qpainter, origin, visible);
	function(painter);
	// Only drawing outside a pass has to announce itself: the flag marks the buffer as changed and
	// Wake then alerts the window.
	state.bufferChanged = true;
	BWindowAccess::Wake(fWindow);
}


void
BView::DrawString(const char* string, escapement_delta* delta)
{
	// A null string becomes length 0, which the last overload rejects before it touches the pen.
	DrawString(string, string != nullptr ? int32(strlen(string)) : 0, fState->pen, delta);
}


void
BView::DrawString(const char* string, int32 length, escapement_delta* delta)
{
	DrawString(string, length, fState->pen, delta);
}


void
BView::DrawString(const char* string, BPoint location, escapement_delta* delta)
{
	DrawString(string, string != nullptr ? int32(strlen(string)) : 0, location, delta);
}


void
BView::DrawString(const char* string, int32 length, BPoint location, escapement_delta* delta)
{
	if (string == nullptr || length <= 0)
		return;
	// No painted text yields this marker, so a value still below zero afterwards means that Paint
	// never ran the function.
	float advance = -1;
	Paint([&](ViewPainter& painter) {
		advance = painter.DrawString(*fState, string, length, location, delta);
	});
	// The pen moves even when nothing could be drawn.
	if (advance < 0) {
		advance = fState->font.StringWidth(string, length);
		if (delta != nullptr) {
			// Counts characters, not bytes: UTF-8 continuation bytes have the top bits 10 and are
			// skipped. The four bytes C3 A9 20 61 add nonspace, space and nonspace.
			for (int32 i = 0; i < length && string[i] != '\0'; i++) {
				if ((uint8(string[i]) & 0xc0) != 0x80)
					advance += string[i] == ' ' ? delta->space : delta->nonspace;
			}
		}
	}
	// The pen ends behind the text on the same baseline, so a following call without a location
	// continues the line.
	fState->pen = BPoint(location.x + advance, location.y);
}


void
BView::DrawChar(char c)
{
	DrawChar(c, fState->pen);
}


void
BView::DrawChar(char c, BPoint location)
{
	char text[2] = {c, '\0'};
	DrawString(text, 1, location);
}


void
BView::DrawBitmap(const BBitmap* bitmap)
{
	DrawBitmap(bitmap, fState->pen);
}


void
BView::DrawBitmap(const BBitmap* bitmap, BPoint where)
{
	if (bitmap == nullptr)
		return;
	BRect bounds = bitmap->Bounds();
	// Source and destination have the same size, so nothing is scaled: bounds (0, 0, 15, 15) at
	// (10, 20) fill (10, 20, 25, 35).
	DrawBitmap(bitmap, bounds, bounds.OffsetToCopy(where));
}


void
BView::DrawBitmap(const BBitmap* bitmap, BRect destination)
{
	if (bitmap == nullptr)
		return;
	DrawBitmap(bitmap, bitmap->Bounds(), destination);
}


void
BView::DrawBitmap(const BBitmap* bitmap, BRect source, BRect destination, uint32 options)
{
	if (bitmap == nullptr || !bitmap->IsValid())
		return;
	// The source is in the bitmap's own coordinates. If it misses the bounds altogether, the
	// intersection is invalid and the painter draws nothing.
	source = source & bitmap->Bounds();
	Paint([&](ViewPainter& painter) {
		painter.DrawBitmap(*fState, bitmap, source, destination, options);
	});
}


// Drawing is never deferred here, so the asynchronous forms are the same.

void
BView::DrawBitmapAsync(const BBitmap* bitmap)
{
	DrawBitmap(bitmap);
}


void
BView::DrawBitmapAsync(const BBitmap* bitmap, BPoint where)
{
	DrawBitmap(bitmap, where);
}


void
BView::DrawBitmapAsync(const BBitmap* bitmap, BRect destination)
{
	DrawBitmap(bitmap, destination);
}


void
BView::DrawBitmapAsync(const BBitmap* bitmap, BRect source, BRect destination,
	uint32 options)
{
	DrawBitmap(bitmap, source, destination, options);
}


void
BView::StrokeLine(BPoint to, pattern p)
{
	StrokeLine(fState->pen, to, p);
}


void
BView::StrokeLine(BPoint from, BPoint to, pattern p)
{
	Paint([&](ViewPainter& painter) { painter.StrokeLine(*fState, from, to, p); });
	// The pen moves even if Paint drew nothing, so a chain of StrokeLine(to) calls keeps its shape
	// when the view is hidden for part of it.
	fState->pen = to;
}


void
BView::StrokeRect(BRect rect, pattern p)
{
	Paint([&](ViewPainter& painter) { painter.StrokeRect(*fState, rect, p); });
}


void
BView::FillRect(BRect rect, pattern p)
{
	Paint([&](ViewPainter& painter) { painter.FillRect(*fState, rect, p); });
}


void
BView::StrokeRoundRect(BRect rect, float xRadius, float yRadius, pattern p)
{
	Paint([&](ViewPainter& painter) {
		painter.StrokeRoundRect(*fState, rect, xRadius, yRadius, p);
	});
}


void
BView::FillRoundRect(BRect rect, float xRadius, float yRadius, pattern p)
{
	Paint([&](ViewPainter& painter) {
		painter.FillRoundRect(*fState, rect, xRadius, yRadius, p);
	});
}


void
BView::StrokeEllipse(BRect rect, pattern p)
{
	Paint([&](ViewPainter& painter) { painter.StrokeEllipse(*fState, rect, p); });
}


void
BView::StrokeEllipse(BPoint center, float xRadius, float yRadius, pattern p)
{
	// The radii reach out from the centre's pixel: centre (10, 10) with radii 5 gives (5, 5, 15,
	// 15), 11 pixels each way.
	StrokeEllipse(BRect(center.x - xRadius, center.y - yRadius, center.x + xRadius,
		center.y + yRadius), p);
}


void
BView::FillEllipse(BRect rect, pattern p)
{
	Paint([&](ViewPainter& painter) { painter.FillEllipse(*fState, rect, p); });
}


void
BView::FillEllipse(BPoint center, float xRadius, float yRadius, pattern p)
{
	FillEllipse(BRect(center.x - xRadius, center.y - yRadius, center.x + xRadius,
		center.y + yRadius), p);
}


void
BView::StrokeTriangle(BPoint p1, BPoint p2, BPoint p3, pattern p)
{
	BPoint points[3] = {p1, p2, p3};
	StrokePolygon(points, 3, true, p);
}


void
BView::FillTriangle(BPoint p1, BPoint p2, BPoint p3, pattern p)
{
	BPoint points[3] = {p1, p2, p3};
	FillPolygon(points, 3, p);
}


void
BView::StrokePolygon(const BPoint* points, int32 count, bool closed, pattern p)
{
	// Null points and counts too small to draw are turned away in ViewPainter, so they need no
	// check here.
	Paint([&](ViewPainter& painter) {
		painter.StrokePolygon(*fState, points, count, closed, p);
	});
}


void
BView::FillPolygon(const BPoint* points, int32 count, pattern p)
{
	Paint([&](ViewPainter& painter) { painter.FillPolygon(*fState, points, count, p); });
}


void
BView::InvertRect(BRect rect)
{
	Paint([&](ViewPainter& painter) { painter.InvertRect(rect); });
}
