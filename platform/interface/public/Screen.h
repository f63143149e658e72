// BScreen: the screen a window shows on: its frame and the B_CMAP8 palette.
#pragma once

#include <GraphicsDefs.h>
#include <Rect.h>

class BWindow;

struct screen_id {
	int32 id;
};

extern const screen_id B_MAIN_SCREEN_ID;

class BScreen {
public:
	explicit BScreen(screen_id id = B_MAIN_SCREEN_ID);
	explicit BScreen(BWindow* window);

	bool IsValid() const { return true; }
	status_t SetToNext() { return B_ERROR; }

	// Without a display server, a 1024 x 768 screen.
	BRect Frame() const;
	color_space ColorSpace() const { return B_RGB32; }
	screen_id ID() const { return B_MAIN_SCREEN_ID; }

	rgb_color ColorForIndex(uint8 index) const;
	uint8 IndexForColor(rgb_color color) const;
	uint8 IndexForColor(uint8 r, uint8 g, uint8 b, uint8 a = 255) const;
	const rgb_color* ColorMap() const { return system_colors(); }
	rgb_color DesktopColor() const;
};
