#include "ColumnHeaderViewPrivate.h"

#include <Column.h>
#include <ColumnListView.h>
#include <Message.h>
#include <MenuItem.h>
#include <PopUpMenu.h>
#include <Window.h>

#include "ColumnsPrivate.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// How near an edge the pointer must be to resize, and how far a pressed
// title must travel before it moves.
const float kEdgeReach = 3;
const float kDragThreshold = 4;
const uint32 kMsgToggleColumn = FourCC("clTg");

}	// namespace


ColumnHeaderView::ColumnHeaderView(BRect frame, BColumnListView* list)
	:
	BView(frame, "header", B_FOLLOW_NONE, B_WILL_DRAW),
	fList(list),
	fTracking(Tracking::kNone),
	fColumn(nullptr),
	fStartX(0),
	fStartWidth(0),
	fModifiers(0)
{
	SetViewColor(B_TRANSPARENT_COLOR);
	BFont font;
	list->GetFont(B_FONT_HEADER, &font);
	SetFont(&font);
}


ColumnHeaderView::~ColumnHeaderView() = default;


BColumn*
ColumnHeaderView::ColumnAtX(float x) const
{
	return fList->ColumnAt(BPoint(x, 0));
}


BColumn*
ColumnHeaderView::EdgeAt(float x) const
{
	float right = 0;
	BColumn* found = nullptr;
	for (const auto& column : fList->fColumns) {
		if (!column->IsVisible())
			continue;
		right += column->Width();
		if (std::fabs(x - right) <= kEdgeReach)
			found = column.get();
	}
	return found;
}


void
ColumnHeaderView::Draw(BRect updateRect)
{
	BRect bounds = Bounds();
	SetHighColor(fList->Color(B_COLOR_HEADER_BACKGROUND));
	FillRect(updateRect);
	float left = 0;
	for (const auto& owned : fList->fColumns) {
		BColumn* column = owned.get();
		if (!column->IsVisible())
			continue;
		BRect rect(left, bounds.top, left + column->Width() - 1, bounds.bottom);
		left += column->Width();
		if (!rect.Intersects(updateRect))
			continue;
		SetHighColor(fList->Color(B_COLOR_SEPARATOR_BORDER));
		StrokeLine(rect.LeftTop(), BPoint(rect.left, rect.bottom - 1));
		SetHighColor(fList->Color(B_COLOR_SEPARATOR_LINE));
		StrokeLine(BPoint(rect.right, rect.top), rect.RightBottom());
		if (column->ShowHeading()) {
			PushState();
			BRect titleRect = rect;
			bool sorting = fList->SortingEnabled()
				&& std::find(fList->fSortColumns.begin(), fList->fSortColumns.end(),
					column) != fList->fSortColumns.end();
			if (sorting)
				titleRect.right -= 10;
			ClipToRect(rect & updateRect);
			SetHighColor(fList->Color(B_COLOR_HEADER_TEXT));
			SetLowColor(fList->Color(B_COLOR_HEADER_BACKGROUND));
			column->DrawTitle(titleRect, this);
			if (sorting)
				DrawSortMark(column, rect);
			PopState();
		}
	}
	SetHighColor(fList->Color(B_COLOR_SEPARATOR_LINE));
	StrokeLine(BPoint(updateRect.left, bounds.bottom), BPoint(updateRect.right, bounds.bottom));
}


// A small triangle at the right of the title: pointing up for ascending;
// the primary sort column's is solid, the further ones' are outlined.
void
ColumnHeaderView::DrawSortMark(BColumn* column, BRect rect)
{
	float cx = rect.right - 7;
	float cy = (rect.top + rect.bottom) / 2;
	BPoint a, b, c;
	if (column->SortAscending()) {
		a = BPoint(cx - 3, cy + 2);
		b = BPoint(cx + 3, cy + 2);
		c = BPoint(cx, cy - 2);
	} else {
		a = BPoint(cx - 3, cy - 2);
		b = BPoint(cx + 3, cy - 2);
		c = BPoint(cx, cy + 2);
	}
	SetHighColor(fList->Color(B_COLOR_HEADER_TEXT));
	if (fList->fSortColumns.front() == column)
		FillTriangle(a, b, c);
	else
		StrokeTriangle(a, b, c);
}


