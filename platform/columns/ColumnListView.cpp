#include <ColumnListView.h>

#include <Column.h>
#include <Field.h>
#include <Font.h>
#include <Message.h>
#include <Row.h>
#include <ScrollBar.h>
#include <SelectionModel.h>
#include <Window.h>

#include "ColumnHeaderViewPrivate.h"
#include "ColumnSelectionRowsPrivate.h"
#include "ColumnsPrivate.h"
#include "RowAreaViewPrivate.h"
#include "RowTreePrivate.h"

#include <algorithm>
#include <cstdio>

namespace {

float
BorderInset(border_style border)
{
	switch (border) {
		case B_FANCY_BORDER:
			return 2;
		case B_PLAIN_BORDER:
			return 1;
		default:
			return 0;
	}
}


void
ApplyFont(BFont* to, const BFont& from, uint32 mask)
{
	if ((mask & B_FONT_FAMILY_AND_STYLE) != 0)
		to->SetFamilyAndStyle(from.FamilyAndStyle());
	if ((mask & B_FONT_SIZE) != 0)
		to->SetSize(from.Size());
	if ((mask & B_FONT_SHEAR) != 0)
		to->SetShear(from.Shear());
	if ((mask & B_FONT_ROTATION) != 0)
		to->SetRotation(from.Rotation());
	if ((mask & B_FONT_SPACING) != 0)
		to->SetSpacing(from.Spacing());
	if ((mask & B_FONT_FACE) != 0)
		to->SetFace(from.Face());
	if ((mask & B_FONT_FLAGS) != 0)
		to->SetFlags(from.Flags());
}

}	// namespace


BColumnListView::BColumnListView(BRect frame, const char* name, uint32 resizingMode,
	uint32 flags, border_style border, bool showHorizontalScrollbar)
	:
	BView(frame, name, resizingMode, flags | B_FRAME_EVENTS),
	BInvoker(),
	fSortingEnabled(true),
	fRows(std::make_unique<platform::RowTree>()),
	fSelectionRows(std::make_unique<platform::ColumnSelectionRows>(*this)),
	fSelection(std::make_unique<platform::SelectionModel>(*fSelectionRows, true)),
	fLastClickedRow(nullptr),
	fSelectionMode(B_MULTIPLE_SELECTION_LIST),
	fBorder(border),
	fShowHorizontalScrollbar(showHorizontalScrollbar),
	fHeader(nullptr),
	fRowArea(nullptr),
	fVerticalScrollBar(nullptr),
	fHorizontalScrollBar(nullptr)
{
	fColors[B_COLOR_BACKGROUND] = make_color(255, 255, 255);
	fColors[B_COLOR_TEXT] = make_color(0, 0, 0);
	fColors[B_COLOR_ROW_DIVIDER] = make_color(232, 232, 232);
	fColors[B_COLOR_SELECTION] = make_color(66, 133, 220);
	fColors[B_COLOR_SELECTION_TEXT] = make_color(255, 255, 255);
	fColors[B_COLOR_NON_FOCUS_SELECTION] = make_color(180, 196, 220);
	fColors[B_COLOR_HEADER_BACKGROUND] = make_color(224, 224, 224);
	fColors[B_COLOR_HEADER_TEXT] = make_color(0, 0, 0);
	fColors[B_COLOR_SEPARATOR_LINE] = make_color(160, 160, 160);
	fColors[B_COLOR_SEPARATOR_BORDER] = make_color(255, 255, 255);
	fFonts[B_FONT_ROW] = std::make_unique<BFont>(be_plain_font);
	fFonts[B_FONT_HEADER] = std::make_unique<BFont>(be_bold_font);

	SetViewColor(B_TRANSPARENT_COLOR);

	BRect empty(0, 0, 10, 10);
	fHeader = new platform::ColumnHeaderView(empty, this);
	AddChild(fHeader);
	fRowArea = new platform::RowAreaView(empty, this);
	AddChild(fRowArea);
	fVerticalScrollBar = new BScrollBar(empty, "vertical_scroll_bar", fRowArea,
		0, 0, B_VERTICAL);
	AddChild(fVerticalScrollBar);
	if (fShowHorizontalScrollbar) {
		fHorizontalScrollBar = new BScrollBar(empty, "horizontal_scroll_bar",
			fRowArea, 0, 0, B_HORIZONTAL);
		AddChild(fHorizontalScrollBar);
	}
	LayoutChildren();
}


BColumnListView::~BColumnListView()
{
	// The bars go before the row view they point at: a bar lets go of its
	// target when it is deleted.
	for (BScrollBar* bar : {fHorizontalScrollBar, fVerticalScrollBar}) {
		if (bar != nullptr) {
			RemoveChild(bar);
			delete bar;
		}
	}
	// Rows before columns: nothing looks at columns while rows go, but a
	// row's fields are checked against columns while it is in the list.
	for (BRow* row : fRows->TakeAll()) {
		row->fList = nullptr;
		delete row;
	}
}


