// The plain list view in a running window: selection and invocation
// messages, mouse and keys, Update calls and drawing into the buffer.
#include "ListsTestItems.h"
#include "ListsTestSupport.h"

#include <testsupport/MessageRecorder.h>
#include <testsupport/WindowCloser.h>

#include <ListView.h>
#include <StringItem.h>

#include <memory>
#include <vector>

using namespace liststest;

namespace {

constexpr uint32 kSelect = 'sele';
constexpr uint32 kInvoke = 'invo';

std::vector<int32>
Indices(const BMessage& message)
{
	std::vector<int32> indices;
	int32 index;
	for (int32 i = 0; message.FindInt32("index", i, &index) == B_OK; i++)
		indices.push_back(index);
	return indices;
}


class ListViewTest : public ::testing::Test {
public:
	void Build(list_view_type type, int count)
	{
		recorder = testsupport::ScopedRecorder();
		window = MakeWindow();
		list = new BListView(BRect(10, 10, 209, 189), "list", type);
		list->SetSelectionMessage(new BMessage(kSelect));
		list->SetInvocationMessage(new BMessage(kInvoke));
		list->SetTarget(recorder.Get());
		for (int i = 0; i < count; i++) {
			items.push_back(std::make_unique<ColorItem>(
				make_color(uint8(20 + 10 * i), 100, 200)));
			list->AddItem(items.back().get());
		}
		window->AddChild(list);
		window->Show();
		messenger = BMessenger(window.get());
	}

	// The middle of a shown item, in window coordinates.
	BPoint ItemPoint(int32 index)
	{
		window->Lock();
		BRect frame = list->ItemFrame(index);
		BPoint point = list->ConvertToWindow(
			BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2));
		window->Unlock();
		return point;
	}

	std::vector<int32> Selection()
	{
		window->Lock();
		std::vector<int32> selection;
		for (int32 i = 0; list->CurrentSelection(i) >= 0; i++)
			selection.push_back(list->CurrentSelection(i));
		window->Unlock();
		return selection;
	}

	// Destroyed last: the list does not own its items.
	std::vector<std::unique_ptr<ColorItem>> items;
	testsupport::ScopedRecorder recorder;
	testsupport::WindowPtr window;
	BListView* list = nullptr;
	BMessenger messenger;
};


TEST_F(ListViewTest, ClickSendsSelectionMessageWithIndexWhenAndSource)
{
	Build(B_SINGLE_SELECTION_LIST, 5);
	Click(messenger, ItemPoint(3));
	std::optional<BMessage> message = recorder->Take(kSelect);
	ASSERT_TRUE(message.has_value());
	EXPECT_EQ(Indices(*message), std::vector<int32>({3}));
	EXPECT_TRUE(message->HasInt64("when"));
	void* source = nullptr;
	ASSERT_EQ(message->FindPointer("source", &source), B_OK);
	EXPECT_EQ(source, list);
	EXPECT_EQ(Selection(), std::vector<int32>({3}));
}


TEST_F(ListViewTest, ClickingTheSelectedItemAgainSendsNoSecondSelection)
{
	Build(B_SINGLE_SELECTION_LIST, 3);
	Click(messenger, ItemPoint(1));
	ASSERT_TRUE(recorder->Take(kSelect).has_value());
	// A later single click, not a double click: nothing changes.
	snooze(1000);
	PostMouse(messenger, B_MOUSE_DOWN, ItemPoint(1), 1);
	PostMouse(messenger, B_MOUSE_UP, ItemPoint(1), 1);
	Sync(messenger);
	recorder->Sync();
	EXPECT_TRUE(recorder->TakeAll(kSelect).empty());
	EXPECT_TRUE(recorder->TakeAll(kInvoke).empty());
}


