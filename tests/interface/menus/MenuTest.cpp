// Menu and menu item bookkeeping without a window: items, lookup, marks,
// targets, invocation and layout from the items' content sizes.
#include "ListsTestSupport.h"

#include <testsupport/MessageRecorder.h>

#include <Menu.h>
#include <MenuItem.h>
#include <PopUpMenu.h>
#include <SeparatorItem.h>

#include <cstring>
#include <memory>

using namespace liststest;

namespace {

BMenuItem*
Item(const char* label, uint32 what = 0)
{
	return new BMenuItem(label, what != 0 ? new BMessage(what) : nullptr);
}


TEST(MenuTest, ItemsKeepTheirPlacesAndComeBackOnRemoval)
{
	BMenu menu("menu");
	BMenuItem* a = Item("a");
	BMenuItem* c = Item("c");
	ASSERT_TRUE(menu.AddItem(a));
	ASSERT_TRUE(menu.AddItem(c));
	BMenuItem* b = Item("b");
	ASSERT_TRUE(menu.AddItem(b, 1));
	ASSERT_TRUE(menu.AddSeparatorItem());
	EXPECT_EQ(menu.CountItems(), 4);
	EXPECT_EQ(menu.ItemAt(1), b);
	EXPECT_EQ(menu.IndexOf(c), 2);
	EXPECT_NE(dynamic_cast<BSeparatorItem*>(menu.ItemAt(3)), nullptr);
	EXPECT_EQ(b->Menu(), &menu);
	EXPECT_FALSE(menu.AddItem(b)) << "an item is in one menu at a time";
	std::unique_ptr<BMenuItem> stray(Item("x"));
	EXPECT_FALSE(menu.AddItem(stray.get(), 9));

	std::unique_ptr<BMenuItem> removed(menu.RemoveItem(1));
	EXPECT_EQ(removed.get(), b);
	EXPECT_EQ(b->Menu(), nullptr);
	EXPECT_TRUE(menu.RemoveItem(a));
	delete a;
	EXPECT_EQ(menu.CountItems(), 2);
	EXPECT_EQ(menu.RemoveItem(7), nullptr);
}


TEST(MenuTest, FindItemLooksIntoSubmenusByLabelAndCommand)
{
	BMenu menu("menu");
	menu.AddItem(Item("Open", 'open'));
	auto* sub = new BMenu("More");
	sub->AddItem(Item("Deep", 'deep'));
	menu.AddItem(sub);
	EXPECT_EQ(menu.FindItem("Open"), menu.ItemAt(0));
	EXPECT_EQ(menu.FindItem("Deep"), sub->ItemAt(0));
	EXPECT_EQ(menu.FindItem('deep'), sub->ItemAt(0));
	EXPECT_EQ(menu.FindItem("More")->Submenu(), sub);
	EXPECT_EQ(menu.FindItem("none"), nullptr);
	EXPECT_EQ(menu.FindItem(uint32('none')), nullptr);
	EXPECT_EQ(menu.IndexOf(sub), 1);
	EXPECT_EQ(menu.SubmenuAt(1), sub);
	EXPECT_EQ(sub->Supermenu(), &menu);
}


TEST(MenuTest, RadioModeKeepsOneMarkAndLabelFromMarkedRenamesTheSuperitem)
{
	BMenu top("top");
	auto* choices = new BMenu("Kind");
	choices->SetLabelFromMarked(true);
	EXPECT_TRUE(choices->IsRadioMode());
	choices->AddItem(Item("Small"));
	choices->AddItem(Item("Large"));
	top.AddItem(choices);
	choices->ItemAt(0)->SetMarked(true);
	choices->ItemAt(1)->SetMarked(true);
	EXPECT_FALSE(choices->ItemAt(0)->IsMarked());
	EXPECT_EQ(choices->FindMarked(), choices->ItemAt(1));
	EXPECT_EQ(choices->FindMarkedIndex(), 1);
	EXPECT_STREQ(top.ItemAt(0)->Label(), "Large");

	BMenu plain("plain");
	plain.AddItem(Item("x"));
	plain.AddItem(Item("y"));
	plain.ItemAt(0)->SetMarked(true);
	plain.ItemAt(1)->SetMarked(true);
	EXPECT_TRUE(plain.ItemAt(0)->IsMarked()) << "without radio mode marks add up";
}


TEST(MenuTest, PopUpMenuDefaultsToRadioModeWithRenaming)
{
	BPopUpMenu menu("QCLVMenu");
	EXPECT_TRUE(menu.IsRadioMode());
	EXPECT_TRUE(menu.IsLabelFromMarked());
	EXPECT_EQ(menu.Layout(), B_ITEMS_IN_COLUMN);
	BPopUpMenu free("free", false, false);
	EXPECT_FALSE(free.IsRadioMode());
}


TEST(MenuTest, DisablingTheMenuDisablesItsItemsAndSeparatorsStayDisabled)
{
	BMenu menu("menu");
	menu.AddItem(Item("a"));
	menu.AddSeparatorItem();
	EXPECT_TRUE(menu.ItemAt(0)->IsEnabled());
	EXPECT_FALSE(menu.ItemAt(1)->IsEnabled());
	menu.ItemAt(1)->SetEnabled(true);
	EXPECT_FALSE(menu.ItemAt(1)->IsEnabled());
	menu.SetEnabled(false);
	EXPECT_FALSE(menu.ItemAt(0)->IsEnabled());
	menu.SetEnabled(true);
	EXPECT_TRUE(menu.ItemAt(0)->IsEnabled());
}


TEST(MenuTest, SetTargetForItemsAimsEveryItemAndInvokeAddsIndexWhenAndSource)
{
	testsupport::ScopedRecorder recorder;
	BMenu menu("menu");
	menu.AddItem(Item("a", 'ms01'));
	menu.AddItem(Item("b", 'ms01'));
	ASSERT_EQ(menu.SetTargetForItems(recorder.Get()), B_OK);
	ASSERT_EQ(menu.ItemAt(1)->Invoke(), B_OK);
	std::optional<BMessage> message = recorder->Take('ms01');
	ASSERT_TRUE(message.has_value());
	EXPECT_EQ(message->GetInt32("index", -1), 1);
	EXPECT_TRUE(message->HasInt64("when"));
	void* source = nullptr;
	EXPECT_EQ(message->FindPointer("source", &source), B_OK);
	EXPECT_EQ(source, menu.ItemAt(1));

	ASSERT_EQ(menu.SetTargetForItems(BMessenger(recorder.Get())), B_OK);
	ASSERT_EQ(menu.ItemAt(0)->Invoke(), B_OK);
	message = recorder->Take('ms01');
	ASSERT_TRUE(message.has_value());
	EXPECT_EQ(message->GetInt32("index", -1), 0);
	std::unique_ptr<BMenuItem> silent(Item("no message"));
	EXPECT_EQ(silent->Invoke(), B_BAD_VALUE);
}


// An item of a fixed content size that records where its content goes.
class BoxItem : public BMenuItem {
public:
	BoxItem(float width, float height)
		:
		BMenuItem("box", new BMessage('box ')),
		fWidth(width),
		fHeight(height)
	{
	}

