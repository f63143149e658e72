// A result view in a window that draws: the rows the adder built show their
// icon and their name.
#include "LiveViewTestSupport.h"

#include <WindowTesting.h>

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

using namespace results_test;

namespace {

class DrawnResults : public LiveViewTest {
protected:
	DrawnResults() { fDraws = true; }
};


TEST_F(DrawnResults, RowsShowTheirIconAndName)
{
	MakeMatch("drawn");
	AwaitIndex(1);
	Open();
	ASSERT_TRUE(Reaches("rows drawn | records drawn"));

	BPoint iconMiddle;
	BRect nameCell;
	ASSERT_TRUE(Locked([&] {
		BRect row;
		if (!fView->GetRowRect(fView->RowAt(0), &row))
			return false;
		BView* area = fView->ScrollView();
		// The icon column is 20 wide and first, the name column next.
		iconMiddle = area->ConvertToWindow(BPoint(10, row.top + 10));
		nameCell = area->ConvertToWindow(BRect(20, row.top, 219, row.bottom));
		return true;
	}));
	const QImage image = platform::WindowBuffer(fWindow.get());
	ASSERT_FALSE(image.isNull());

	// The icon's square is #4e9a06.
	const QColor icon = image.pixelColor(int(iconMiddle.x), int(iconMiddle.y));
	EXPECT_EQ(icon.rgb() & 0xFFFFFF, 0x4E9A06u) << icon.name().toStdString();
	int dark = 0;
	for (int y = int(nameCell.top); y <= int(nameCell.bottom); y++) {
		for (int x = int(nameCell.left); x <= int(nameCell.right); x++)
			dark += image.pixelColor(x, y).lightness() < 100 ? 1 : 0;
	}
	EXPECT_GT(dark, 0) << "no text in the name cell";
}

}	// namespace