// #pragma mark - Columns


void
BColumnListView::AddColumn(BColumn* column, int32 logicalFieldIndex)
{
	if (column == nullptr)
		return;
	if (column->fList != nullptr) {
		fprintf(stderr, "BColumnListView::AddColumn: the column is already in a list\n");
		return;
	}
	column->fFieldIndex = logicalFieldIndex;
	column->fWidth = platform::ClampColumnWidth(column, column->fWidth);
	column->fList = this;
	fColumns.emplace_back(column);
	fReportedFieldIndexes.erase(logicalFieldIndex);
	LayoutChildren();
	Refresh();
}


void
BColumnListView::MoveColumn(BColumn* column, int32 position)
{
	int32 from = IndexOfColumn(column);
	if (from < 0)
		return;
	position = std::clamp(position, int32(0), CountColumns() - 1);
	if (position == from)
		return;
	std::unique_ptr<BColumn> owned = std::move(fColumns[size_t(from)]);
	fColumns.erase(fColumns.begin() + from);
	fColumns.insert(fColumns.begin() + position, std::move(owned));
	Refresh();
}


int32
BColumnListView::CountColumns() const
{
	return int32(fColumns.size());
}


BColumn*
BColumnListView::ColumnAt(int32 position) const
{
	if (position < 0 || position >= CountColumns())
		return nullptr;
	return fColumns[size_t(position)].get();
}


BColumn*
BColumnListView::ColumnAt(BPoint point) const
{
	float left = 0;
	for (const auto& column : fColumns) {
		if (!column->IsVisible())
			continue;
		float right = left + column->Width();
		if (point.x >= left && point.x < right)
			return column.get();
		left = right;
	}
	return nullptr;
}


int32
BColumnListView::IndexOfColumn(const BColumn* column) const
{
	for (size_t i = 0; i < fColumns.size(); i++) {
		if (fColumns[i].get() == column)
			return int32(i);
	}
	return -1;
}


void
BColumnListView::SetColumnVisible(int32 position, bool visible)
{
	if (BColumn* column = ColumnAt(position))
		column->SetVisible(visible);
}


void
BColumnListView::SetColumnVisible(BColumn* column, bool visible)
{
	if (IndexOfColumn(column) >= 0)
		column->SetVisible(visible);
}


float
BColumnListView::ColumnLeft(const BColumn* column) const
{
	float left = 0;
	for (const auto& each : fColumns) {
		if (each.get() == column)
			return left;
		if (each->IsVisible())
			left += each->Width();
	}
	return -1;
}


float
BColumnListView::ContentWidth() const
{
	float width = 0;
	for (const auto& column : fColumns) {
		if (column->IsVisible())
			width += column->Width();
	}
	return width;
}


void
BColumnListView::ColumnChanged(BColumn*)
{
	UpdateScrollBars();
	Refresh();
}


void
BColumnListView::ColumnVisibilityChanged(BColumn*)
{
	UpdateScrollBars();
	Refresh();
}


BColumn*
BColumnListView::ColumnForField(int32 logicalFieldIndex) const
{
	for (const auto& column : fColumns) {
		if (column->LogicalFieldNum() == logicalFieldIndex)
			return column.get();
	}
	return nullptr;
}


// A field nobody will ever show is a mistake of the caller; say so once
// per index, since a list may get the same kind of row many thousand times.
void
BColumnListView::CheckFields(const BRow* row)
{
	for (int32 i = 0; i < row->CountFields(); i++) {
		if (row->GetField(i) != nullptr && ColumnForField(i) == nullptr
			&& fReportedFieldIndexes.insert(i).second) {
			fprintf(stderr, "BColumnListView::AddRow: the row has a field at index "
				"%d, which no column shows\n", int(i));
		}
	}
}


void
BColumnListView::FieldChanged(BRow* row, int32 logicalFieldIndex)
{
	if (row->GetField(logicalFieldIndex) != nullptr
		&& ColumnForField(logicalFieldIndex) == nullptr
		&& fReportedFieldIndexes.insert(logicalFieldIndex).second) {
		fprintf(stderr, "BRow::SetField: the row has a field at index %d, which no "
			"column shows\n", int(logicalFieldIndex));
	}
	InvalidateRow(row);
}


// #pragma mark - Layout and drawing


float
BColumnListView::HeaderHeight() const
{
	font_height height;
	fFonts[B_FONT_HEADER]->GetHeight(&height);
	return float(int32(height.ascent + height.descent + height.leading + 0.999f)) + 6;
}


