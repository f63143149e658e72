/*
 * Answers questions about the screen and its colors; the constructors ignore their argument, so
 * every BScreen describes the same screen.
 */
#include <Screen.h>

#include <DisplayConnectionPrivate.h>
#include <InterfaceDefs.h>

const screen_id B_MAIN_SCREEN_ID = {0};


BScreen::BScreen(screen_id)
{
}


BScreen::BScreen(BWindow*)
{
}


BRect
BScreen::Frame() const
{
	platform::DisplayConnection* display = platform::GetDisplayConnection();
	// Edges are inclusive, so the fallback without a display is 1024 by 768 pixels.
	return display != nullptr ? display->ScreenFrame() : BRect(0, 0, 1023, 767);
}


rgb_color
BScreen::ColorForIndex(uint8 index) const
{
	return system_colors()[index];
}


uint8
BScreen::IndexForColor(rgb_color color) const
{
	if (color.alpha == 0)
		return B_TRANSPARENT_MAGIC_CMAP8;
	return index_for_color(color);
}


uint8
BScreen::IndexForColor(uint8 r, uint8 g, uint8 b, uint8 a) const
{
	return IndexForColor(make_color(r, g, b, a));
}


rgb_color
BScreen::DesktopColor() const
{
	return ui_color(B_DESKTOP_COLOR);
}
