#include <GraphicsDefs.h>

#include <array>

namespace {

// 0-31: a grey ramp from black to white; 32-247: a 6 x 6 x 6 colour cube;
// 248-254: the kit's panel and list greys; 255: transparent.
std::array<rgb_color, 256>
MakePalette()
{
	std::array<rgb_color, 256> palette{};
	for (int i = 0; i < 32; i++) {
		uint8 level = uint8(i * 255 / 31);
		palette[i] = make_color(level, level, level);
	}
	int index = 32;
	for (int r = 0; r < 6; r++) {
		for (int g = 0; g < 6; g++) {
			for (int b = 0; b < 6; b++)
				palette[index++] = make_color(uint8(r * 51), uint8(g * 51), uint8(b * 51));
		}
	}
	const uint8 extra[] = {216, 190, 184, 152, 140, 96, 245};
	for (uint8 level : extra)
		palette[index++] = make_color(level, level, level);
	palette[B_TRANSPARENT_MAGIC_CMAP8] = B_TRANSPARENT_COLOR;
	return palette;
}

const std::array<rgb_color, 256> kPalette = MakePalette();

}	// namespace


const rgb_color*
system_colors()
{
	return kPalette.data();
}


uint8
index_for_color(rgb_color color)
{
	int best = 0;
	int bestDistance = 1 << 30;
	for (int i = 0; i < 255; i++) {
		int dr = int(kPalette[i].red) - color.red;
		int dg = int(kPalette[i].green) - color.green;
		int db = int(kPalette[i].blue) - color.blue;
		int distance = dr * dr + dg * dg + db * db;
		if (distance < bestDistance) {
			best = i;
			bestDistance = distance;
		}
	}
	return uint8(best);
}
