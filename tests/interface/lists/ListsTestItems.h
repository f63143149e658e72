// List items for the tests: one that paints its frame in a colour of its
// own (another when selected) and records how the list treated it.
#pragma once

#include <Font.h>
#include <ListItem.h>
#include <View.h>

#include <vector>

namespace liststest {

class ColorItem : public BListItem {
public:
	explicit ColorItem(rgb_color color, float height = 20, uint32 level = 0,
		bool expanded = true)
		:
		BListItem(level, expanded),
		color(color),
		fixedHeight(height)
	{
		SetHeight(height);
	}

	void Update(BView* owner, const BFont* font) override
	{
		updates++;
		lastOwner = owner;
		lastFontSize = font->Size();
		SetHeight(fixedHeight);
	}

	void DrawItem(BView* owner, BRect frame, bool complete) override
	{
		drawnFrames.push_back(frame);
		lastComplete = complete;
		owner->SetHighColor(IsSelected() ? selectedColor : color);
		owner->FillRect(frame);
	}

	rgb_color color;
	rgb_color selectedColor = {0, 0, 0, 255};
	float fixedHeight;
	int updates = 0;
	BView* lastOwner = nullptr;
	float lastFontSize = 0;
	bool lastComplete = true;
	std::vector<BRect> drawnFrames;
};

}	// namespace liststest