void
ColumnHeaderView::MouseDown(BPoint where)
{
	uint32 buttons = uint32(CurrentMessageInt32(this, "buttons", B_PRIMARY_MOUSE_BUTTON));
	fModifiers = uint32(CurrentMessageInt32(this, "modifiers", 0));
	fTracking = Tracking::kNone;
	fColumn = nullptr;
	if ((buttons & B_SECONDARY_MOUSE_BUTTON) != 0) {
		ShowColumnMenu(where);
		return;
	}
	if (BColumn* edge = EdgeAt(where.x)) {
		fTracking = Tracking::kResizing;
		fColumn = edge;
		fStartX = where.x;
		fStartWidth = edge->Width();
		return;
	}
	if (BColumn* column = ColumnAtX(where.x)) {
		fTracking = Tracking::kPressed;
		fColumn = column;
		fStartX = where.x;
	}
}


void
ColumnHeaderView::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	switch (fTracking) {
		case Tracking::kResizing: {
			float width = fStartWidth + (where.x - fStartX);
			// The user's resizing keeps to the column's limits.
			fColumn->SetWidth(ClampColumnWidth(fColumn, width));
			break;
		}
		case Tracking::kPressed:
			if (std::fabs(where.x - fStartX) < kDragThreshold)
				break;
			fTracking = Tracking::kMoving;
			[[fallthrough]];
		case Tracking::kMoving: {
			// Swap only past the middle of the neighbour, so that a narrow
			// column dragged over a wide one does not jump back and forth.
			BColumn* over = ColumnAtX(where.x);
			if (over == nullptr || over == fColumn)
				break;
			int32 from = fList->IndexOfColumn(fColumn);
			int32 to = fList->IndexOfColumn(over);
			float middle = fList->ColumnLeft(over) + over->Width() / 2;
			if ((to > from && where.x > middle) || (to < from && where.x < middle))
				fList->MoveColumn(fColumn, to);
			break;
		}
		case Tracking::kNone:
			break;
	}
	BView::MouseMoved(where, transit, dragMessage);
}


void
ColumnHeaderView::MouseUp(BPoint where)
{
	if (fTracking == Tracking::kPressed && fColumn != nullptr)
		ClickTitle(fColumn, fModifiers);
	fTracking = Tracking::kNone;
	fColumn = nullptr;
	BView::MouseUp(where);
}


void
ColumnHeaderView::ClickTitle(BColumn* column, uint32 modifiers)
{
	if (!fList->SortingEnabled())
		return;
	auto& sorts = fList->fSortColumns;
	bool listed = std::find(sorts.begin(), sorts.end(), column) != sorts.end();
	if ((modifiers & B_SHIFT_KEY) != 0) {
		// A further sort column; one already listed turns round.
		fList->SetSortColumn(column, true, listed ? !column->SortAscending() : true);
	} else if (!sorts.empty() && sorts.front() == column) {
		fList->SetSortColumn(column, false, !column->SortAscending());
	} else
		fList->SetSortColumn(column, false, true);
}


void
ColumnHeaderView::ShowColumnMenu(BPoint where)
{
	fMenu = std::make_unique<BPopUpMenu>("columns", false, false);
	for (int32 i = 0; i < fList->CountColumns(); i++) {
		BColumn* column = fList->ColumnAt(i);
		BString name;
		column->GetColumnName(&name);
		if (name.IsEmpty())
			continue;
		auto* message = new BMessage(kMsgToggleColumn);
		message->AddInt32("position", i);
		auto* item = new BMenuItem(name.String(), message);
		item->SetMarked(column->IsVisible());
		fMenu->AddItem(item);
	}
	if (fMenu->CountItems() == 0) {
		fMenu.reset();
		return;
	}
	fMenu->SetTargetForItems(this);
	ConvertToScreen(&where);
	fMenu->Go(where, true, true, true);
}


void
ColumnHeaderView::MessageReceived(BMessage* message)
{
	if (message->what == kMsgToggleColumn) {
		int32 position;
		if (message->FindInt32("position", &position) == B_OK) {
			if (BColumn* column = fList->ColumnAt(position))
				fList->SetColumnVisible(column, !column->IsVisible());
		}
		return;
	}
	BView::MessageReceived(message);
}

}	// namespace platform
