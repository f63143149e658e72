// One column of a column list view: its width limits, visibility, alignment,
// the logical field index it shows, and the drawing, comparing and event
// hooks that column kinds override.
#pragma once

#include <InterfaceDefs.h>
#include <Point.h>
#include <Rect.h>
#include <String.h>

class BColumnListView;
class BField;
class BRow;
class BSortKey;
class BView;

class BColumn {
public:
	BColumn(const char* title, float width, float minWidth, float maxWidth,
		alignment align = B_ALIGN_LEFT);
	virtual ~BColumn();

	BColumn(const BColumn&) = delete;
	BColumn& operator=(const BColumn&) = delete;

	// Draws the heading inside rect of the header view; the base draws nothing.
	virtual void DrawTitle(BRect rect, BView* parent);
	// Draws a field this column accepts inside rect of the row view.
	virtual void DrawField(BField* field, BRect rect, BView* parent);
	// Negative, zero or positive as a sorts before, with or after b, ascending.
	virtual int CompareFields(BField* a, BField* b);
	// Whether fields of this kind are shown and compared by this column.
	virtual bool AcceptsField(const BField* field) const;
	// Sets key, for a field this column accepts, to a value whose order among
	// this column's keys is the order of CompareFields, and returns true; the
	// base gives none. A full sort of the list compares keys when every sort
	// column gives them and checks the outcome against CompareFields, so a
	// subclass that changes CompareFields but not this still sorts by its own
	// CompareFields, only without the speed keys bring.
	virtual bool GetSortKey(const BField* field, BSortKey* key) const;
	virtual void GetColumnName(BString* into) const;
	// The width that shows the field whole; the base gives the current width.
	virtual float GetPreferredWidth(BField* field, BView* parent) const;

	// Called only for a column that wants events; point is in the row view's
	// coordinates (BColumnListView::ScrollView()).
	virtual void MouseDown(BColumnListView* parent, BRow* row, BField* field,
		BRect fieldRect, BPoint point, uint32 buttons);
	virtual void MouseMoved(BColumnListView* parent, BRow* row, BField* field,
		BRect fieldRect, BPoint point, uint32 buttons, int32 code);
	virtual void MouseUp(BColumnListView* parent, BRow* row, BField* field);

	float Width() const;
	// Applied as given: the limits hold for the user's resizing and for
	// adding the column, not for the program.
	void SetWidth(float width);
	float MinWidth() const;
	float MaxWidth() const;

	bool IsVisible() const;
	void SetVisible(bool visible);
	bool ShowHeading() const;
	void SetShowHeading(bool show);
	alignment Alignment() const;
	void SetAlignment(alignment align);
	bool WantsEvents() const;
	void SetWantsEvents(bool wants);

	// The field index given to BColumnListView::AddColumn, -1 before that.
	int32 LogicalFieldNum() const;
	bool SortAscending() const;
	BColumnListView* ListView() const;
	const char* Title() const;

protected:
	void SetTitle(const char* title);

private:
	friend class BColumnListView;

	BString fTitle;
	float fWidth;
	float fMinWidth;
	float fMaxWidth;
	alignment fAlignment;
	bool fVisible;
	bool fShowHeading;
	bool fWantsEvents;
	bool fSortAscending;
	int32 fFieldIndex;
	BColumnListView* fList;
};