TEST_F(ListViewTest, EnterAndDoubleClickInvokeWithTheSelectedIndex)
{
	struct Case {
		const char* name;
		void (*act)(ListViewTest& test);
	};
	const Case cases[] = {
		{"Enter", [](ListViewTest& test) {
			Click(test.messenger, test.ItemPoint(2));
			PostKey(test.messenger, "\n");
		}},
		{"double click", [](ListViewTest& test) {
			Click(test.messenger, test.ItemPoint(2), 1);
			Click(test.messenger, test.ItemPoint(2), 2);
		}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		items.clear();
		Build(B_SINGLE_SELECTION_LIST, 4);
		c.act(*this);
		std::optional<BMessage> message = recorder->Take(kInvoke);
		ASSERT_TRUE(message.has_value());
		EXPECT_EQ(Indices(*message), std::vector<int32>({2}));
		void* source = nullptr;
		EXPECT_EQ(message->FindPointer("source", &source), B_OK);
		EXPECT_EQ(source, list);
		window.reset();
	}
}


TEST_F(ListViewTest, DoubleClickSpreadOverTwoItemsDoesNotInvoke)
{
	Build(B_SINGLE_SELECTION_LIST, 4);
	Click(messenger, ItemPoint(1), 1);
	Click(messenger, ItemPoint(2), 2);
	Sync(messenger);
	recorder->Sync();
	EXPECT_TRUE(recorder->TakeAll(kInvoke).empty());
	EXPECT_EQ(Selection(), std::vector<int32>({2}));
}


TEST_F(ListViewTest, EnterWithNothingSelectedInvokesNothing)
{
	Build(B_SINGLE_SELECTION_LIST, 3);
	window->Lock();
	list->MakeFocus(true);
	window->Unlock();
	PostKey(messenger, "\n");
	Sync(messenger);
	recorder->Sync();
	EXPECT_TRUE(recorder->TakeAll(kInvoke).empty());
}


TEST_F(ListViewTest, ArrowKeysMoveTheSelectionAndStopAtTheEnds)
{
	Build(B_SINGLE_SELECTION_LIST, 3);
	Click(messenger, ItemPoint(1));
	PostKey(messenger, "\x1f");		// down
	PostKey(messenger, "\x1f");		// down, at the end already
	Sync(messenger);
	EXPECT_EQ(Selection(), std::vector<int32>({2}));
	PostKey(messenger, "\x1e");		// up
	PostKey(messenger, "\x1e");
	PostKey(messenger, "\x1e");
	Sync(messenger);
	EXPECT_EQ(Selection(), std::vector<int32>({0}));
	recorder->Sync();
	std::vector<BMessage> selections = recorder->TakeAll(kSelect);
	std::vector<int32> reported;
	for (const BMessage& message : selections)
		reported.push_back(Indices(message).at(0));
	// One message per change, none for the moves that hit an end.
	EXPECT_EQ(reported, std::vector<int32>({1, 2, 1, 0}));
}


TEST_F(ListViewTest, MultipleListExtendsWithShiftAndTogglesWithCommand)
{
	Build(B_MULTIPLE_SELECTION_LIST, 6);
	Click(messenger, ItemPoint(1));
	Click(messenger, ItemPoint(4), 1, B_SHIFT_KEY);
	Sync(messenger);
	EXPECT_EQ(Selection(), std::vector<int32>({1, 2, 3, 4}));
	Click(messenger, ItemPoint(2), 1, B_COMMAND_KEY);
	Sync(messenger);
	EXPECT_EQ(Selection(), std::vector<int32>({1, 3, 4}));
	recorder->Sync();
	std::vector<BMessage> selections = recorder->TakeAll(kSelect);
	ASSERT_FALSE(selections.empty());
	EXPECT_EQ(Indices(selections.back()), std::vector<int32>({1, 3, 4}));
	// A plain click starts over.
	Click(messenger, ItemPoint(5));
	Sync(messenger);
	EXPECT_EQ(Selection(), std::vector<int32>({5}));
}


TEST_F(ListViewTest, SingleListKeepsOneSelectionWhateverIsAsked)
{
	Build(B_SINGLE_SELECTION_LIST, 5);
	window->Lock();
	list->Select(1);
	list->Select(3, true);
	list->Select(0, 4, true);
	window->Unlock();
	EXPECT_EQ(Selection().size(), 1u);
}


TEST_F(ListViewTest, RemovingTheSelectedItemReportsTheChange)
{
	Build(B_SINGLE_SELECTION_LIST, 3);
	window->Lock();
	list->Select(1);
	window->Unlock();
	ASSERT_TRUE(recorder->Take(kSelect).has_value());
	window->Lock();
	EXPECT_EQ(list->RemoveItem(1), items[1].get());
	EXPECT_EQ(list->CurrentSelection(), -1);
	EXPECT_EQ(list->CountItems(), 2);
	EXPECT_FALSE(items[1]->IsSelected());
	window->Unlock();
	std::optional<BMessage> message = recorder->Take(kSelect);
	ASSERT_TRUE(message.has_value());
	EXPECT_TRUE(Indices(*message).empty());
}


TEST_F(ListViewTest, ItemsAreUpdatedWithTheOwnersFontOnAttachAndOnAdd)
{
	recorder = testsupport::ScopedRecorder();
	window = MakeWindow();
	list = new BListView(BRect(10, 10, 209, 189), "list");
	BFont font(be_plain_font);
	font.SetSize(20);
	list->SetFont(&font);
	items.push_back(std::make_unique<ColorItem>(make_color(1, 2, 3)));
	list->AddItem(items[0].get());
	EXPECT_EQ(items[0]->updates, 0) << "no window, no font to measure with";

	window->AddChild(list);
	window->Lock();
	EXPECT_EQ(items[0]->updates, 1);
	EXPECT_EQ(items[0]->lastOwner, list);
	EXPECT_EQ(items[0]->lastFontSize, 20);
	items.push_back(std::make_unique<ColorItem>(make_color(1, 2, 3)));
	list->AddItem(items[1].get(), 0);
	EXPECT_EQ(items[1]->updates, 1);
	EXPECT_EQ(list->IndexOf(items[0].get()), 1);
	window->Unlock();
}


TEST_F(ListViewTest, ItemsAreDrawnAtTheirFramesOverTheViewColour)
{
	Build(B_SINGLE_SELECTION_LIST, 4);
	window->Lock();
	list->Select(2);
	BRect frames[4];
	for (int32 i = 0; i < 4; i++)
		frames[i] = list->ConvertToWindow(list->ItemFrame(i));
	window->Unlock();
	BPoint below(frames[3].left + 5, frames[3].bottom + 5);
	EXPECT_EQ(frames[1], BRect(10, 30, 209, 49)) << "20-unit items stack from the top";

	QImage image = platform::WindowBuffer(window.get());
	ASSERT_FALSE(image.isNull());
	for (int32 i = 0; i < 4; i++) {
		SCOPED_TRACE(i);
		rgb_color expected = i == 2 ? items[i]->selectedColor : items[i]->color;
		EXPECT_EQ(PixelAt(image, frames[i].left, frames[i].top), expected);
		EXPECT_EQ(PixelAt(image, frames[i].right, frames[i].bottom), expected);
	}
	EXPECT_EQ(PixelAt(image, below.x, below.y), ui_color(B_LIST_BACKGROUND_COLOR));
	window->Lock();
	EXPECT_FALSE(items[0]->lastComplete) << "the list erased the background already";
	window->Unlock();
}


TEST_F(ListViewTest, IndexOfPointFindsItemsOfMixedHeights)
{
	recorder = testsupport::ScopedRecorder();
	window = MakeWindow();
	list = new BListView(BRect(0, 0, 99, 99), "list");
	const float heights[] = {10, 25, 5, 40};
	for (float height : heights) {
		items.push_back(std::make_unique<ColorItem>(make_color(0, 0, 0), height));
		list->AddItem(items.back().get());
	}
	window->AddChild(list);
	window->Lock();
	struct { float y; int32 index; } cases[] = {
		{0, 0}, {9, 0}, {10, 1}, {34, 1}, {35, 2}, {39, 2}, {40, 3}, {79, 3}, {80, -1},
		{-1, -1},
	};
	for (auto c : cases) {
		SCOPED_TRACE(c.y);
		EXPECT_EQ(list->IndexOf(BPoint(5, c.y)), c.index);
	}
	EXPECT_EQ(list->ItemFrame(2), BRect(0, 35, 99, 39));
	window->Unlock();
}


TEST_F(ListViewTest, FramesStayStackedThroughInsertsAndRemovalsAnywhere)
{
	recorder = testsupport::ScopedRecorder();
	window = MakeWindow();
	list = new BListView(BRect(0, 0, 99, 99), "list");
	window->AddChild(list);
	window->Lock();
	auto add = [&](float height) {
		items.push_back(std::make_unique<ColorItem>(make_color(0, 0, 0), height));
		return items.back().get();
	};
	list->AddItem(add(10));
	list->AddItem(add(20));
	list->AddItem(add(7), 1);
	list->AddList({add(3), add(12)}, 0);
	list->RemoveItem(2);
	list->AddItem(add(5), list->CountItems());
	list->RemoveItems(0, 1);
	items[0]->fixedHeight = 33;
	items[0]->SetHeight(33);
	list->InvalidateItem(list->IndexOf(items[0].get()));
	float top = 0;
	for (int32 i = 0; i < list->CountItems(); i++) {
		SCOPED_TRACE(i);
		BRect frame = list->ItemFrame(i);
		EXPECT_EQ(frame.top, top);
		EXPECT_EQ(frame.Height() + 1, list->ItemAt(i)->Height());
		EXPECT_EQ(list->IndexOf(BPoint(1, frame.bottom)), i);
		top += list->ItemAt(i)->Height();
	}
	EXPECT_EQ(list->IndexOf(BPoint(1, top)), -1);
	window->Unlock();
}


TEST_F(ListViewTest, ANewFontUpdatesEveryItem)
{
	Build(B_SINGLE_SELECTION_LIST, 3);
	BFont font(be_plain_font);
	font.SetSize(17);
	window->Lock();
	list->SetFont(&font);
	for (auto& item : items) {
		EXPECT_EQ(item->updates, 2);
		EXPECT_EQ(item->lastFontSize, 17);
	}
	window->Unlock();
}


TEST(StringItemTest, DrawsItsTextInsideItsFrame)
{
	BStringItem item("MMMMMMMM");
	testsupport::WindowPtr window = MakeWindow();
	auto* list = new BListView(BRect(0, 0, 199, 99), "list");
	list->AddItem(&item);
	window->AddChild(list);
	window->Lock();
	BRect frame = list->ItemFrame(0);
	font_height fh;
	be_plain_font->GetHeight(&fh);
	EXPECT_GE(item.Height(), fh.ascent + fh.descent);
	window->Unlock();
	QImage image = platform::WindowBuffer(window.get());
	int dark = 0;
	for (float y = frame.top; y <= frame.bottom; y++) {
		for (float x = frame.left; x <= frame.right; x++) {
			if (PixelAt(image, x, y).red < 128)
				dark++;
		}
	}
	EXPECT_GT(dark, 20) << "the text is in the item's frame";
	// Nothing is drawn below the item.
	for (float x = 0; x < 200; x++)
		ASSERT_EQ(PixelAt(image, x, frame.bottom + 3), ui_color(B_LIST_BACKGROUND_COLOR));
	window.reset();
}

}	// namespace
