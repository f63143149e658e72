#include <IconMenuItem.h>

#include <Bitmap.h>
#include <GraphicsDefs.h>
#include <Menu.h>

#include <cstring>


namespace {

constexpr float kIconTextPadding = 5.0f;
// Room for the mark the menu draws before the content.
constexpr float kTickSpacing = 16.0f;
constexpr float kEdgePadding = 2.0f;
// The icon sits this far below the frame's top, the label this far right of
// the icon and this far below the pen.
constexpr float kIconTopOffset = 2.0f;
constexpr float kLabelGap = 2.0f;
constexpr float kBaselineOffset = 2.0f;

const BRect kMissingIconBounds(0, 0, 15, 15);

}	// namespace


IconMenuItem::IconMenuItem(BBitmap* icon, const char* label, BMessage* message,
	bool ownsIcon)
	:
	BMenuItem(label, message),
	fIcon(icon),
	fLabel(label),
	fOwnsIcon(ownsIcon)
{
	if (fIcon == nullptr) {
		// Drawn like any icon, so every item of a menu lines up its label.
		fIcon = new BBitmap(kMissingIconBounds, B_CMAP8, true, false);
		if (fIcon->Bits() != nullptr)
			memset(fIcon->Bits(), B_TRANSPARENT_MAGIC_CMAP8, size_t(fIcon->BitsLength()));
		fMadeIcon = true;
	}
	be_plain_font->GetHeight(&fFontHeight);
	fLineHeight = fFontHeight.ascent + fFontHeight.descent + fFontHeight.leading;
	_CalculateOffsets();
}


IconMenuItem::~IconMenuItem()
{
	if (fOwnsIcon || fMadeIcon)
		delete fIcon;
}


void
IconMenuItem::GetContentSize(float* width, float* height)
{
	if (width != nullptr)
		*width = fBounds.Width();
	if (height != nullptr)
		*height = fBounds.Height();
}


void
IconMenuItem::DrawContent()
{
	BMenu* menu = Menu();
	if (menu == nullptr)
		return;
	BRect frame = Frame();
	const BPoint pen = menu->PenLocation();
	const BRect iconBounds = fIcon->Bounds();

	// Alpha blending lets the icon's transparent pixels show the highlight.
	menu->SetDrawingMode(B_OP_ALPHA);
	frame.OffsetBy(0, kIconTopOffset);
	frame.left = pen.x;
	menu->DrawBitmap(fIcon, BRect(frame.left, frame.top, frame.left + iconBounds.Width(),
		frame.top + iconBounds.Height()));

	menu->MovePenTo(pen.x + iconBounds.Width() + kLabelGap,
		pen.y + fFontHeight.ascent + kBaselineOffset);
	menu->SetDrawingMode(B_OP_OVER);
	menu->DrawString(fLabel.String(), nullptr);
}


void
IconMenuItem::_CalculateOffsets()
{
	fBounds = fIcon->Bounds();
	if (fLineHeight > fBounds.Height())
		fBounds.bottom = fLineHeight;
	fBounds.bottom += kEdgePadding;
	fBounds.right += be_plain_font->StringWidth(fLabel.String()) + kIconTextPadding
		+ kTickSpacing + kEdgePadding;
}
