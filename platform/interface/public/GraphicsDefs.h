// Colours, colour spaces, drawing modes and patterns shared by views and bitmaps.
#pragma once

#include <SupportDefs.h>

struct rgb_color {
	uint8 red;
	uint8 green;
	uint8 blue;
	uint8 alpha;

	rgb_color& set_to(uint8 r, uint8 g, uint8 b, uint8 a = 255)
	{
		red = r; green = g; blue = b; alpha = a;
		return *this;
	}
	constexpr bool operator==(const rgb_color& o) const
	{
		return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
	}
	constexpr bool operator!=(const rgb_color& o) const { return !(*this == o); }
};

constexpr rgb_color
make_color(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255)
{
	return rgb_color{red, green, blue, alpha};
}

// The view colour that means "do not erase before drawing", and the palette
// index that is transparent in B_CMAP8 bitmaps.
constexpr rgb_color B_TRANSPARENT_COLOR = {0x77, 0x74, 0x77, 0x00};
constexpr rgb_color B_TRANSPARENT_32_BIT = B_TRANSPARENT_COLOR;
constexpr uint8 B_TRANSPARENT_MAGIC_CMAP8 = 0xff;
constexpr uint8 B_TRANSPARENT_8_BIT = B_TRANSPARENT_MAGIC_CMAP8;

// Pixel layouts. Only B_RGBA32, B_RGB32 and B_CMAP8 are drawn and converted;
// the others are accepted names without pixels behind them.
enum color_space : uint32 {
	B_NO_COLOR_SPACE = 0x0000,
	B_RGB32 = 0x0008,		// B, G, R, unused in memory
	B_RGBA32 = 0x2008,		// B, G, R, A in memory
	B_RGB24 = 0x0003,
	B_RGB16 = 0x0005,
	B_RGB15 = 0x0010,
	B_RGBA15 = 0x2010,
	B_CMAP8 = 0x0004,		// an index into the system palette
	B_GRAY8 = 0x0002,
	B_GRAY1 = 0x0001,
	B_RGB32_BIG = 0x1008,
	B_RGBA32_BIG = 0x3008,
};

enum drawing_mode : uint32 {
	B_OP_COPY = 0,
	B_OP_OVER = 1,
	B_OP_ERASE = 2,
	B_OP_INVERT = 3,
	B_OP_ADD = 4,
	B_OP_SUBTRACT = 5,
	B_OP_BLEND = 6,
	B_OP_MIN = 7,
	B_OP_MAX = 8,
	B_OP_SELECT = 9,
	B_OP_ALPHA = 10,
};

enum source_alpha : uint32 {
	B_PIXEL_ALPHA = 0,
	B_CONSTANT_ALPHA = 1,
};

enum alpha_function : uint32 {
	B_ALPHA_OVERLAY = 0,
	B_ALPHA_COMPOSITE = 1,
};

// An 8 x 8 one-bit pattern: a set bit takes the high colour, a clear bit the low.
struct pattern {
	uint8 data[8];
	constexpr bool operator==(const pattern& o) const
	{
		for (int i = 0; i < 8; i++) {
			if (data[i] != o.data[i])
				return false;
		}
		return true;
	}
	constexpr bool operator!=(const pattern& o) const { return !(*this == o); }
};

constexpr pattern B_SOLID_HIGH = {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};
constexpr pattern B_SOLID_LOW = {{0, 0, 0, 0, 0, 0, 0, 0}};
constexpr pattern B_MIXED_COLORS = {{0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55}};

// The fixed 256-entry palette of B_CMAP8 (see Bitmap.h); entry 0xff is
// B_TRANSPARENT_COLOR.
const rgb_color* system_colors();
// Index of the palette entry nearest to colour (never the transparent one).
uint8 index_for_color(rgb_color color);

enum {
	B_CURRENT_WORKSPACE = 0,
	B_ALL_WORKSPACES = 0xffffffff,
};
