// The column list answering keys and clicks in a running window: the
// sequences every list shares, and page keys over rows of mixed heights.
#include "ColumnsTestSupport.h"

#include "../interface/lists/ListsTestSupport.h"
#include "../interface/lists/SelectionSequences.h"

#include <testsupport/WindowCloser.h>

#include <ColumnListView.h>
#include <IntegerColumn.h>
#include <Row.h>
#include <StringColumn.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace columns_test;
using namespace liststest;

namespace {

// A column list whose row view is nine 20-unit rows tall, in a window,
// driven by posted input.
class ColumnDriver {
public:
	ColumnDriver(list_view_type type, const std::vector<float>& heights)
		:
		fWindow(MakeWindow(BRect(100, 100, 499, 499))),
		fList(new BColumnListView(BRect(0, 0, 299, 299), "columns", B_FOLLOW_NONE,
			B_WILL_DRAW))
	{
		fList->AddColumn(new BStringColumn("Name", 150, 50, 300, B_TRUNCATE_END), 0);
		fList->AddColumn(new BIntegerColumn("Number", 80, 40, 120, B_ALIGN_RIGHT), 1);
		fList->SetSelectionMode(type);
		for (size_t i = 0; i < heights.size(); i++)
			fList->AddRow(MakeRow(("row " + std::to_string(i)).c_str(), int32(i), heights[i]));
		fWindow->AddChild(fList);
		fWindow->Lock();
		// The header and the scroll bar take what they need; the rows get the rest.
		float rows = fList->ScrollView()->Bounds().Height() + 1;
		fList->ResizeBy(0, kSequenceRowsInView * kSequenceRowHeight - rows);
		fList->MakeFocus(true);
		fWindow->Unlock();
		fWindow->Show();
		fMessenger = BMessenger(fWindow.get());
	}

	float VisibleHeight()
	{
		Sync(fMessenger);
		fWindow->Lock();
		float height = fList->ScrollView()->Bounds().Height() + 1;
		fWindow->Unlock();
		return height;
	}

	void Key(char byte, uint32 modifiers)
	{
		const char bytes[2] = {byte, '\0'};
		PostKey(fMessenger, bytes, int32(modifiers));
	}

	void Click(int32 row, uint32 modifiers)
	{
		fWindow->Lock();
		BRect rect;
		EXPECT_TRUE(fList->GetRowRect(fList->RowAt(row), &rect));
		BPoint where = fList->ScrollView()->ConvertToWindow(
			BPoint(30, (rect.top + rect.bottom) / 2));
		fWindow->Unlock();
		liststest::Click(fMessenger, where, 1, int32(modifiers));
	}

	std::vector<int32> Selection()
	{
		Sync(fMessenger);
		fWindow->Lock();
		std::vector<int32> selection;
		for (BRow* row = fList->CurrentSelection(); row != nullptr;
				row = fList->CurrentSelection(row))
			selection.push_back(fList->IndexOf(row));
		fWindow->Unlock();
		return selection;
	}

	void Select(int32 index)
	{
		fWindow->Lock();
		fList->SetFocusRow(index, true);
		fWindow->Unlock();
	}

private:
	testsupport::WindowPtr fWindow;
	BColumnListView* fList;
	BMessenger fMessenger;
};


TEST(ColumnSelectionAgreement, ColumnListAnswersTheSharedSequences)
{
	const std::vector<float> heights(size_t(kSequenceRows), kSequenceRowHeight);
	for (const SelectionSequence& sequence : SelectionSequences()) {
		SCOPED_TRACE(sequence.name);
		ColumnDriver driver(sequence.type, heights);
		ASSERT_EQ(driver.VisibleHeight(), kSequenceRowsInView * kSequenceRowHeight);
		PlaySequence(sequence, driver);
	}
}


TEST(ColumnSelectionPages, PageKeysLandOnTheLastRowThatFitsInViewWithTheFocus)
{
	for (const PageCase& c : PageCases()) {
		SCOPED_TRACE(c.name);
		ColumnDriver driver(B_MULTIPLE_SELECTION_LIST, c.heights);
		driver.Select(c.focus);
		driver.Key(c.key, 0);
		EXPECT_EQ(driver.Selection(), std::vector<int32>({c.expected}));
	}
}

}	// namespace
