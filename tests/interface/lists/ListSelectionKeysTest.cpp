// The plain and the outline list answering keys and clicks in a running
// window: the sequences every list shares, and page keys over items of
// mixed heights.
#include "ListsTestItems.h"
#include "ListsTestSupport.h"
#include "SelectionSequences.h"

#include <testsupport/WindowCloser.h>

#include <ListView.h>
#include <OutlineListView.h>

#include <memory>
#include <vector>

using namespace liststest;

namespace {

// A list nine 20-unit rows tall in a window, driven by posted input.
class ListDriver {
public:
	// Takes the list, which holds its items already.
	explicit ListDriver(BListView* list)
		:
		fWindow(MakeWindow()),
		fList(list)
	{
		fWindow->AddChild(fList);
		fWindow->Lock();
		fList->MakeFocus(true);
		fWindow->Unlock();
		fWindow->Show();
		fMessenger = BMessenger(fWindow.get());
	}

	void Key(char byte, uint32 modifiers)
	{
		const char bytes[2] = {byte, '\0'};
		PostKey(fMessenger, bytes, int32(modifiers));
	}

	// At the right end of the row, clear of an outline's latch.
	void Click(int32 row, uint32 modifiers)
	{
		fWindow->Lock();
		BRect frame = fList->ItemFrame(row);
		BPoint where = fList->ConvertToWindow(
			BPoint(frame.right - 10, (frame.top + frame.bottom) / 2));
		fWindow->Unlock();
		liststest::Click(fMessenger, where, 1, int32(modifiers));
	}

	std::vector<int32> Selection()
	{
		Sync(fMessenger);
		fWindow->Lock();
		std::vector<int32> selection;
		for (int32 i = 0; fList->CurrentSelection(i) >= 0; i++)
			selection.push_back(fList->CurrentSelection(i));
		fWindow->Unlock();
		return selection;
	}

	void Select(int32 index)
	{
		fWindow->Lock();
		fList->Select(index);
		fWindow->Unlock();
	}

private:
	testsupport::WindowPtr fWindow;
	BListView* fList;
	BMessenger fMessenger;
};


const BRect kListFrame(10, 10, 209, 10 + kSequenceRowsInView * kSequenceRowHeight - 1);

using Items = std::vector<std::unique_ptr<ColorItem>>;

ColorItem*
NewItem(Items& items, float height = kSequenceRowHeight, uint32 level = 0)
{
	items.push_back(std::make_unique<ColorItem>(make_color(uint8(items.size() * 8), 120, 200),
		height, level));
	return items.back().get();
}


TEST(ListSelectionAgreement, PlainListAnswersTheSharedSequences)
{
	for (const SelectionSequence& sequence : SelectionSequences()) {
		SCOPED_TRACE(sequence.name);
		// The items outlive the window, which does not own them.
		Items items;
		auto* list = new BListView(kListFrame, "plain", sequence.type);
		for (int32 i = 0; i < kSequenceRows; i++)
			list->AddItem(NewItem(items));
		ListDriver driver(list);
		PlaySequence(sequence, driver);
	}
}


TEST(ListSelectionAgreement, OutlineListAnswersTheSharedSequences)
{
	for (const SelectionSequence& sequence : SelectionSequences()) {
		SCOPED_TRACE(sequence.name);
		Items items;
		auto* list = new BOutlineListView(kListFrame, "outline", sequence.type);
		// Ten expanded groups of two: the shown rows are the sequences' rows.
		for (int32 group = 0; group < kSequenceRows / 3; group++) {
			ColorItem* top = NewItem(items);
			list->AddItem(top);
			list->AddUnder(NewItem(items), top);
			list->AddUnder(NewItem(items), top);
		}
		ASSERT_EQ(list->CountItems(), kSequenceRows);
		ListDriver driver(list);
		PlaySequence(sequence, driver);
	}
}


TEST(ListSelectionPages, PageKeysLandOnTheLastItemThatFitsInViewWithTheFocus)
{
	for (const PageCase& c : PageCases()) {
		SCOPED_TRACE(c.name);
		Items items;
		auto* list = new BListView(kListFrame, "pages");
		for (float height : c.heights)
			list->AddItem(NewItem(items, height));
		ListDriver driver(list);
		driver.Select(c.focus);
		driver.Key(c.key, 0);
		EXPECT_EQ(driver.Selection(), std::vector<int32>({c.expected}));
	}
}

}	// namespace
