// IconCountItem: an item of the query tree (the root, a group folder or a
// saved query): a small icon, the label and, when positive, the match count
// in parentheses; a red label marks a count reported since the user last
// selected the item. It keeps the full path of its folder or query file.
#pragma once

#include <GraphicsDefs.h>
#include <ListItem.h>
#include <String.h>

#include <memory>

class BBitmap;

class IconCountItem : public BListItem {
public:
	// Takes icon (which may be null).
	IconCountItem(const char* text, const char* path, BBitmap* icon, bool isNew);
	~IconCountItem() override;

	void DrawItem(BView* owner, BRect frame, bool complete = false) override;
	void Update(BView* owner, const BFont* font) override;

	const char* Text() const { return fText.String(); }
	BBitmap* Icon() const { return fIcon.get(); }
	const char* Path() const { return fPath.String(); }

	// Neither setter redraws: whoever changes them invalidates the tree.
	void Count(int32 count) { fCount = count; }
	int32 Count() const { return fCount; }
	void IsNew(bool isNew) { fIsNew = isNew; }
	bool IsNew() const { return fIsNew; }

	// Distance from the item's bottom edge up to the text baseline.
	float TextOffset() const { return fTextOffset; }

	static constexpr float kEdgeOffset = 2;
	static constexpr rgb_color kHighlight = {140, 140, 140, 255};
	static constexpr rgb_color kNewColor = {255, 0, 0, 255};

private:
	std::unique_ptr<BBitmap> fIcon;
	BString fText;
	float fFontHeight = 0;
	float fIconHeight = 0;
	float fIconWidth = 0;
	float fTextOffset = 0;
	int32 fCount = 0;
	bool fIsNew;
	BString fPath;
};
