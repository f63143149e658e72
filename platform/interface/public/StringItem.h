// BStringItem: a list item that shows one line of text.
#pragma once

#include <ListItem.h>
#include <String.h>

class BStringItem : public BListItem {
public:
	BStringItem(const char* text, uint32 outlineLevel = 0, bool expanded = true);
	~BStringItem() override;

	void SetText(const char* text);
	const char* Text() const { return fText.String(); }

	void DrawItem(BView* owner, BRect frame, bool complete = false) override;
	void Update(BView* owner, const BFont* font) override;

	// Distance from the item's bottom edge up to the baseline.
	float BaselineOffset() const { return fBaselineOffset; }

private:
	BString fText;
	float fBaselineOffset = 0;
};
