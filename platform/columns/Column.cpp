#include <Column.h>

#include <ColumnListView.h>


BColumn::BColumn(const char* title, float width, float minWidth, float maxWidth,
	alignment align)
	:
	fTitle(title),
	fWidth(width),
	fMinWidth(minWidth),
	fMaxWidth(maxWidth),
	fAlignment(align),
	fVisible(true),
	fShowHeading(true),
	fWantsEvents(false),
	fSortAscending(true),
	fFieldIndex(-1),
	fList(nullptr)
{
}


BColumn::~BColumn() = default;


void
BColumn::DrawTitle(BRect, BView*)
{
}


void
BColumn::DrawField(BField*, BRect, BView*)
{
}


int
BColumn::CompareFields(BField*, BField*)
{
	return 0;
}


bool
BColumn::AcceptsField(const BField*) const
{
	return true;
}


bool
BColumn::GetSortKey(const BField*, BSortKey*) const
{
	return false;
}


void
BColumn::GetColumnName(BString* into) const
{
	if (into != nullptr)
		*into = fTitle;
}


float
BColumn::GetPreferredWidth(BField*, BView*) const
{
	return fWidth;
}


void
BColumn::MouseDown(BColumnListView*, BRow*, BField*, BRect, BPoint, uint32)
{
}


void
BColumn::MouseMoved(BColumnListView*, BRow*, BField*, BRect, BPoint, uint32, int32)
{
}


void
BColumn::MouseUp(BColumnListView*, BRow*, BField*)
{
}


float
BColumn::Width() const
{
	return fWidth;
}


void
BColumn::SetWidth(float width)
{
	if (width == fWidth)
		return;
	fWidth = width;
	if (fList != nullptr)
		fList->ColumnChanged(this);
}


float
BColumn::MinWidth() const
{
	return fMinWidth;
}


float
BColumn::MaxWidth() const
{
	return fMaxWidth;
}


bool
BColumn::IsVisible() const
{
	return fVisible;
}


void
BColumn::SetVisible(bool visible)
{
	if (visible == fVisible)
		return;
	fVisible = visible;
	if (fList != nullptr)
		fList->ColumnVisibilityChanged(this);
}


bool
BColumn::ShowHeading() const
{
	return fShowHeading;
}


void
BColumn::SetShowHeading(bool show)
{
	if (show == fShowHeading)
		return;
	fShowHeading = show;
	if (fList != nullptr)
		fList->ColumnChanged(this);
}


alignment
BColumn::Alignment() const
{
	return fAlignment;
}


void
BColumn::SetAlignment(alignment align)
{
	fAlignment = align;
	if (fList != nullptr)
		fList->ColumnChanged(this);
}


bool
BColumn::WantsEvents() const
{
	return fWantsEvents;
}


void
BColumn::SetWantsEvents(bool wants)
{
	fWantsEvents = wants;
}


int32
BColumn::LogicalFieldNum() const
{
	return fFieldIndex;
}


bool
BColumn::SortAscending() const
{
	return fSortAscending;
}


BColumnListView*
BColumn::ListView() const
{
	return fList;
}


const char*
BColumn::Title() const
{
	return fTitle.String();
}


void
BColumn::SetTitle(const char* title)
{
	fTitle.SetTo(title);
	if (fList != nullptr)
		fList->ColumnChanged(this);
}
