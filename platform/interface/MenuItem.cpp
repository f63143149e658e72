/*
 * Holds one entry of a menu: its label, shortcut, mark and optional submenu, how it is measured
 * and painted, and the message it sends. Setters that affect the size have the menu lay itself out
 * again, while those that change only the look redraw the item's frame. The menu measures the
 * content, assigns the frame and then has the item draw into it, so measuring and drawing must
 * agree on fonts and margins.
 */
#include <MenuItem.h>

#include <Font.h>
#include <InterfaceDefs.h>
#include <Menu.h>
#include <MenuPrivate.h>
#include <Message.h>
#include <OS.h>

#include <cmath>
#include <cstring>

using namespace platform;


// A shortcut implies the command key whatever modifiers were passed; without a shortcut the
// modifiers are dropped.
BMenuItem::BMenuItem(const char* label, BMessage* message, char shortcut, uint32 modifiers)
	:
	BInvoker(message, nullptr),
	fLabel(label),
	fShortcut(shortcut),
	fModifiers(shortcut != 0 ? modifiers | B_COMMAND_KEY : 0)
{
}


// Takes over the submenu and links it back to this item, which is how the submenu finds the menu
// above it. The label is the submenu's name.
BMenuItem::BMenuItem(BMenu* submenu, BMessage* message)
	:
	BInvoker(message, nullptr),
	fLabel(submenu != nullptr ? submenu->Name() : nullptr),
	fSubmenu(submenu),
	fShortcut(0),
	fModifiers(0)
{
	if (submenu != nullptr)
		submenu->fSuperitem = this;
}


BMenuItem::~BMenuItem()
{
}


void
BMenuItem::SetLabel(const char* label)
{
	fLabel.SetTo(label);
	if (fMenu != nullptr)
		fMenu->InvalidateLayout();
}


void
BMenuItem::SetEnabled(bool enabled)
{
	if (fEnabled == enabled)
		return;
	fEnabled = enabled;
	if (fMenu != nullptr && fMenu->Window() != nullptr)
		fMenu->Invalidate(fFrame);
}


bool
BMenuItem::IsEnabled() const
{
	// The item's own flag is kept apart from the menu's, so enabling the menu again brings back
	// each item's own state.
	return fEnabled && (fMenu == nullptr || fMenu->IsEnabled());
}


void
BMenuItem::SetMarked(bool marked)
{
	if (marked == fMarked)
		return;
	fMarked = marked;
	if (fMenu == nullptr)
		return;
	// The flag is set before the menu hears of it. Clearing a mark doesn't involve the others, so
	// a radio menu can end up with none marked.
	if (marked)
		fMenu->ItemMarked(this);
	if (fMenu->Window() != nullptr)
		fMenu->Invalidate(fFrame);
}


void
BMenuItem::SetTrigger(char trigger)
{
	fTrigger = trigger;
}


void
BMenuItem::SetShortcut(char shortcut, uint32 modifiers)
{
	fShortcut = shortcut;
	fModifiers = shortcut != 0 ? modifiers | B_COMMAND_KEY : 0;
	if (fMenu != nullptr)
		fMenu->InvalidateLayout();
}


char
BMenuItem::Shortcut(uint32* modifiers) const
{
	if (modifiers != nullptr)
		*modifiers = fModifiers;
	return fShortcut;
}


status_t
BMenuItem::Invoke(BMessage* message)
{
	if (message == nullptr)
		message = Message();
	if (message == nullptr)
		return B_BAD_VALUE;
	// The stored message stays as it is, or the added fields would pile up with each invocation.
	BMessage copy(*message);
	copy.AddInt64("when", system_time());
	copy.AddPointer("source", this);
	if (fMenu != nullptr)
		copy.AddInt32("index", fMenu->IndexOf(this));
	return BInvoker::Invoke(&copy);
}


void
BMenuItem::GetContentSize(float* width, float* height)
{
	const BFont* font = be_plain_font;
	BFont menuFont;
	if (fMenu != nullptr) {
		// The text must be measured in the font the menu draws with; an item outside a menu uses
		// the plain font.
		fMenu->GetFont(&menuFont);
		font = &menuFont;
	}
	font_height fh;
	font->GetHeight(&fh);
	if (width != nullptr)
		*width = std::ceil(font->StringWidth(fLabel.String()));
	// The 2 extra rows are the space DrawContent() leaves above the text. An ascent of 9.3,
	// descent of 2.4 and leading of 0.5 add up to 12.2, so the height is 13 + 2 = 15.
	if (height != nullptr)
		*height = std::ceil(fh.ascent + fh.descent + fh.leading) + 2;
}


