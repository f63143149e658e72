// BListItem: one entry of a list view. It knows its size, its selection and
// enabled state and, in an outline list, its level and whether its subitems
// show; subclasses measure themselves in Update and draw in DrawItem.
#pragma once

#include <Rect.h>
#include <SupportDefs.h>

class BFont;
class BList;
class BListView;
class BOutlineListView;
class BView;

class BListItem {
public:
	BListItem(uint32 outlineLevel = 0, bool expanded = true);
	virtual ~BListItem();

	BListItem(const BListItem&) = delete;
	BListItem& operator=(const BListItem&) = delete;

	float Height() const { return fHeight; }
	float Width() const { return fWidth; }
	void SetHeight(float height) { fHeight = height; }
	void SetWidth(float width) { fWidth = width; }

	bool IsSelected() const { return fSelected; }
	// Only the item's flag; a list changes selections through its own Select.
	void Select() { fSelected = true; }
	void Deselect() { fSelected = false; }

	virtual void SetEnabled(bool enabled) { fEnabled = enabled; }
	bool IsEnabled() const { return fEnabled; }

	bool IsExpanded() const { return fExpanded; }
	void SetExpanded(bool expanded) { fExpanded = expanded; }
	uint32 OutlineLevel() const { return fLevel; }
	void SetOutlineLevel(uint32 level) { fLevel = level; }

	// frame is the item's rectangle in the owner's coordinates; complete asks
	// the item to paint its background too (the list has erased it otherwise).
	virtual void DrawItem(BView* owner, BRect frame, bool complete = false) = 0;
	// Called by the list when the item is added and when the font changes.
	// The default makes the item as high as the font and as wide as the owner.
	virtual void Update(BView* owner, const BFont* font);

	// Whether an outline list holds items under this one (kept by the list).
	bool HasSubitems() const { return fHasSubitems; }

private:
	friend class BOutlineListView;

	// Whether the item is in its outline list's shown list.
	bool fShown = false;

	float fHeight = 0;
	float fWidth = 0;
	uint32 fLevel;
	bool fExpanded;
	bool fSelected = false;
	bool fEnabled = true;
	bool fHasSubitems = false;
};
