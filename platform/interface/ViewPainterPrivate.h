// ViewPainter: draws one view's shapes, text and bitmaps into a window's
// buffer through QPainter, with the platform's pixel conventions, drawing
// modes and patterns.
#pragma once

#include <Bitmap.h>
#include <GraphicsDefs.h>
#include <Rect.h>
#include <ViewPrivate.h>

#include <QImage>
#include <QPainter>

namespace platform {

class ViewPainter {
public:
	// painter: open on the window's buffer, shared by every view of a
	// drawing pass. origin: where the view's (0, 0) lies in window
	// coordinates; clip: the area it may touch, in window coordinates.
	ViewPainter(QPainter& painter, BPoint origin, BRect clip);

	// The state's own clip rect (view coordinates), on top of the window clip.
	void Apply(const ViewState& state);

	void FillRect(const ViewState& state, BRect rect, const pattern& p);
	void StrokeRect(const ViewState& state, BRect rect, const pattern& p);
	void StrokeLine(const ViewState& state, BPoint from, BPoint to, const pattern& p);
	void FillEllipse(const ViewState& state, BRect rect, const pattern& p);
	void StrokeEllipse(const ViewState& state, BRect rect, const pattern& p);
	void FillRoundRect(const ViewState& state, BRect rect, float rx, float ry,
		const pattern& p);
	void StrokeRoundRect(const ViewState& state, BRect rect, float rx, float ry,
		const pattern& p);
	void FillPolygon(const ViewState& state, const BPoint* points, int32 count,
		const pattern& p);
	void StrokePolygon(const ViewState& state, const BPoint* points, int32 count,
		bool closed, const pattern& p);
	void InvertRect(BRect rect);
	// Returns the pen's advance.
	float DrawString(const ViewState& state, const char* string, int32 length,
		BPoint location, const escapement_delta* delta);
	void DrawBitmap(const ViewState& state, const BBitmap* bitmap, BRect source,
		BRect destination, uint32 options);

private:
	void Prepare(const ViewState& state, const pattern& p, bool antialias);
	void SetStrokePen(const ViewState& state);

	QPainter& fPainter;
	BRect fWindowClip;
	BPoint fOrigin;
};

// A view of a bitmap's pixels as Qt sees them in a drawing mode: a shallow
// image over the bitmap's bytes where possible, else a converted copy.
QImage ImageForMode(const BBitmap* bitmap, const ViewState& state);

}	// namespace platform
