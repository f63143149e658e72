// Pop-up menus in their own windows: choosing by mouse and keys, closing
// without a choice, synchronous Go from plain and window threads, and the
// lifetime of menus that close or are deleted while open.
#include "ListsTestSupport.h"

#include <testsupport/Eventually.h>
#include <testsupport/MessageRecorder.h>
#include <testsupport/WindowCloser.h>

#include <Bitmap.h>
#include <Font.h>
#include <MenuWindow.h>
#include <PopUpMenu.h>
#include <MenuItem.h>
#include <Screen.h>
#include <SeparatorItem.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

using namespace liststest;

namespace {

constexpr uint32 kAction = 'ms01';

class PopUpMenuTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		menu = std::make_unique<BPopUpMenu>("QCLVMenu");
		const char* labels[] = {"Open", "Edit", nullptr, "Delete"};
		for (const char* label : labels) {
			if (label == nullptr) {
				menu->AddSeparatorItem();
				continue;
			}
			auto* message = new BMessage(kAction);
			message->AddString("label", label);
			menu->AddItem(new BMenuItem(label, message));
		}
		menu->SetTargetForItems(recorder.Get());
	}

	void TearDown() override
	{
		menu.reset();
		EXPECT_FALSE(window.IsValid()) << "deleting the menu closed its window";
	}

	// Opens asynchronously and returns the window's messenger.
	BMessenger OpenAsync(bool openAnyway = true)
	{
		EXPECT_EQ(menu->Go(BPoint(300, 200), true, openAnyway, true), nullptr);
		window = platform::PopUpWindowOf(menu.get());
		EXPECT_TRUE(window.IsValid());
		return window;
	}

	// The middle of item index, in the menu window's coordinates (the menu
	// fills its window).
	BPoint ItemPoint(int32 index)
	{
		BRect frame = menu->ItemAt(index)->Frame();
		return BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
	}

	void WaitClosed()
	{
		EXPECT_EVENTUALLY(!window.IsValid());
		EXPECT_FALSE(menu->IsOpen());
	}

	testsupport::ScopedRecorder recorder;
	std::unique_ptr<BPopUpMenu> menu;
	BMessenger window;
};


TEST_F(PopUpMenuTest, ClickOnAnItemDeliversItsMessageToTheTarget)
{
	OpenAsync();
	EXPECT_TRUE(menu->IsOpen());
	Click(window, ItemPoint(1));
	std::optional<BMessage> message = recorder->Take(kAction);
	ASSERT_TRUE(message.has_value());
	EXPECT_STREQ(message->GetString("label", ""), "Edit");
	EXPECT_EQ(message->GetInt32("index", -1), 1);
	void* source = nullptr;
	EXPECT_EQ(message->FindPointer("source", &source), B_OK);
	EXPECT_EQ(source, menu->ItemAt(1));
	WaitClosed();
	EXPECT_EQ(menu->FindMarked(), menu->ItemAt(1)) << "radio mode marks the choice";
	EXPECT_EQ(menu->Window(), nullptr) << "the menu survives its window";
}


TEST_F(PopUpMenuTest, ReleaseOfTheOpeningPressKeepsAnOpenAnywayMenuOpen)
{
	OpenAsync(true);
	// The button that opened the menu comes up over the first item.
	PostMouse(window, B_MOUSE_UP, ItemPoint(0));
	Sync(window);
	EXPECT_TRUE(menu->IsOpen());
	PostMouse(window, B_MOUSE_UP, BPoint(-20, -20));
	Sync(window);
	EXPECT_TRUE(menu->IsOpen());
	recorder->Sync();
	EXPECT_TRUE(recorder->TakeAll(kAction).empty());
	// A real click then chooses.
	Click(window, ItemPoint(3));
	EXPECT_TRUE(recorder->Take(kAction).has_value());
	WaitClosed();
}


TEST_F(PopUpMenuTest, ReleaseAwayFromTheMenuClosesAMenuThatIsNotToStayOpen)
{
	OpenAsync(false);
	PostMouse(window, B_MOUSE_UP, BPoint(-20, -20));
	WaitClosed();
	recorder->Sync();
	EXPECT_TRUE(recorder->TakeAll(kAction).empty());
}


