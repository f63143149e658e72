// BFont: a typeface at a size, and the measures views lay text out with.
//
// Three families are built in, loaded from their files so that every machine
// and every thread measures alike: "DejaVu Sans" (styles "Book" and "Bold")
// and "DejaVu Sans Mono" ("Book"). be_plain_font is DejaVu Sans Book 12,
// be_bold_font DejaVu Sans Bold 12, be_fixed_font DejaVu Sans Mono Book 12.
// Sizes are in the kit's units (one unit is one logical pixel).
//
// Measuring needs the GUI application: platform::EnsureGuiApplication() on
// the main thread first (see GuiApplication.h).
#pragma once

#include <InterfaceDefs.h>
#include <SupportDefs.h>

class BString;

struct font_height {
	float ascent;
	float descent;
	float leading;
};

// Extra space DrawString adds after each character (nonspace) and each
// blank (space).
struct escapement_delta {
	float nonspace;
	float space;
};

typedef char font_family[64];
typedef char font_style[64];

enum {
	B_FONT_FAMILY_AND_STYLE = 0x00000001,
	B_FONT_SIZE = 0x00000002,
	B_FONT_SHEAR = 0x00000004,
	B_FONT_ROTATION = 0x00000008,
	B_FONT_SPACING = 0x00000010,
	B_FONT_ENCODING = 0x00000020,
	B_FONT_FACE = 0x00000040,
	B_FONT_FLAGS = 0x00000080,
	B_FONT_FALSE_BOLD_WIDTH = 0x00000100,
	B_FONT_ALL = 0x000001ff,
};

// Faces.
enum {
	B_ITALIC_FACE = 0x0001,
	B_UNDERSCORE_FACE = 0x0002,
	B_NEGATIVE_FACE = 0x0004,
	B_OUTLINED_FACE = 0x0008,
	B_STRIKEOUT_FACE = 0x0010,
	B_BOLD_FACE = 0x0020,
	B_REGULAR_FACE = 0x0040,
};

enum {
	B_CHAR_SPACING = 0,
	B_STRING_SPACING = 1,
	B_BITMAP_SPACING = 2,
	B_FIXED_SPACING = 3,
};

class BFont {
public:
	BFont();
	BFont(const BFont& font);
	BFont(const BFont* font);
	BFont& operator=(const BFont& font);
	bool operator==(const BFont& font) const;
	bool operator!=(const BFont& font) const { return !(*this == font); }

	// B_NAME_NOT_FOUND for a family or style that is not built in.
	status_t SetFamilyAndStyle(const font_family family, const font_style style);
	void SetFamilyAndStyle(uint32 code);
	status_t SetFamilyAndFace(const font_family family, uint16 face);
	void GetFamilyAndStyle(font_family* family, font_style* style) const;
	uint32 FamilyAndStyle() const;

	void SetSize(float size);
	float Size() const { return fSize; }
	void SetShear(float shear) { fShear = shear; }
	float Shear() const { return fShear; }
	void SetRotation(float rotation) { fRotation = rotation; }
	float Rotation() const { return fRotation; }
	void SetSpacing(uint8 spacing) { fSpacing = spacing; }
	uint8 Spacing() const { return fSpacing; }
	void SetFace(uint16 face);
	uint16 Face() const;
	void SetFlags(uint32 flags) { fFlags = flags; }
	uint32 Flags() const { return fFlags; }
	bool IsFixed() const;

	void GetHeight(font_height* height) const;
	// Width of the first length bytes of string (the whole of it by default).
	float StringWidth(const char* string) const;
	float StringWidth(const char* string, int32 length) const;
	void GetStringWidths(const char* strings[], const int32 lengths[], int32 count,
		float widths[]) const;
	// Shortens *string with an ellipsis ("…") until it fits width.
	void TruncateString(BString* string, uint32 mode, float width) const;

	void PrintToStream() const;

private:
	friend struct BFontAccess;

	uint32 fFamilyStyle;	// index into the built-in faces
	float fSize;
	float fShear = 90.0f;
	float fRotation = 0.0f;
	uint8 fSpacing = B_BITMAP_SPACING;
	uint32 fFlags = 0;
};

extern const BFont* be_plain_font;
extern const BFont* be_bold_font;
extern const BFont* be_fixed_font;
