// A list of rows shown in columns under a header: the header resizes, moves,
// hides and sorts columns; rows stay in the order of the sort columns; rows
// are selected with the mouse and the keyboard and invoked with Enter or a
// double click, which sends the invocation message to the invoker's target.
#pragma once

#include <Invoker.h>
#include <ListView.h>
#include <View.h>

#include <memory>
#include <set>
#include <vector>

class BColumn;
class BField;
class BRow;
class BScrollBar;

namespace platform {
class ColumnHeaderView;
class ColumnSelectionRows;
class RowAreaView;
class RowTree;
class SelectionModel;
}

enum ColumnListViewColor {
	B_COLOR_BACKGROUND = 0,
	B_COLOR_TEXT,
	B_COLOR_ROW_DIVIDER,
	B_COLOR_SELECTION,
	B_COLOR_SELECTION_TEXT,
	B_COLOR_NON_FOCUS_SELECTION,
	B_COLOR_HEADER_BACKGROUND,
	B_COLOR_HEADER_TEXT,
	B_COLOR_SEPARATOR_LINE,
	B_COLOR_SEPARATOR_BORDER,
	B_COLOR_TOTAL
};

enum ColumnListViewFont {
	B_FONT_ROW = 0,
	B_FONT_HEADER,
	B_FONT_TOTAL
};

class BColumnListView : public BView, public BInvoker {
public:
	BColumnListView(BRect frame, const char* name, uint32 resizingMode,
		uint32 flags, border_style border = B_NO_BORDER,
		bool showHorizontalScrollbar = true);
	~BColumnListView() override;

	// Columns, by display position.
	// Takes the column and moves its width into [minimum, maximum].
	void AddColumn(BColumn* column, int32 logicalFieldIndex);
	void MoveColumn(BColumn* column, int32 position);
	int32 CountColumns() const;
	BColumn* ColumnAt(int32 position) const;
	// The visible column under a point of ScrollView(), or null.
	BColumn* ColumnAt(BPoint point) const;
	int32 IndexOfColumn(const BColumn* column) const;
	void SetColumnVisible(int32 position, bool visible);
	void SetColumnVisible(BColumn* column, bool visible);

	// Sorting.
	void SetSortingEnabled(bool enabled);
	bool SortingEnabled() const;
	// add false empties the list of sort columns first; a column already in
	// the list keeps its place and only takes the new direction.
	void SetSortColumn(BColumn* column, bool add, bool ascending);
	void ClearSortColumns();
	int32 CountSortColumns() const;
	BColumn* SortColumnAt(int32 index) const;

	// Rows. A null parent means the top level.
	void AddRow(BRow* row, BRow* parent = nullptr);
	void AddRow(BRow* row, int32 index, BRow* parent = nullptr);
	// Takes the row out (and out of the selection); the caller owns it again.
	void RemoveRow(BRow* row);
	// Deletes every row.
	void Clear();
	// Takes every row out, as Clear does, and hands them over instead of
	// deleting them (a list of many rows can have them freed elsewhere).
	std::vector<std::unique_ptr<BRow>> TakeAllRows();
	int32 CountRows(BRow* parent = nullptr) const;
	BRow* RowAt(int32 index, BRow* parent = nullptr) const;
	// The top-level row under a point of ScrollView(), or null.
	BRow* RowAt(BPoint point) const;
	// Position among the row's siblings, or -1.
	int32 IndexOf(BRow* row) const;
	// Re-sorts and redraws a row after its fields changed.
	void UpdateRow(BRow* row);
	bool GetRowRect(const BRow* row, BRect* outRect) const;
	void InvalidateRow(BRow* row);
	void ScrollTo(const BRow* row);
	using BView::ScrollTo;
	void Refresh();

	// Selection and focus.
	void SetSelectionMode(list_view_type type);
	list_view_type SelectionMode() const;
	// The selected row after last in display order, the first when last is null.
	BRow* CurrentSelection(BRow* last = nullptr) const;
	void AddToSelection(BRow* row);
	void Deselect(BRow* row);
	void DeselectAll();
	BRow* FocusRow() const;
	// Moves the focus and the anchor that Shift extends from; select adds
	// the row to the selection without clearing it.
	void SetFocusRow(int32 index, bool select = false);
	void SetFocusRow(BRow* row, bool select = false);
	void SetSelectionMessage(BMessage* message);
	BMessage* SelectionMessage() const;
	void SetInvocationMessage(BMessage* message);
	BMessage* InvocationMessage() const;

	// The view inside the list that draws the rows.
	BView* ScrollView() const;
	BView* HeaderView() const;

	using BView::SetFont;
	void SetFont(ColumnListViewFont which, const BFont* font, uint32 mask = B_FONT_ALL);
	void GetFont(ColumnListViewFont which, BFont* font) const;
	void SetColor(ColumnListViewColor which, rgb_color color);
	rgb_color Color(ColumnListViewColor which) const;

	// Hooks.
	virtual void SelectionChanged();
	virtual void ItemInvoked();

	void KeyDown(const char* bytes, int32 numBytes) override;
	void MessageReceived(BMessage* message) override;
	void AttachedToWindow() override;
	void FrameResized(float width, float height) override;
	void Draw(BRect updateRect) override;
	void MakeFocus(bool focus = true) override;

private:
	friend class BColumn;
	friend class BRow;
	friend class platform::ColumnHeaderView;
	friend class platform::ColumnSelectionRows;
	friend class platform::RowAreaView;

	// Column and field bookkeeping.
	void ColumnChanged(BColumn* column);
	void ColumnVisibilityChanged(BColumn* column);
	void FieldChanged(BRow* row, int32 logicalFieldIndex);
	void CheckFields(const BRow* row);
	BColumn* ColumnForField(int32 logicalFieldIndex) const;

	// Sorting.
	int CompareRows(const BRow* a, const BRow* b) const;
	void SortRows();
	bool IsSorting() const;

	// Rows.
	platform::RowTree& TreeFor(const BRow* parent) const;
	void AdoptRow(BRow* row, BRow* parent);
	void ReleaseRow(BRow* row);

	// Selection, focus and input from the row view.
	void SetSelected(BRow* row, bool selected);
	void ClickRow(BPoint point, uint32 buttons, uint32 modifiers, int32 clicks);
	void NotifySelectionChanged();
	// A row of the list at the top level, which the selection covers.
	bool IsTopLevelRow(const BRow* row) const;

	// Layout.
	void LayoutChildren();
	void UpdateScrollBars();
	float HeaderHeight() const;
	float ContentWidth() const;
	float ColumnLeft(const BColumn* column) const;

	std::vector<std::unique_ptr<BColumn>> fColumns;
	std::vector<BColumn*> fSortColumns;
	bool fSortingEnabled;
	std::unique_ptr<platform::RowTree> fRows;
	// The model keeps a reference to the rows: it goes first.
	std::unique_ptr<platform::ColumnSelectionRows> fSelectionRows;
	std::unique_ptr<platform::SelectionModel> fSelection;
	BRow* fLastClickedRow;
	list_view_type fSelectionMode;
	std::unique_ptr<BMessage> fSelectionMessage;
	border_style fBorder;
	bool fShowHorizontalScrollbar;
	platform::ColumnHeaderView* fHeader;
	platform::RowAreaView* fRowArea;
	BScrollBar* fVerticalScrollBar;
	BScrollBar* fHorizontalScrollBar;
	rgb_color fColors[B_COLOR_TOTAL];
	std::unique_ptr<BFont> fFonts[B_FONT_TOTAL];
	std::set<int32> fReportedFieldIndexes;
};