TEST_F(PopUpMenuTest, DraggingOntoAnItemAndReleasingChoosesIt)
{
	OpenAsync(false);
	BPoint start = ItemPoint(0);
	PostMouse(window, B_MOUSE_MOVED, start);
	PostMouse(window, B_MOUSE_MOVED, ItemPoint(3));
	PostMouse(window, B_MOUSE_UP, ItemPoint(3));
	std::optional<BMessage> message = recorder->Take(kAction);
	ASSERT_TRUE(message.has_value());
	EXPECT_STREQ(message->GetString("label", ""), "Delete");
	WaitClosed();
}


TEST_F(PopUpMenuTest, SeparatorsAndDisabledItemsAreNotChosen)
{
	menu->ItemAt(0)->SetEnabled(false);
	OpenAsync();
	Click(window, ItemPoint(2));		// the separator
	Click(window, ItemPoint(0));		// disabled
	Sync(window);
	EXPECT_TRUE(menu->IsOpen());
	recorder->Sync();
	EXPECT_TRUE(recorder->TakeAll(kAction).empty());
	PostKey(window, "\x1b");
	WaitClosed();
}


// Ways to close a menu without a choice.
struct Closing {
	const char* name;
	void (*close)(const BMessenger& window, BRect menuBounds);
};

const Closing kClosings[] = {
	{"Escape", [](const BMessenger& window, BRect) { PostKey(window, "\x1b"); }},
	{"click outside", [](const BMessenger& window, BRect bounds) {
		Click(window, BPoint(bounds.right + 30, bounds.bottom + 30));
	}},
	{"display server closing it", [](const BMessenger& window, BRect) {
		window.SendMessage(B_QUIT_REQUESTED);
	}},
};


TEST_F(PopUpMenuTest, SynchronousGoReturnsNullWhenClosedWithoutAChoice)
{
	for (const Closing& closing : kClosings) {
		SCOPED_TRACE(closing.name);
		std::atomic<bool> returned = false;
		BMenuItem* chosen = menu->ItemAt(0);
		std::thread caller([&] {
			chosen = menu->Go(BPoint(10, 10), true, true, false);
			returned = true;
		});
		ASSERT_EVENTUALLY(platform::PopUpWindowOf(menu.get()).IsValid());
		window = platform::PopUpWindowOf(menu.get());
		closing.close(window, menu->ItemAt(3)->Frame().InsetByCopy(-1, -1));
		caller.join();
		EXPECT_TRUE(returned);
		EXPECT_EQ(chosen, nullptr);
		WaitClosed();
	}
	recorder->Sync();
	EXPECT_TRUE(recorder->TakeAll(kAction).empty());
}


TEST_F(PopUpMenuTest, KeysMoveTheHighlightPastSeparatorsAndEnterChooses)
{
	BMenuItem* chosen = nullptr;
	std::thread caller([&] { chosen = menu->Go(BPoint(10, 10), false, true, false); });
	ASSERT_EVENTUALLY(platform::PopUpWindowOf(menu.get()).IsValid());
	window = platform::PopUpWindowOf(menu.get());
	PostKey(window, "\x1f");	// Open
	PostKey(window, "\x1f");	// Edit
	PostKey(window, "\x1f");	// over the separator to Delete
	PostKey(window, "\n");
	caller.join();
	EXPECT_EQ(chosen, menu->ItemAt(3));
	WaitClosed();
	recorder->Sync();
	EXPECT_TRUE(recorder->TakeAll(kAction).empty()) << "not asked to deliver";
}


// A window whose handler opens a menu synchronously, as a column's mouse
// hook does.
class CallerWindow : public BWindow {
public:
	CallerWindow(BPopUpMenu* menu)
		:
		BWindow(BRect(0, 0, 99, 99), "caller", B_TITLED_WINDOW, 0),
		fMenu(menu)
	{
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == 'open') {
			chosen = fMenu->Go(BPoint(50, 50), true, false, false);
			done = true;
			return;
		}
		BWindow::MessageReceived(message);
	}

	std::atomic<BMenuItem*> chosen = nullptr;
	std::atomic<bool> done = false;

