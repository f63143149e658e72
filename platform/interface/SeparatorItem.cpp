/*
 * Draws a menu item as an etched horizontal line that cannot be enabled.
 */
#include <SeparatorItem.h>

#include <InterfaceDefs.h>
#include <Menu.h>

#include <cmath>


BSeparatorItem::BSeparatorItem()
	:
	BMenuItem("", nullptr)
{
	// Calls the base version by name, because the override below ignores its argument and would
	// leave the item enabled.
	BMenuItem::SetEnabled(false);
}


BSeparatorItem::~BSeparatorItem()
{
}


void
BSeparatorItem::SetEnabled(bool)
{
	// A separator is never chosen.
}


// A width of 0 asks for no room of its own; either pointer may be null.
void
BSeparatorItem::GetContentSize(float* width, float* height)
{
	if (width != nullptr)
		*width = 0;
	if (height != nullptr)
		*height = 5;
}


void
BSeparatorItem::Draw()
{
	BMenu* menu = Menu();
	if (menu == nullptr)
		return;
	BRect frame = Frame();
	menu->SetDrawingMode(B_OP_COPY);
	menu->SetHighColor(menu->ViewColor());
	menu->FillRect(frame);
	// For a frame from 10 to 14 the dark line falls on 12 and the light one on 13.
	float y = std::floor((frame.top + frame.bottom) / 2);
	rgb_color background = menu->ViewColor();
	menu->SetHighColor(tint_color(background, B_DARKEN_2_TINT));
	menu->StrokeLine(BPoint(frame.left + 2, y), BPoint(frame.right - 2, y));
	menu->SetHighColor(tint_color(background, B_LIGHTEN_2_TINT));
	menu->StrokeLine(BPoint(frame.left + 2, y + 1), BPoint(frame.right - 2, y + 1));
}
