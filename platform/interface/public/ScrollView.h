// BScrollView: a frame around a target view with optional scroll bars that
// scroll it. The scroll view takes the target's place: its frame is the
// target's frame grown by the border and the bars, and the target becomes
// its child inside the border, the bars beside and below it.
#pragma once

#include <InterfaceDefs.h>
#include <View.h>

class BScrollBar;

class BScrollView : public BView {
public:
	BScrollView(const char* name, BView* target,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = 0,
		bool horizontal = false, bool vertical = false,
		border_style border = B_FANCY_BORDER);
	~BScrollView() override;

	BScrollBar* ScrollBar(orientation direction) const;
	BView* Target() const { return fTarget; }
	// Moves the target to another view; null leaves the bars without one.
	void SetTarget(BView* target);

	void SetBorder(border_style border);
	border_style Border() const { return fBorder; }
	// Whether the border shows the focus of the target (kept, not drawn).
	void SetBorderHighlighted(bool highlighted);
	bool IsBorderHighlighted() const { return fHighlighted; }

	void Draw(BRect updateRect) override;
	void MessageReceived(BMessage* message) override;
	void AttachedToWindow() override;
	void FrameResized(float width, float height) override;

	// Width of the frame a border style draws.
	static float BorderSize(border_style border);

private:
	void LayOut();

	BView* fTarget;
	BScrollBar* fHorizontal = nullptr;
	BScrollBar* fVertical = nullptr;
	border_style fBorder;
	bool fHighlighted = false;
};