private:
	BPopUpMenu* fMenu;
};


TEST_F(PopUpMenuTest, SynchronousGoFromAWindowThreadDoesNotDeadlock)
{
	auto* caller = new CallerWindow(menu.get());
	testsupport::WindowPtr callerWindow(caller);
	caller->Show();
	BMessenger(caller).SendMessage('open');
	ASSERT_EVENTUALLY(platform::PopUpWindowOf(menu.get()).IsValid());
	window = platform::PopUpWindowOf(menu.get());
	// The menu's window runs while the caller's waits.
	Sync(window);
	Click(window, ItemPoint(0));
	ASSERT_EVENTUALLY(caller->done.load());
	EXPECT_EQ(caller->chosen.load(), menu->ItemAt(0));
	std::optional<BMessage> message = recorder->Take(kAction);
	ASSERT_TRUE(message.has_value());
	Sync(BMessenger(caller));
	WaitClosed();
}


TEST_F(PopUpMenuTest, GoOnAMenuThatIsOpenShowsNothingMore)
{
	OpenAsync();
	EXPECT_EQ(menu->Go(BPoint(0, 0), true, true, true), nullptr);
	EXPECT_EQ(platform::PopUpWindowOf(menu.get()), window);
	PostKey(window, "\x1b");
	WaitClosed();
}


TEST_F(PopUpMenuTest, DeletingAnOpenMenuClosesItsWindow)
{
	OpenAsync();
	menu.reset();
	EXPECT_FALSE(window.IsValid());
}


class CountedItem : public BMenuItem {
public:
	CountedItem(const char* label, std::atomic<int>* deleted)
		:
		BMenuItem(label, new BMessage(kAction)),
		fDeleted(deleted)
	{
	}

	~CountedItem() override { (*fDeleted)++; }

private:
	std::atomic<int>* fDeleted;
};


TEST_F(PopUpMenuTest, AnAutoDestructingMenuDeletesItselfWhenItCloses)
{
	std::atomic<int> deleted = 0;
	auto* own = new BPopUpMenu("own");
	own->AddItem(new CountedItem("one", &deleted));
	own->AddItem(new CountedItem("two", &deleted));
	own->SetTargetForItems(recorder.Get());
	own->SetAsyncAutoDestruct(true);
	BRect second = own->ItemAt(1)->Frame();
	own->Go(BPoint(0, 0), true, true, true);
	window = platform::PopUpWindowOf(own);
	Click(window, BPoint(second.left + 5, second.top + 3));
	EXPECT_TRUE(recorder->Take(kAction).has_value());
	EXPECT_EVENTUALLY(deleted.load() == 2);
	EXPECT_EVENTUALLY(!window.IsValid());
}


// An item with content of its own, drawn where the menu's pen is.
class SwatchItem : public BMenuItem {
public:
	SwatchItem() : BMenuItem("swatch", new BMessage(kAction)) {}

	void GetContentSize(float* width, float* height) override
	{
		*width = 40;
		*height = 30;
	}

	void DrawContent() override
	{
		BPoint pen = Menu()->PenLocation();
		penX = pen.x;
		penY = pen.y;
		Menu()->SetHighColor(0, 160, 0);
		Menu()->FillRect(BRect(pen.x, pen.y, pen.x + 39, pen.y + 29));
	}

	std::atomic<float> penX = -1;
	std::atomic<float> penY = -1;
};


