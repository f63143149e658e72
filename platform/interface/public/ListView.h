// BListView: a vertical list of BListItems in a view, with single or multiple
// selection, keyboard and mouse navigation and invocation. It is a BInvoker:
// its message is the invocation message, sent on Enter or a double click;
// the selection message goes to the same target whenever the selection
// changes. Both carry "when", "source" and one int32 "index" per selected
// item (in ascending order). Keys and clicks select as in every list of the
// kit (ListKeys.h, SelectionModel.h). The list does not own its items.
#pragma once

#include <Invoker.h>
#include <ListItem.h>
#include <View.h>

#include <memory>
#include <vector>

namespace platform {
class ListViewRows;
class SelectionModel;
}

enum list_view_type {
	B_SINGLE_SELECTION_LIST = 0,
	B_MULTIPLE_SELECTION_LIST = 1,
};

class BListView : public BView, public BInvoker {
public:
	BListView(BRect frame, const char* name,
		list_view_type type = B_SINGLE_SELECTION_LIST,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE);
	~BListView() override;

	// Items, by their index in the list (in an outline list: the shown list).
	virtual bool AddItem(BListItem* item);
	virtual bool AddItem(BListItem* item, int32 index);
	virtual bool AddList(const std::vector<BListItem*>& items);
	virtual bool AddList(const std::vector<BListItem*>& items, int32 index);
	virtual bool RemoveItem(BListItem* item);
	virtual BListItem* RemoveItem(int32 index);
	virtual bool RemoveItems(int32 index, int32 count);
	virtual void MakeEmpty();

	BListItem* ItemAt(int32 index) const;
	BListItem* FirstItem() const;
	BListItem* LastItem() const;
	int32 CountItems() const;
	bool IsEmpty() const;
	bool HasItem(const BListItem* item) const;
	int32 IndexOf(const BListItem* item) const;
	// The item under a point of the view's coordinates, or -1.
	int32 IndexOf(BPoint point) const;
	const BListItem* const* Items() const;

	bool SwapItems(int32 a, int32 b);
	bool MoveItem(int32 from, int32 to);
	bool ReplaceItem(int32 index, BListItem* item);
	// compare gets two const BListItem** as the C library's qsort does.
	virtual void SortItems(int (*compare)(const void*, const void*));
	void DoForEach(bool (*func)(BListItem* item));
	void DoForEach(bool (*func)(BListItem* item, void* data), void* data);

	void SetListType(list_view_type type);
	list_view_type ListType() const { return fListType; }

	// Selection. extend keeps what is selected (multiple lists only). Both
	// put the anchor and the keyboard's focus on the selected rows, index
	// or from (anchor) to to (focus).
	void Select(int32 index, bool extend = false);
	void Select(int32 from, int32 to, bool extend = false);
	bool IsItemSelected(int32 index) const;
	// The index of the i-th selected item, or -1.
	int32 CurrentSelection(int32 i = 0) const;
	void Deselect(int32 index);
	void DeselectAll();
	void DeselectExcept(int32 exceptFrom, int32 exceptTo);

	// Both take the message; null removes it.
	virtual void SetSelectionMessage(BMessage* message);
	virtual void SetInvocationMessage(BMessage* message);
	BMessage* SelectionMessage() const { return fSelectionMessage.get(); }
	uint32 SelectionCommand() const;
	BMessage* InvocationMessage() const { return Message(); }
	uint32 InvocationCommand() const { return Command(); }

	// Sends message (the invocation message when null) to the target with
	// "when", "source" and the selected "index" fields added.
	status_t Invoke(BMessage* message = nullptr) override;

	// Called after every change of the selection, before the selection
	// message goes out.
	virtual void SelectionChanged();

	BRect ItemFrame(int32 index) const;
	void InvalidateItem(int32 index);
	void ScrollToSelection();
	void ScrollTo(int32 index);
	using BView::ScrollTo;

	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void AttachedToWindow() override;
	// Items measure themselves again with the new font.
	void SetFont(const BFont* font, uint32 mask = B_FONT_ALL) override;
	void FrameResized(float width, float height) override;

protected:
	// Draws one shown item; the outline list adds its latch and indent.
	virtual void DrawListItem(int32 index, BListItem* item, BRect frame);
	// A click at an item; returns true when the click was used up (the
	// outline list uses it for its latches).
	virtual bool ItemClicked(int32 index, BPoint where);
	// Hooks for the left and right keys (the outline list collapses and
	// expands); false passes the key on.
	virtual bool HorizontalKey(int32 index, bool right);

	// The shown list, for subclasses that keep a full list of their own:
	// both keep the bookkeeping (frames, anchor, scroll bars, redrawing).
	void InsertShown(int32 index, BListItem* const* items, int32 count);
	// Deselects what it removes; true when that changed the selection (the
	// caller then calls NotifySelectionChanged).
	bool RemoveShown(int32 index, int32 count);
	// Replaces the whole shown list; the caller has deselected what left it.
	void SetShownItems(std::vector<BListItem*> items);
	void UpdateItem(BListItem* item);
	// Calls SelectionChanged and sends the selection message.
	void NotifySelectionChanged();
	// Redraws an item whose height has not changed.
	void RedrawItem(int32 index);

private:
	friend class platform::ListViewRows;

	float Top(int32 index) const;
	float TotalHeight() const;
	void UpdateScrollBars();
	void InvalidateFrom(int32 index);
	status_t SendWithSelection(BMessage* message);
	// The row the keys act on: the focus, else the first selected row.
	int32 CursorIndex() const;

	std::vector<BListItem*> fList;
	// Top edge of every item and of the end of the list, rebuilt lazily.
	mutable std::vector<float> fTops;
	mutable bool fTopsValid = false;
	std::unique_ptr<BMessage> fSelectionMessage;
	list_view_type fListType;
	// The model keeps a reference to the rows: it goes first.
	std::unique_ptr<platform::ListViewRows> fSelectionRows;
	std::unique_ptr<platform::SelectionModel> fSelection;
	int32 fLastClicked = -1;
};
