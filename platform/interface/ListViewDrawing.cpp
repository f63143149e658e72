/*
 * Turns item heights into positions and uses them to redraw, scroll and set up the scroll bar.
 * Positions come from a table of tops that is rebuilt on the first request after fTopsValid is
 * cleared, so code that changes the list or a height must clear that flag before it asks for a
 * frame. Drawing walks down from the first item in the update rectangle and stops at the first one
 * below it.
 */
#include <ListView.h>

#include <ListViewPrivate.h>
#include <ScrollBar.h>

#include <algorithm>

using platform::ItemRows;


// #pragma mark - Frames, redrawing and scrolling


BRect
BListView::ItemFrame(int32 index) const
{
	BRect bounds = Bounds();
	BListItem* item = ItemAt(index);
	if (item == nullptr)
		return BRect();
	float top = Top(index);
	// A rectangle includes its last row: a height of 14.2 takes 15 rows, so from top 20 the frame
	// ends at 34. A height of 0 gives an invalid frame, which Draw() skips.
	return BRect(bounds.left, top, bounds.right, top + ItemRows(item) - 1);
}


void
BListView::InvalidateItem(int32 index)
{
	if (ItemAt(index) == nullptr)
		return;
	// The item may have changed its height, moving everything below it.
	BRect before = ItemFrame(index);
	fTopsValid = false;
	BRect frame = ItemFrame(index);
	if (frame.Height() != before.Height()) {
		InvalidateFrom(index);
		UpdateScrollBars();
	} else if (frame.IsValid()) {
		Invalidate(frame);
	}
}


void
BListView::RedrawItem(int32 index)
{
	if (Window() == nullptr || ItemAt(index) == nullptr)
		return;
	BRect frame = ItemFrame(index);
	if (frame.IsValid())
		Invalidate(frame);
}


void
BListView::InvalidateFrom(int32 index)
{
	if (Window() == nullptr)
		return;
	BRect bounds = Bounds();
	// An index at or past the end stands for the empty area below the last item.
	float top = index < CountItems() ? Top(index) : TotalHeight();
	if (top > bounds.bottom)
		return;
	bounds.top = std::max(bounds.top, top);
	Invalidate(bounds);
}


void
BListView::ScrollToSelection()
{
	ScrollTo(CurrentSelection(0));
}


void
BListView::ScrollTo(int32 index)
{
	if (ItemAt(index) == nullptr)
		return;
	BRect frame = ItemFrame(index);
	BRect bounds = Bounds();
	if (frame.top < bounds.top)
		ScrollTo(BPoint(bounds.left, frame.top));
	else if (frame.bottom > bounds.bottom)
		ScrollTo(BPoint(bounds.left, std::max(0.0f, frame.bottom - bounds.Height())));
}


float
BListView::Top(int32 index) const
{
	if (!fTopsValid) {
		// One entry more than there are items: heights 15, 0 and 20 give 0, 15, 15 and 35, the
		// last being the total.
		fTops.resize(fList.size() + 1);
		float top = 0;
		for (size_t i = 0; i < fList.size(); i++) {
			fTops[i] = top;
			top += ItemRows(fList[i]);
		}
		fTops[fList.size()] = top;
		fTopsValid = true;
	}
	return fTops[std::clamp<size_t>(size_t(std::max<int32>(index, 0)), 0, fList.size())];
}


float
BListView::TotalHeight() const
{
	return Top(CountItems());
}


void
BListView::Draw(BRect updateRect)
{
	if (fList.empty())
		return;
	int32 first = IndexOf(BPoint(0, std::max(0.0f, updateRect.top)));
	if (first < 0)
		return;
	for (int32 i = first; i < CountItems(); i++) {
		BRect frame = ItemFrame(i);
		if (frame.top > updateRect.bottom)
			break;
		if (frame.IsValid())
			DrawListItem(i, fList[i], frame);
	}
}


void
BListView::DrawListItem(int32, BListItem* item, BRect frame)
{
	item->DrawItem(this, frame, false);
}


void
BListView::FrameResized(float width, float height)
{
	BView::FrameResized(width, height);
	UpdateScrollBars();
}


void
BListView::UpdateScrollBars()
{
	BScrollBar* bar = ScrollBar(B_VERTICAL);
	if (bar == nullptr)
		return;
	// Bounds().Height() is one less than the visible rows. With 500 rows in all and 200 visible,
	// the range is 300 and the proportion 0.4.
	float visible = Bounds().Height() + 1;
	float total = TotalHeight();
	float range = std::max(0.0f, total - visible);
	bar->SetRange(0, range);
	bar->SetProportion(total > 0 ? std::min(1.0f, visible / total) : 1.0f);
	float small = fList.empty() ? 20.0f : std::max(1.0f, ItemRows(fList.front()));
	bar->SetSteps(small, std::max(small, visible - small));
	// A list that shrank can leave the view scrolled past its new end.
	if (Bounds().top > range)
		ScrollTo(BPoint(Bounds().left, range));
}
