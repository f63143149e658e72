// A column that draws its title in the header and offers its kinds a way to
// draw a line of text inside a cell, aligned and vertically centred.
#pragma once

#include <Column.h>

class BFont;

class BTitledColumn : public BColumn {
public:
	BTitledColumn(const char* title, float width, float minWidth, float maxWidth,
		alignment align = B_ALIGN_LEFT);

	void DrawTitle(BRect rect, BView* parent) override;
	void GetColumnName(BString* into) const override;

	// Room left for text in a cell of the given rect: its width less a
	// margin of 3 on the side the text is aligned to and 1 on the other.
	static float TextWidth(BRect rect);

protected:
	// Draws text, already cut to fit, in rect with the view's current font
	// and high colour, placed by the column's alignment.
	void DrawString(const char* text, BView* parent, BRect rect);
	// Cuts text to the room of rect with the given truncation mode.
	static void Truncate(BString* text, uint32 mode, BView* parent, BRect rect);
};
