/*
 * Draws the triangle before an item that has subitems, and turns clicks on it and the horizontal
 * keys into Expand and Collapse. Drawing and clicking both take its place from LatchRect, so a
 * change there moves both together.
 */
#include <OutlineListView.h>

#include <InterfaceDefs.h>

#include <cmath>

namespace {

constexpr rgb_color kLatchColor = {80, 80, 80, 255};

}	// namespace


// #pragma mark - Latches


BRect
BOutlineListView::LatchRect(int32 index) const
{
	BListItem* item = ItemAt(index);
	if (item == nullptr || !item->HasSubitems())
		return BRect();
	BRect frame = ItemFrame(index);
	// An item at level 2 has its latch two latch widths in, and its content starts at three.
	frame.left += item->OutlineLevel() * kLatchWidth;
	frame.right = frame.left + kLatchWidth - 1;
	return frame;
}


void
BOutlineListView::DrawListItem(int32 index, BListItem* item, BRect frame)
{
	BRect latch = LatchRect(index);
	if (latch.IsValid()) {
		PushState();
		SetHighColor(kLatchColor);
		SetDrawingMode(B_OP_COPY);
		float cx = std::floor((latch.left + latch.right) / 2);
		float cy = std::floor((latch.top + latch.bottom) / 2);
		if (item->IsExpanded())
			FillTriangle(BPoint(cx - 4, cy - 2), BPoint(cx + 4, cy - 2), BPoint(cx, cy + 2));
		else
			FillTriangle(BPoint(cx - 2, cy - 4), BPoint(cx - 2, cy + 4), BPoint(cx + 2, cy));
		PopState();
	}
	// Items without a latch are indented as well, so content at one level lines up.
	frame.left += (item->OutlineLevel() + 1) * kLatchWidth;
	if (frame.IsValid())
		item->DrawItem(this, frame, false);
}


bool
BOutlineListView::ItemClicked(int32 index, BPoint where)
{
	BRect latch = LatchRect(index);
	if (!latch.IsValid() || !latch.Contains(where))
		return false;
	BListItem* item = ItemAt(index);
	if (item->IsExpanded())
		Collapse(item);
	else
		Expand(item);
	return true;
}


bool
BOutlineListView::HorizontalKey(int32 index, bool right)
{
	BListItem* item = ItemAt(index);
	if (item == nullptr)
		return false;
	if (right) {
		if (item->HasSubitems() && !item->IsExpanded())
			Expand(item);
		return true;
	}
	if (item->HasSubitems() && item->IsExpanded()) {
		Collapse(item);
		return true;
	}
	// With nothing to collapse, the left key selects the superitem, which is in the shown list
	// because its subitem is.
	BListItem* super = Superitem(item);
	if (super != nullptr) {
		int32 superIndex = IndexOf(super);
		Select(superIndex, false);
		ScrollTo(superIndex);
	}
	return true;
}