TEST_F(PopUpMenuTest, CustomContentSizeLaysOutTheItemAndDrawContentPaintsAtThePen)
{
	auto* swatch = new SwatchItem();
	menu->AddItem(swatch, 0);
	float width, height;
	menu->GetPreferredSize(&width, &height);
	BRect frame = swatch->Frame();
	EXPECT_EQ(frame.Height() + 1, 30 + 3);
	EXPECT_EQ(width, 1 + 14 + 40 + 8 + 1 - 1);

	OpenAsync();
	BLooper* looper = nullptr;
	window.Target(&looper);
	QImage image = platform::WindowBuffer(static_cast<BWindow*>(looper));
	ASSERT_FALSE(image.isNull());
	EXPECT_EQ(swatch->penX.load(), swatch->ContentLocation().x);
	EXPECT_EQ(swatch->penY.load(), swatch->ContentLocation().y);
	EXPECT_EQ(swatch->ContentLocation(), BPoint(frame.left + 14, frame.top));
	rgb_color green = make_color(0, 160, 0);
	EXPECT_EQ(PixelAt(image, frame.left + 14, frame.top), green);
	EXPECT_EQ(PixelAt(image, frame.left + 14 + 39, frame.top + 29), green);
	EXPECT_NE(PixelAt(image, frame.left + 14 + 40, frame.top + 29), green);
	EXPECT_EQ(image.width(), int((width + 1) * image.devicePixelRatio()));
	PostKey(window, "\x1b");
	WaitClosed();
}

}	// namespace


namespace {

// A pop-up whose last item opens a submenu.
class SubmenuTest : public PopUpMenuTest {
protected:
	void SetUp() override
	{
		PopUpMenuTest::SetUp();
		submenu = new BMenu("More");
		submenu->AddItem(new BMenuItem("Shallow", new BMessage('shal')));
		submenu->AddItem(new BMenuItem("Deep", new BMessage('deep')));
		submenu->SetTargetForItems(recorder.Get());
		menu->AddItem(submenu);
	}

	// Waits for the window of the open submenu.
	BMessenger ChildWindow()
	{
		BMessenger child;
		(void)testsupport::WaitUntil([&] {
			BMessenger top = platform::PopUpWindowOf(menu.get());
			if (!top.LockTarget())
				return false;
			BLooper* looper = nullptr;
			top.Target(&looper);
			child = static_cast<platform::MenuWindow*>(looper)->SubmenuWindow();
			looper->Unlock();
			return child.IsValid();
		});
		return child;
	}

	BPoint SubItemPoint(int32 index)
	{
		BRect frame = submenu->ItemAt(index)->Frame();
		return BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
	}

	BMenu* submenu = nullptr;
};


TEST_F(SubmenuTest, ChoosingTheSubmenusItemOpensItAndAChoiceThereEndsEverything)
{
	BMenuItem* chosen = nullptr;
	std::thread caller([&] { chosen = menu->Go(BPoint(10, 10), true, true, false); });
	ASSERT_EVENTUALLY(platform::PopUpWindowOf(menu.get()).IsValid());
	window = platform::PopUpWindowOf(menu.get());
	Click(window, ItemPoint(4));
	BMessenger child = ChildWindow();
	ASSERT_TRUE(child.IsValid());
	EXPECT_TRUE(menu->IsOpen()) << "opening a submenu is no choice";
	Click(child, SubItemPoint(1));
	caller.join();
	EXPECT_EQ(chosen, submenu->ItemAt(1));
	EXPECT_TRUE(recorder->Take('deep').has_value());
	WaitClosed();
	EXPECT_EVENTUALLY(!child.IsValid());
	EXPECT_EQ(submenu->Window(), nullptr);
}


TEST_F(SubmenuTest, KeysOpenTheSubmenuAndEscapeThereClosesOnlyThatLevel)
{
	OpenAsync();
	PostKey(window, "\x1e");	// up: wraps round to "More"
	PostKey(window, "\x1d");	// right: opens it
	BMessenger child = ChildWindow();
	ASSERT_TRUE(child.IsValid());
	PostKey(child, "\x1b");
	EXPECT_EVENTUALLY(!child.IsValid());
	Sync(window);
	EXPECT_TRUE(menu->IsOpen());
	PostKey(window, "\x1d");	// and again
	child = ChildWindow();
	ASSERT_TRUE(child.IsValid());
	PostKey(child, "\x1c");		// left closes it too
	EXPECT_EVENTUALLY(!child.IsValid());
	PostKey(window, "\x1b");
	WaitClosed();
	recorder->Sync();
	EXPECT_TRUE(recorder->TakeAll('deep').empty());
}


TEST_F(SubmenuTest, DeletingTheMenuClosesTheSubmenusWindowToo)
{
	OpenAsync();
	Click(window, ItemPoint(4));
	BMessenger child = ChildWindow();
	ASSERT_TRUE(child.IsValid());
	menu.reset();
	EXPECT_FALSE(child.IsValid());
}

}	// namespace