void
BMenuItem::TruncateLabel(float maxWidth, char* newLabel)
{
	BString label(fLabel);
	BFont font;
	if (fMenu != nullptr)
		fMenu->GetFont(&font);
	font.TruncateString(&label, B_TRUNCATE_END, maxWidth);
	strcpy(newLabel, label.String());
}


void
BMenuItem::DrawContent()
{
	if (fMenu == nullptr)
		return;
	font_height fh;
	fMenu->GetFontHeight(&fh);
	// The content's left top is the pen; the label hangs below it.
	fMenu->MovePenBy(0, 2 + fh.ascent);
	fMenu->DrawString(fLabel.String());
}


BPoint
BMenuItem::ContentLocation() const
{
	if (fMenu != nullptr && fMenu->Layout() == B_ITEMS_IN_ROW)
		return BPoint(fFrame.left + kMenuRowPadding, fFrame.top);
	return BPoint(fFrame.left + kMenuMarkSpace, fFrame.top);
}


void
BMenuItem::Draw()
{
	BMenu* menu = fMenu;
	if (menu == nullptr)
		return;
	bool enabled = IsEnabled();
	// A disabled item is painted without the highlight even while it is flagged as selected.
	bool highlighted = fSelected && enabled;
	rgb_color background = highlighted ? ui_color(B_MENU_SELECTION_BACKGROUND_COLOR)
		: menu->ViewColor();
	rgb_color text = highlighted ? ui_color(B_MENU_SELECTED_ITEM_TEXT_COLOR)
		: ui_color(B_MENU_ITEM_TEXT_COLOR);
	if (!enabled)
		text = tint_color(background, B_DISABLED_LABEL_TINT * 3.0f);

	// The background goes first, as all that follows is painted over it. The low color is set to
	// match it for the text.
	menu->SetDrawingMode(B_OP_COPY);
	menu->SetHighColor(background);
	menu->FillRect(fFrame);
	menu->SetLowColor(background);
	menu->SetHighColor(text);

	if (fMarked) {
		// A tick in the mark space.
		float x = fFrame.left + 4;
		// In a frame from 10 to 27 the middle is 18.5, so y is 18; the tick goes down to 21 and up
		// to 15.
		float y = std::floor((fFrame.top + fFrame.bottom) / 2);
		menu->SetPenSize(2);
		menu->StrokeLine(BPoint(x, y), BPoint(x + 2, y + 3));
		menu->StrokeLine(BPoint(x + 2, y + 3), BPoint(x + 7, y - 3));
		menu->SetPenSize(1);
	}

	BFont font;
	menu->GetFont(&font);
	font_height fh;
	font.GetHeight(&fh);
	float baseline = fFrame.top + 2 + fh.ascent;
	// With both a shortcut and a submenu, only the shortcut is shown. The layout reserves room in
	// the same order.
	if (fShortcut != 0) {
		char shortcut[8] = "Alt+";
		// Shown as a capital: 'q' is 113, and 113 - 32 is 81, 'Q'. Other characters stay as they
		// are.
		shortcut[4] = char(fShortcut >= 'a' && fShortcut <= 'z' ? fShortcut - 32 : fShortcut);
		shortcut[5] = '\0';
		float width = font.StringWidth(shortcut);
		menu->DrawString(shortcut, BPoint(fFrame.right - kMenuRightMargin - width, baseline));
	} else if (fSubmenu != nullptr) {
		float cx = fFrame.right - kMenuRightMargin - 3;
		float cy = std::floor((fFrame.top + fFrame.bottom) / 2);
		menu->FillTriangle(BPoint(cx - 3, cy - 4), BPoint(cx - 3, cy + 4), BPoint(cx + 1, cy));
	}

	// DrawContent() moves the pen relative to where it stands, so it has to be placed here first.
	menu->MovePenTo(ContentLocation());
	DrawContent();
}


void
BMenuItem::Highlight(bool highlight)
{
	if (fSelected == highlight)
		return;
	fSelected = highlight;
	if (fMenu != nullptr && fMenu->Window() != nullptr)
		fMenu->Invalidate(fFrame);
}
