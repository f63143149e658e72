/*
 * Gives each item its frame, works out the menu's preferred size from them, and paints the menu.
 * The layout is computed on demand and kept until InvalidateLayout() marks it stale; hit testing
 * reads the same frames as drawing. Measuring covers all items before any is placed, because a
 * column needs the widest and a row the tallest.
 */
#include <Menu.h>

#include <MenuItem.h>
#include <MenuPrivate.h>

#include <algorithm>
#include <cmath>

using namespace platform;


// #pragma mark - Layout and drawing


void
BMenu::InvalidateLayout()
{
	fLayoutValid = false;
	// Without a window the work waits until the size is asked for or the menu is attached.
	if (Window() != nullptr) {
		LayOutIfNeeded();
		Invalidate();
	}
}


void
BMenu::LayOutIfNeeded()
{
	if (fLayoutValid)
		return;
	// Set before the items are measured, so that a nested call returns at once instead of starting
	// over.
	fLayoutValid = true;
	BFont font;
	GetFont(&font);
	font_height fh;
	font.GetHeight(&fh);
	float emptyHeight = std::ceil(fh.ascent + fh.descent + fh.leading) + 2;

	std::vector<float> widths(fItems.size());
	std::vector<float> heights(fItems.size());
	float widest = 0;
	float tallest = 0;
	for (size_t i = 0; i < fItems.size(); i++) {
		BMenuItem* item = fItems[i];
		float width = 0, height = 0;
		item->GetContentSize(&width, &height);
		width = std::ceil(std::max(0.0f, width));
		height = std::ceil(std::max(0.0f, height));
		// The room is that of "Alt+W" whatever the actual letter is.
		if (item->fShortcut != 0)
			width += kMenuShortcutGap + std::ceil(font.StringWidth("Alt+W"));
		else if (item->Submenu() != nullptr)
			width += kMenuShortcutGap + 8;
		widths[i] = width;
		heights[i] = height;
		widest = std::max(widest, width);
		tallest = std::max(tallest, height);
	}

	if (fLayout == B_ITEMS_IN_ROW) {
		float x = kMenuBorder;
		// Contents 30 and 40 wide get frames from 1 to 46 and 47 to 102. That makes fWidth 103,
		// leaving columns 0 and 103 to the border.
		float rowHeight = (fItems.empty() ? emptyHeight : tallest) + kMenuItemExtraRows;
		for (size_t i = 0; i < fItems.size(); i++) {
			float width = widths[i] + 2 * kMenuRowPadding;
			fItems[i]->fFrame = BRect(x, kMenuBorder, x + width - 1,
				kMenuBorder + rowHeight - 1);
			x += width;
		}
		fWidth = std::max(x, kMenuBorder + 20) + kMenuBorder - 1;
		fHeight = rowHeight + 2 * kMenuBorder - 1;
		return;
	}

	// Columns (a matrix is laid out as one column too).
	float y = kMenuBorder;
	fWidth = kMenuBorder + kMenuMarkSpace + std::max(widest, 20.0f) + kMenuRightMargin
		+ kMenuBorder - 1;
	for (size_t i = 0; i < fItems.size(); i++) {
		// Two items with a content height of 15 take 18 rows each, 1 to 18 and 19 to 36, and
		// fHeight becomes 37.
		float rows = heights[i] + kMenuItemExtraRows;
		fItems[i]->fFrame = BRect(kMenuBorder, y, fWidth - kMenuBorder, y + rows - 1);
		y += rows;
	}
	if (fItems.empty())
		y += emptyHeight + kMenuItemExtraRows;
	fHeight = y + kMenuBorder - 1;
}


void
BMenu::GetPreferredSize(float* width, float* height)
{
	LayOutIfNeeded();
	if (width != nullptr)
		*width = fWidth;
	if (height != nullptr)
		*height = fHeight;
}


void
BMenu::ResizeToPreferred()
{
	LayOutIfNeeded();
	ResizeTo(fWidth, fHeight);
}


BMenuItem*
BMenu::ItemAt(BPoint where) const
{
	for (BMenuItem* item : fItems) {
		if (item->fFrame.Contains(where))
			return item;
	}
	return nullptr;
}


void
BMenu::Draw(BRect updateRect)
{
	LayOutIfNeeded();
	BRect bounds = Bounds();
	SetDrawingMode(B_OP_COPY);
	SetHighColor(ViewColor());
	FillRect(updateRect & bounds);
	for (BMenuItem* item : fItems) {
		if (!item->fFrame.Intersects(updateRect))
			continue;
		// Keeps the colors, pen and font an item sets from reaching the next one.
		PushState();
		item->Draw();
		PopState();
	}
	// The frame line comes last, or the background fill would cover it.
	SetHighColor(tint_color(ViewColor(), B_DARKEN_3_TINT));
	StrokeRect(bounds);
}


void
BMenu::AttachedToWindow()
{
	BView::AttachedToWindow();
	// A menu can be shown again, so the tracking state of the last time must not carry over.
	fTracking = false;
	fSawMove = false;
	fLayoutValid = false;
	LayOutIfNeeded();
	if (Bounds().Width() != fWidth || Bounds().Height() != fHeight)
		ResizeTo(fWidth, fHeight);
}