namespace {

TEST_F(PopUpMenuTest, AMenuOpenedNearTheScreensEdgeStaysOnScreen)
{
	BRect screen = BScreen().Frame();
	menu->Go(screen.RightBottom() - BPoint(5, 5), true, true, true);
	window = platform::PopUpWindowOf(menu.get());
	ASSERT_TRUE(window.LockTarget());
	BLooper* looper = nullptr;
	window.Target(&looper);
	BRect frame = static_cast<BWindow*>(looper)->Frame();
	looper->Unlock();
	EXPECT_TRUE(screen.Contains(frame)) << frame;
	EXPECT_EQ(frame.right, screen.right);
	EXPECT_EQ(frame.bottom, screen.bottom);
	PostKey(window, "\x1b");
	WaitClosed();
}

}	// namespace


namespace {

// Measures and draws as the system's icon menu item does: an icon at the
// pen's x two rows below the frame's top, the label after it on a baseline
// at the pen's y plus the ascent plus two.
class IconLabelItem : public BMenuItem {
public:
	IconLabelItem(const char* label)
		:
		BMenuItem(label, new BMessage(kAction)),
		fIcon(BRect(0, 0, 15, 15), B_RGBA32)
	{
		auto* bits = static_cast<uint8*>(fIcon.Bits());
		for (int32 i = 0; i < fIcon.BitsLength(); i += 4) {
			bits[i] = 0;			// blue
			bits[i + 1] = 0;		// green
			bits[i + 2] = 255;		// red
			bits[i + 3] = 255;
		}
		be_plain_font->GetHeight(&fHeight);
	}

	void GetContentSize(float* width, float* height) override
	{
		float line = fHeight.ascent + fHeight.descent + fHeight.leading;
		*width = 15 + be_plain_font->StringWidth(Label()) + 5 + 16 + 2;
		*height = std::max(15.0f, line) + 2;
	}

	void DrawContent() override
	{
		BMenu* menu = Menu();
		BRect frame = Frame();
		BPoint pen = menu->PenLocation();
		menu->SetDrawingMode(B_OP_ALPHA);
		frame.OffsetBy(0, 2);
		frame.left = pen.x;
		menu->DrawBitmap(&fIcon, BRect(frame.left, frame.top, frame.left + 15,
			frame.top + 15));
		menu->MovePenTo(pen.x + 15 + 2, pen.y + fHeight.ascent + 2);
		menu->SetDrawingMode(B_OP_OVER);
		menu->DrawString(Label());
	}

private:
	BBitmap fIcon;
	font_height fHeight;
};


TEST_F(PopUpMenuTest, AnIconItemDrawsItsIconAndLabelAtThePen)
{
	auto* item = new IconLabelItem("MMMM");
	menu->AddItem(item, 0);
	OpenAsync();
	BLooper* looper = nullptr;
	window.Target(&looper);
	QImage image = platform::WindowBuffer(static_cast<BWindow*>(looper));
	ASSERT_FALSE(image.isNull());
	BPoint content = item->ContentLocation();
	EXPECT_EQ(PixelAt(image, content.x, content.y + 2), make_color(255, 0, 0));
	EXPECT_EQ(PixelAt(image, content.x + 15, content.y + 17), make_color(255, 0, 0));
	EXPECT_NE(PixelAt(image, content.x + 16, content.y + 10), make_color(255, 0, 0));
	int dark = 0;
	for (float x = content.x + 17; x < content.x + 60; x++) {
		for (float y = content.y + 2; y < content.y + 18; y++) {
			if (PixelAt(image, x, y).red < 100)
				dark++;
		}
	}
	EXPECT_GT(dark, 20) << "the label follows the icon";
	PostKey(window, "\x1b");
	WaitClosed();
}

}	// namespace