	void GetContentSize(float* width, float* height) override
	{
		*width = fWidth;
		*height = fHeight;
	}

	void DrawContent() override
	{
		pen = Menu()->PenLocation();
		Menu()->SetHighColor(255, 0, 0);
		Menu()->FillRect(BRect(pen.x, pen.y, pen.x + fWidth - 1, pen.y + fHeight - 1));
		drawn++;
	}

	BPoint pen;
	int drawn = 0;

private:
	float fWidth;
	float fHeight;
};


TEST(MenuTest, ItemsAreLaidOutFromTheirContentSizes)
{
	BMenu menu("menu");
	auto* wide = new BoxItem(120, 30);
	auto* small = new BoxItem(10, 10);
	menu.AddItem(small);
	menu.AddItem(wide);
	float width, height;
	menu.GetPreferredSize(&width, &height);
	// Border, mark space, the widest content, right margin, border.
	EXPECT_EQ(width, 1 + 14 + 120 + 8 + 1 - 1);
	// Each frame is the content's height plus three rows, stacked under the
	// top border; the bottom border closes the menu.
	EXPECT_EQ(small->Frame(), BRect(1, 1, width - 1, 13));
	EXPECT_EQ(wide->Frame(), BRect(1, 14, width - 1, 46));
	EXPECT_EQ(height, 47);
	EXPECT_EQ(wide->ContentLocation(), BPoint(15, 14));
}


TEST(MenuTest, ALargerFontMakesLabelItemsTallerAndWider)
{
	BMenu menu("menu");
	menu.AddItem(Item("Some label"));
	float width, height;
	menu.GetPreferredSize(&width, &height);
	BFont font(be_plain_font);
	font.SetSize(24);
	menu.SetFont(&font, B_FONT_ALL);
	float bigWidth, bigHeight;
	menu.GetPreferredSize(&bigWidth, &bigHeight);
	EXPECT_GT(bigWidth, width);
	EXPECT_GT(bigHeight, height);
}

}	// namespace