void
BColumnListView::LayoutChildren()
{
	if (fHeader == nullptr)
		return;
	BRect bounds = Bounds();
	float inset = BorderInset(fBorder);
	bounds.InsetBy(inset, inset);
	float header = HeaderHeight();
	float right = bounds.right - B_V_SCROLL_BAR_WIDTH;
	float bottom = fHorizontalScrollBar != nullptr
		? bounds.bottom - B_H_SCROLL_BAR_HEIGHT : bounds.bottom;

	fHeader->MoveTo(bounds.left, bounds.top);
	fHeader->ResizeTo(right - bounds.left, header - 1);
	fRowArea->MoveTo(bounds.left, bounds.top + header);
	fRowArea->ResizeTo(right - bounds.left, std::max(bottom - bounds.top - header, 0.0f));
	fVerticalScrollBar->MoveTo(right + 1, bounds.top);
	fVerticalScrollBar->ResizeTo(B_V_SCROLL_BAR_WIDTH - 1,
		std::max(bottom - bounds.top, 0.0f));
	if (fHorizontalScrollBar != nullptr) {
		fHorizontalScrollBar->MoveTo(bounds.left, bottom + 1);
		fHorizontalScrollBar->ResizeTo(right - bounds.left, B_H_SCROLL_BAR_HEIGHT - 1);
	}
	UpdateScrollBars();
}


void
BColumnListView::UpdateScrollBars()
{
	if (fRowArea == nullptr)
		return;
	BRect bounds = fRowArea->Bounds();
	float visibleHeight = bounds.Height() + 1;
	float totalHeight = float(fRows->TotalHeight());
	float maxY = std::max(totalHeight - visibleHeight, 0.0f);
	fVerticalScrollBar->SetRange(0, maxY);
	fVerticalScrollBar->SetProportion(totalHeight > 0
		? std::min(visibleHeight / totalHeight, 1.0f) : 1.0f);
	fVerticalScrollBar->SetSteps(16, std::max(visibleHeight - 16, 16.0f));

	float visibleWidth = bounds.Width() + 1;
	float totalWidth = ContentWidth();
	float maxX = std::max(totalWidth - visibleWidth, 0.0f);
	if (fHorizontalScrollBar != nullptr) {
		fHorizontalScrollBar->SetRange(0, maxX);
		fHorizontalScrollBar->SetProportion(totalWidth > 0
			? std::min(visibleWidth / totalWidth, 1.0f) : 1.0f);
		fHorizontalScrollBar->SetSteps(16, std::max(visibleWidth - 16, 16.0f));
	}
	// Keep the view inside the content after rows went or the view grew.
	float x = std::min(bounds.left, maxX);
	float y = std::min(bounds.top, maxY);
	if (x != bounds.left || y != bounds.top)
		fRowArea->ScrollTo(BPoint(std::max(x, 0.0f), std::max(y, 0.0f)));
}


void
BColumnListView::AttachedToWindow()
{
	BView::AttachedToWindow();
	LayoutChildren();
}


void
BColumnListView::FrameResized(float width, float height)
{
	BView::FrameResized(width, height);
	LayoutChildren();
	Refresh();
}


void
BColumnListView::Draw(BRect)
{
	PushState();
	// The corner between the two bars belongs to no child.
	if (fHorizontalScrollBar != nullptr) {
		BRect corner(fVerticalScrollBar->Frame().left, fHorizontalScrollBar->Frame().top,
			fVerticalScrollBar->Frame().right, fHorizontalScrollBar->Frame().bottom);
		SetHighColor(fColors[B_COLOR_HEADER_BACKGROUND]);
		FillRect(corner);
	}
	BRect bounds = Bounds();
	if (fBorder != B_NO_BORDER) {
		SetHighColor(fColors[B_COLOR_SEPARATOR_LINE]);
		StrokeRect(bounds);
		if (fBorder == B_FANCY_BORDER) {
			bounds.InsetBy(1, 1);
			SetHighColor(fColors[B_COLOR_SEPARATOR_BORDER]);
			StrokeRect(bounds);
		}
	}
	PopState();
}


BView*
BColumnListView::ScrollView() const
{
	return fRowArea;
}


BView*
BColumnListView::HeaderView() const
{
	return fHeader;
}


void
BColumnListView::SetFont(ColumnListViewFont which, const BFont* font, uint32 mask)
{
	if (which < 0 || which >= B_FONT_TOTAL || font == nullptr)
		return;
	ApplyFont(fFonts[which].get(), *font, mask);
	if (which == B_FONT_ROW)
		fRowArea->SetFont(fFonts[which].get());
	else
		fHeader->SetFont(fFonts[which].get());
	LayoutChildren();
	Refresh();
}


void
BColumnListView::GetFont(ColumnListViewFont which, BFont* font) const
{
	if (which < 0 || which >= B_FONT_TOTAL || font == nullptr)
		return;
	*font = *fFonts[which];
}


void
BColumnListView::SetColor(ColumnListViewColor which, rgb_color color)
{
	if (which < 0 || which >= B_COLOR_TOTAL)
		return;
	fColors[which] = color;
	Refresh();
}


rgb_color
BColumnListView::Color(ColumnListViewColor which) const
{
	if (which < 0 || which >= B_COLOR_TOTAL)
		return make_color(0, 0, 0);
	return fColors[which];
}
