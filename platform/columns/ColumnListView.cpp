#include <ColumnListView.h>

#include <Column.h>
#include <Field.h>
#include <Font.h>
#include <Message.h>
#include <Row.h>
#include <ScrollBar.h>
#include <Window.h>

#include "ColumnHeaderViewPrivate.h"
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


// The width a column takes when it joins the list or the user resizes it.
// A minimum above the maximum wins, so a column never starts narrower than
// its minimum.
float
ClampWidth(const BColumn* column, float width)
{
	return std::max(column->MinWidth(), std::min(width, column->MaxWidth()));
}


int32
CurrentInt32(const BView* view, const char* name, int32 fallback)
{
	BWindow* window = view->Window();
	BMessage* message = window != nullptr ? window->CurrentMessage() : nullptr;
	int32 value;
	if (message != nullptr && message->FindInt32(name, &value) == B_OK)
		return value;
	return fallback;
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
	fFocusRow(nullptr),
	fAnchorRow(nullptr),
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
	column->fWidth = ClampWidth(column, column->fWidth);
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


// #pragma mark - Sorting


void
BColumnListView::SetSortingEnabled(bool enabled)
{
	if (enabled == fSortingEnabled)
		return;
	fSortingEnabled = enabled;
	if (enabled)
		SortRows();
	Refresh();
}


bool
BColumnListView::SortingEnabled() const
{
	return fSortingEnabled;
}


void
BColumnListView::SetSortColumn(BColumn* column, bool add, bool ascending)
{
	if (IndexOfColumn(column) < 0)
		return;
	if (!add)
		fSortColumns.clear();
	if (std::find(fSortColumns.begin(), fSortColumns.end(), column) == fSortColumns.end())
		fSortColumns.push_back(column);
	column->fSortAscending = ascending;
	if (fSortingEnabled)
		SortRows();
	Refresh();
}


void
BColumnListView::ClearSortColumns()
{
	fSortColumns.clear();
	Refresh();
}


int32
BColumnListView::CountSortColumns() const
{
	return int32(fSortColumns.size());
}


BColumn*
BColumnListView::SortColumnAt(int32 index) const
{
	if (index < 0 || index >= CountSortColumns())
		return nullptr;
	return fSortColumns[size_t(index)];
}


bool
BColumnListView::IsSorting() const
{
	return fSortingEnabled && !fSortColumns.empty();
}


// Rows without a field of the column's kind sort before rows with one.
int
BColumnListView::CompareRows(const BRow* a, const BRow* b) const
{
	for (BColumn* column : fSortColumns) {
		int32 index = column->LogicalFieldNum();
		BField* fa = const_cast<BField*>(a->GetField(index));
		BField* fb = const_cast<BField*>(b->GetField(index));
		bool hasA = fa != nullptr && column->AcceptsField(fa);
		bool hasB = fb != nullptr && column->AcceptsField(fb);
		int result;
		if (hasA && hasB)
			result = column->CompareFields(fa, fb);
		else
			result = int(hasA) - int(hasB);
		if (!column->SortAscending())
			result = -result;
		if (result != 0)
			return result;
	}
	return 0;
}


void
BColumnListView::SortRows()
{
	if (!IsSorting())
		return;
	auto compare = [this](const BRow* a, const BRow* b) { return CompareRows(a, b); };
	fRows->Sort(compare);
	fRows->Walk(0, [&](BRow* row) {
		if (row->fChildren)
			row->fChildren->Sort(compare);
		return true;
	});
}


// #pragma mark - Rows


platform::RowTree&
BColumnListView::TreeFor(const BRow* parent) const
{
	if (parent == nullptr)
		return *fRows;
	BRow* mutableParent = const_cast<BRow*>(parent);
	if (!mutableParent->fChildren)
		mutableParent->fChildren = std::make_unique<platform::RowTree>();
	return *mutableParent->fChildren;
}


void
BColumnListView::AddRow(BRow* row, BRow* parent)
{
	AddRow(row, -1, parent);
}


void
BColumnListView::AddRow(BRow* row, int32 index, BRow* parent)
{
	if (row == nullptr)
		return;
	if (row->fList != nullptr) {
		fprintf(stderr, "BColumnListView::AddRow: the row is already in a list\n");
		return;
	}
	if (parent != nullptr && parent->fList != this) {
		fprintf(stderr, "BColumnListView::AddRow: the parent row is not in this list\n");
		return;
	}
	platform::RowTree& tree = TreeFor(parent);
	row->fSelected = false;
	row->fList = this;
	row->fParent = parent;
	if (IsSorting())
		tree.InsertSorted(row, [this](const BRow* a, const BRow* b) {
			return CompareRows(a, b);
		});
	else
		tree.InsertAt(row, index < 0 ? tree.Count() : index);
	CheckFields(row);
	if (parent == nullptr) {
		BRect rect;
		if (GetRowRect(row, &rect)) {
			// Everything below the new row moves down.
			rect.bottom = std::max(rect.bottom, fRowArea->Bounds().bottom);
			fRowArea->Invalidate(rect);
		}
		UpdateScrollBars();
	}
}


void
BColumnListView::ReleaseRow(BRow* row)
{
	row->fList = nullptr;
	if (row->fChildren) {
		row->fChildren->Walk(0, [this](BRow* child) {
			ReleaseRow(child);
			return true;
		});
	}
}


void
BColumnListView::RemoveRow(BRow* row)
{
	if (row == nullptr || row->fList != this)
		return;
	platform::RowTree& tree = TreeFor(row->fParent);
	bool wasSelected = row->IsSelected();
	bool topLevel = row->fParent == nullptr;
	BRect rect;
	bool shown = topLevel && GetRowRect(row, &rect);
	if (wasSelected)
		tree.SetSelected(row, false);
	if (fFocusRow == row)
		fFocusRow = nullptr;
	if (fAnchorRow == row)
		fAnchorRow = nullptr;
	if (fLastClickedRow == row)
		fLastClickedRow = nullptr;
	fRowArea->RowRemoved(row);
	tree.Remove(row);
	ReleaseRow(row);
	row->fParent = nullptr;
	if (shown) {
		rect.bottom = std::max(rect.bottom, fRowArea->Bounds().bottom);
		fRowArea->Invalidate(rect);
		UpdateScrollBars();
	}
	if (wasSelected)
		NotifySelectionChanged();
}


void
BColumnListView::Clear()
{
	bool hadSelection = fRows->CountSelected() > 0;
	fFocusRow = nullptr;
	fAnchorRow = nullptr;
	fLastClickedRow = nullptr;
	fRowArea->RowRemoved(nullptr);
	for (BRow* row : fRows->TakeAll()) {
		ReleaseRow(row);
		delete row;
	}
	UpdateScrollBars();
	Refresh();
	if (hadSelection)
		NotifySelectionChanged();
}


int32
BColumnListView::CountRows(BRow* parent) const
{
	if (parent != nullptr && parent->fList != this)
		return 0;
	if (parent != nullptr && !parent->fChildren)
		return 0;
	return TreeFor(parent).Count();
}


BRow*
BColumnListView::RowAt(int32 index, BRow* parent) const
{
	if (parent != nullptr && (parent->fList != this || !parent->fChildren))
		return nullptr;
	return TreeFor(parent).At(index);
}


BRow*
BColumnListView::RowAt(BPoint point) const
{
	return fRows->AtY(point.y);
}


int32
BColumnListView::IndexOf(BRow* row) const
{
	if (row == nullptr || row->fList != this)
		return -1;
	return TreeFor(row->fParent).IndexOf(row);
}


void
BColumnListView::UpdateRow(BRow* row)
{
	if (row == nullptr || row->fList != this)
		return;
	if (IsSorting()) {
		BRect before;
		bool shown = GetRowRect(row, &before);
		platform::RowTree& tree = TreeFor(row->fParent);
		tree.Remove(row);
		tree.InsertSorted(row, [this](const BRow* a, const BRow* b) {
			return CompareRows(a, b);
		});
		BRect after;
		if (shown && GetRowRect(row, &after))
			fRowArea->Invalidate(before | after);
		return;
	}
	InvalidateRow(row);
}


bool
BColumnListView::GetRowRect(const BRow* row, BRect* outRect) const
{
	if (row == nullptr || row->fList != this || row->fParent != nullptr)
		return false;
	double top = fRows->Top(row);
	float width = std::max(ContentWidth(), fRowArea->Bounds().right + 1);
	*outRect = BRect(0, float(top), width - 1, float(top + row->Height()) - 1);
	return true;
}


void
BColumnListView::InvalidateRow(BRow* row)
{
	BRect rect;
	if (GetRowRect(row, &rect))
		fRowArea->Invalidate(rect);
}


void
BColumnListView::ScrollTo(const BRow* row)
{
	BRect rect;
	if (!GetRowRect(row, &rect))
		return;
	BRect bounds = fRowArea->Bounds();
	float top = bounds.top;
	if (rect.top < bounds.top)
		top = rect.top;
	else if (rect.bottom > bounds.bottom)
		top = rect.bottom - bounds.Height();
	if (top != bounds.top)
		fRowArea->ScrollTo(BPoint(bounds.left, std::max(top, 0.0f)));
}


void
BColumnListView::Refresh()
{
	Invalidate();
	if (fHeader != nullptr)
		fHeader->Invalidate();
	if (fRowArea != nullptr)
		fRowArea->Invalidate();
}


// #pragma mark - Selection and focus


void
BColumnListView::SetSelectionMode(list_view_type type)
{
	fSelectionMode = type;
	if (type == B_SINGLE_SELECTION_LIST && fRows->CountSelected() > 1) {
		BRow* keep = fFocusRow != nullptr && fFocusRow->IsSelected()
			? fFocusRow : CurrentSelection();
		SelectOnly(keep);
		NotifySelectionChanged();
	}
}


list_view_type
BColumnListView::SelectionMode() const
{
	return fSelectionMode;
}


BRow*
BColumnListView::CurrentSelection(BRow* last) const
{
	if (last != nullptr && (last->fList != this || last->fParent != nullptr))
		return nullptr;
	return fRows->NextSelected(last);
}


void
BColumnListView::SetSelected(BRow* row, bool selected)
{
	if (row->IsSelected() == selected)
		return;
	TreeFor(row->fParent).SetSelected(row, selected);
	InvalidateRow(row);
}


// Leaves row as the only selected row (none when row is null).
void
BColumnListView::SelectOnly(BRow* row)
{
	for (BRow* selected = fRows->NextSelected(nullptr); selected != nullptr;) {
		BRow* next = fRows->NextSelected(selected);
		if (selected != row)
			SetSelected(selected, false);
		selected = next;
	}
	if (row != nullptr)
		SetSelected(row, true);
}


// Adds every row between from and to, both included, to the selection.
void
BColumnListView::SelectRange(BRow* from, BRow* to)
{
	int32 a = from != nullptr ? IndexOf(from) : -1;
	int32 b = IndexOf(to);
	if (b < 0)
		return;
	if (a < 0)
		a = b;
	int32 first = std::min(a, b);
	int32 last = std::max(a, b);
	fRows->Walk(first, [&](BRow* row) {
		SetSelected(row, true);
		return ++first <= last;
	});
}


void
BColumnListView::AddToSelection(BRow* row)
{
	if (row == nullptr || row->fList != this || row->fParent != nullptr)
		return;
	if (row->IsSelected())
		return;
	if (fSelectionMode == B_SINGLE_SELECTION_LIST)
		SelectOnly(row);
	else
		SetSelected(row, true);
	NotifySelectionChanged();
}


void
BColumnListView::Deselect(BRow* row)
{
	if (row == nullptr || row->fList != this || !row->IsSelected())
		return;
	SetSelected(row, false);
	NotifySelectionChanged();
}


void
BColumnListView::DeselectAll()
{
	if (fRows->CountSelected() == 0)
		return;
	SelectOnly(nullptr);
	NotifySelectionChanged();
}


BRow*
BColumnListView::FocusRow() const
{
	return fFocusRow;
}


void
BColumnListView::SetFocusRow(int32 index, bool select)
{
	if (BRow* row = RowAt(index))
		SetFocusRow(row, select);
}


void
BColumnListView::SetFocusRow(BRow* row, bool select)
{
	if (row == nullptr || row->fList != this || row->fParent != nullptr)
		return;
	BRow* old = fFocusRow;
	fFocusRow = row;
	fAnchorRow = row;
	if (old != nullptr)
		InvalidateRow(old);
	InvalidateRow(row);
	if (select)
		AddToSelection(row);
}


void
BColumnListView::SetSelectionMessage(BMessage* message)
{
	fSelectionMessage.reset(message);
}


BMessage*
BColumnListView::SelectionMessage() const
{
	return fSelectionMessage.get();
}


void
BColumnListView::SetInvocationMessage(BMessage* message)
{
	SetMessage(message);
}


BMessage*
BColumnListView::InvocationMessage() const
{
	return Message();
}


void
BColumnListView::NotifySelectionChanged()
{
	SelectionChanged();
}


void
BColumnListView::SelectionChanged()
{
	if (fSelectionMessage)
		Invoke(fSelectionMessage.get());
}


void
BColumnListView::ItemInvoked()
{
	if (Message() != nullptr)
		Invoke();
}


// #pragma mark - Input


void
BColumnListView::MoveFocus(int32 delta, uint32 modifiers)
{
	int32 count = CountRows();
	if (count == 0)
		return;
	int32 focus = IndexOf(fFocusRow);
	int32 target;
	if (focus < 0)
		target = delta > 0 ? 0 : count - 1;
	else
		target = std::clamp(focus + delta, int32(0), count - 1);
	BRow* row = RowAt(target);
	BRow* old = fFocusRow;
	fFocusRow = row;
	if (old != nullptr)
		InvalidateRow(old);
	InvalidateRow(row);
	if ((modifiers & B_SHIFT_KEY) != 0 && fSelectionMode == B_MULTIPLE_SELECTION_LIST) {
		SelectRange(old != nullptr ? old : row, row);
		NotifySelectionChanged();
	} else if ((modifiers & (B_CONTROL_KEY | B_COMMAND_KEY)) == 0) {
		SelectOnly(row);
		fAnchorRow = row;
		NotifySelectionChanged();
	}
	ScrollTo(row);
}


void
BColumnListView::KeyDown(const char* bytes, int32 numBytes)
{
	if (bytes == nullptr || numBytes < 1) {
		BView::KeyDown(bytes, numBytes);
		return;
	}
	uint32 modifiers = uint32(CurrentInt32(this, "modifiers", 0));
	float page = fRowArea->Bounds().Height() + 1;
	float rowHeight = fFocusRow != nullptr ? fFocusRow->Height()
		: (CountRows() > 0 ? RowAt(0)->Height() : 16.0f);
	int32 pageRows = std::max(int32(1), int32(page / rowHeight) - 1);
	switch (bytes[0]) {
		case B_UP_ARROW:
			MoveFocus(-1, modifiers);
			break;
		case B_DOWN_ARROW:
			MoveFocus(1, modifiers);
			break;
		case B_PAGE_UP:
			MoveFocus(-pageRows, modifiers);
			break;
		case B_PAGE_DOWN:
			MoveFocus(pageRows, modifiers);
			break;
		case B_HOME:
			MoveFocus(-CountRows(), modifiers);
			break;
		case B_END:
			MoveFocus(CountRows(), modifiers);
			break;
		case B_SPACE:
			if (fFocusRow != nullptr) {
				if (fFocusRow->IsSelected())
					Deselect(fFocusRow);
				else
					AddToSelection(fFocusRow);
			}
			break;
		case B_ENTER:
			if (CurrentSelection() != nullptr)
				ItemInvoked();
			break;
		default:
			BView::KeyDown(bytes, numBytes);
			break;
	}
}


void
BColumnListView::ClickRow(BPoint point, uint32, uint32 modifiers, int32 clicks)
{
	BRow* row = RowAt(point);
	if (row == nullptr) {
		fLastClickedRow = nullptr;
		DeselectAll();
		return;
	}
	bool multiple = fSelectionMode == B_MULTIPLE_SELECTION_LIST;
	if ((modifiers & B_SHIFT_KEY) != 0 && multiple) {
		SelectRange(fAnchorRow, row);
		NotifySelectionChanged();
	} else if ((modifiers & (B_COMMAND_KEY | B_CONTROL_KEY)) != 0 && multiple) {
		SetSelected(row, !row->IsSelected());
		fAnchorRow = row;
		NotifySelectionChanged();
	} else {
		bool changed = !row->IsSelected() || fRows->CountSelected() != 1;
		SelectOnly(row);
		fAnchorRow = row;
		if (changed)
			NotifySelectionChanged();
	}
	BRow* old = fFocusRow;
	fFocusRow = row;
	if (old != nullptr && old != row)
		InvalidateRow(old);
	InvalidateRow(row);

	bool invoke = clicks >= 2 && row == fLastClickedRow;
	// A third click starts a new pair instead of invoking again.
	fLastClickedRow = invoke ? nullptr : row;
	if (invoke)
		ItemInvoked();
}


void
BColumnListView::MessageReceived(BMessage* message)
{
	BView::MessageReceived(message);
}


void
BColumnListView::MakeFocus(bool focus)
{
	// Keys go to the row view, which hands them to KeyDown of the list.
	if (fRowArea != nullptr)
		fRowArea->MakeFocus(focus);
	else
		BView::MakeFocus(focus);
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
	BRect bounds = Bounds();
	if (fBorder == B_NO_BORDER)
		return;
	PushState();
	SetHighColor(fColors[B_COLOR_SEPARATOR_LINE]);
	StrokeRect(bounds);
	if (fBorder == B_FANCY_BORDER) {
		bounds.InsetBy(1, 1);
		SetHighColor(fColors[B_COLOR_SEPARATOR_BORDER]);
		StrokeRect(bounds);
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
