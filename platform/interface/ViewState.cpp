/*
 * Holds a view's drawing settings and the stack that saves them. Setters write to the current
 * state, which the drawing calls pass to the painter each time, so a change affects later drawing
 * and not pixels already in the buffer. PushState and PopState copy that state as a whole, and
 * ClipToRect takes the top of the stack as the limit for a new clip. The view colour is not part
 * of the state, so PopState does not bring it back.
 */
#include <View.h>

#include <ViewPrivate.h>

#include <algorithm>
#include <cstdio>

using platform::ViewState;


// #pragma mark - Drawing state


void
BView::SetHighColor(rgb_color color)
{
	fState->high = color;
}


void
BView::SetHighColor(uint8 r, uint8 g, uint8 b, uint8 a)
{
	SetHighColor(make_color(r, g, b, a));
}


rgb_color
BView::HighColor() const
{
	return fState->high;
}


void
BView::SetLowColor(rgb_color color)
{
	fState->low = color;
}


void
BView::SetLowColor(uint8 r, uint8 g, uint8 b, uint8 a)
{
	SetLowColor(make_color(r, g, b, a));
}


rgb_color
BView::LowColor() const
{
	return fState->low;
}


void
BView::SetViewColor(rgb_color color)
{
	// An unchanged colour returns early and so causes no repaint.
	if (color == fViewColor)
		return;
	fViewColor = color;
	Invalidate();
}


void
BView::SetViewColor(uint8 r, uint8 g, uint8 b, uint8 a)
{
	SetViewColor(make_color(r, g, b, a));
}


void
BView::SetDrawingMode(drawing_mode mode)
{
	fState->mode = mode;
}


drawing_mode
BView::DrawingMode() const
{
	return fState->mode;
}


void
BView::SetBlendingMode(source_alpha srcAlpha, alpha_function alphaFunc)
{
	fState->sourceAlpha = srcAlpha;
	fState->alphaFunction = alphaFunc;
}


void
BView::GetBlendingMode(source_alpha* srcAlpha, alpha_function* alphaFunc) const
{
	if (srcAlpha != nullptr)
		*srcAlpha = fState->sourceAlpha;
	if (alphaFunc != nullptr)
		*alphaFunc = fState->alphaFunction;
}


void
BView::SetPenSize(float size)
{
	// Negative sizes are stored as 0, which the painter still draws one pixel wide.
	fState->penSize = std::max(size, 0.0f);
}


float
BView::PenSize() const
{
	return fState->penSize;
}


void
BView::SetFont(const BFont* font, uint32 mask)
{
	if (font == nullptr)
		return;
	BFont& current = fState->font;
	// Only a mask with every B_FONT_ALL bit replaces the font outright. Otherwise the attributes
	// named in the mask are copied one by one and the rest keep their current values.
	if ((mask & B_FONT_ALL) == B_FONT_ALL) {
		current = *font;
		return;
	}
	if (mask & B_FONT_FAMILY_AND_STYLE)
		current.SetFamilyAndStyle(font->FamilyAndStyle());
	if (mask & B_FONT_SIZE)
		current.SetSize(font->Size());
	if (mask & B_FONT_SHEAR)
		current.SetShear(font->Shear());
	if (mask & B_FONT_ROTATION)
		current.SetRotation(font->Rotation());
	if (mask & B_FONT_SPACING)
		current.SetSpacing(font->Spacing());
	if (mask & B_FONT_FACE)
		current.SetFace(font->Face());
	if (mask & B_FONT_FLAGS)
		current.SetFlags(font->Flags());
}


void
BView::GetFont(BFont* font) const
{
	if (font != nullptr)
		*font = fState->font;
}


void
BView::SetFontSize(float size)
{
	fState->font.SetSize(size);
}


void
BView::GetFontHeight(font_height* height) const
{
	fState->font.GetHeight(height);
}


float
BView::StringWidth(const char* string) const
{
	return fState->font.StringWidth(string);
}


float
BView::StringWidth(const char* string, int32 length) const
{
	return fState->font.StringWidth(string, length);
}


void
BView::PushState()
{
	// The new level starts as a copy: a clip stays in force.
	fStateStack.push_back(*fState);
}


void
BView::PopState()
{
	// An unmatched call leaves the current state as it was.
	if (fStateStack.empty()) {
		fprintf(stderr, "BView::PopState: no state was pushed\n");
		return;
	}
	*fState = fStateStack.back();
	fStateStack.pop_back();
}


void
BView::ClipToRect(BRect rect)
{
	// Within the pushed level's clip: a level can narrow it, never widen it.
	const ViewState* level = fStateStack.empty() ? nullptr : &fStateStack.back();
	// An invalid rectangle drops this level's own clip and falls back to the pushed level's, if it
	// has one.
	if (!rect.IsValid()) {
		fState->hasClip = level != nullptr && level->hasClip;
		fState->clip = fState->hasClip ? level->clip : BRect();
		return;
	}
	// A pushed clip of (0, 0, 50, 50) cuts (40, 40, 90, 90) to (40, 40, 50, 50). With no overlap
	// the result is invalid while hasClip is true, and nothing shows.
	if (level != nullptr && level->hasClip)
		rect = rect & level->clip;
	fState->hasClip = true;
	fState->clip = rect;
}


void
BView::MovePenTo(BPoint point)
{
	fState->pen = point;
}


void
BView::MovePenTo(float x, float y)
{
	MovePenTo(BPoint(x, y));
}


void
BView::MovePenBy(float x, float y)
{
	fState->pen += BPoint(x, y);
}


BPoint
BView::PenLocation() const
{
	return fState->pen;
}
