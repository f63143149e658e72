// A menu item that shows a small bitmap and its label after it: the items of
// a result row's action menu, each with the action's icon.
#pragma once

#include <Font.h>
#include <MenuItem.h>
#include <Rect.h>
#include <String.h>

class BBitmap;
class BMessage;

class IconMenuItem : public BMenuItem {
public:
	// Takes the message like any item. A null icon stands for a transparent
	// 16 x 16 square the item makes itself; a given icon is deleted with the
	// item only when ownsIcon.
	IconMenuItem(BBitmap* icon, const char* label, BMessage* message, bool ownsIcon);
	~IconMenuItem() override;

	IconMenuItem(const IconMenuItem&) = delete;
	IconMenuItem& operator=(const IconMenuItem&) = delete;

	void GetContentSize(float* width, float* height) override;
	void DrawContent() override;

	const BBitmap* Icon() const { return fIcon; }

private:
	void _CalculateOffsets();

	BBitmap* fIcon;
	BString fLabel;
	BRect fBounds;
	float fLineHeight = 0;
	font_height fFontHeight;
	// The icon goes with the item when the caller handed it over or when
	// the item made it for a missing one.
	bool fOwnsIcon;
	bool fMadeIcon = false;
};
