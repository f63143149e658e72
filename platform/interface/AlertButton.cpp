#include <AlertButton.h>

#include <AlertView.h>
#include <Font.h>
#include <InterfaceDefs.h>

#include <cmath>

namespace platform {

namespace {

constexpr float kLabelPadding = 20.0f;

}	// namespace


AlertButton::AlertButton(BRect frame, const char* label, int32 index, bool isDefault)
	:
	BView(frame, label, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE),
	fLabel(label),
	fIndex(index),
	fDefault(isDefault)
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
}


AlertButton::~AlertButton()
{
}


float
AlertButton::LabelWidth(const char* label)
{
	return std::ceil(be_plain_font->StringWidth(label)) + kLabelPadding;
}


void
AlertButton::Draw(BRect)
{
	BRect bounds = Bounds();
	rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	bool down = fPressed && fInside;
	SetHighColor(down ? tint_color(panel, B_DARKEN_2_TINT) : ui_color(B_CONTROL_BACKGROUND_COLOR));
	FillRoundRect(bounds.InsetByCopy(1, 1), 3, 3);
	SetHighColor(tint_color(panel, B_DARKEN_4_TINT));
	StrokeRoundRect(bounds, 3, 3);
	if (fDefault)
		StrokeRoundRect(bounds.InsetByCopy(1, 1), 3, 3);

	font_height fh;
	GetFontHeight(&fh);
	float width = StringWidth(fLabel.String());
	float x = std::floor(bounds.left + (bounds.Width() + 1 - width) / 2);
	float y = std::floor(bounds.top + (bounds.Height() + 1 - (fh.ascent + fh.descent)) / 2
		+ fh.ascent);
	SetHighColor(ui_color(B_CONTROL_TEXT_COLOR));
	SetDrawingMode(B_OP_OVER);
	DrawString(fLabel.String(), BPoint(x, y));
	SetDrawingMode(B_OP_COPY);
}


void
AlertButton::MouseDown(BPoint where)
{
	fPressed = true;
	fInside = Bounds().Contains(where);
	Invalidate();
}


void
AlertButton::MouseMoved(BPoint where, uint32, const BMessage*)
{
	if (!fPressed)
		return;
	bool inside = Bounds().Contains(where);
	if (inside != fInside) {
		fInside = inside;
		Invalidate();
	}
}


void
AlertButton::MouseUp(BPoint where)
{
	if (!fPressed)
		return;
	fPressed = false;
	Invalidate();
	if (!Bounds().Contains(where))
		return;
	if (AlertView* view = dynamic_cast<AlertView*>(Parent()))
		view->ButtonPressed(fIndex);
}

}	// namespace platform
