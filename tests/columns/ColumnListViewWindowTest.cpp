// BColumnListView in a real window: input posted as the display server
// would post it, results read from the window's buffer and from a real
// looper that receives the invocation messages.
#include "ColumnsTestSupport.h"

#include <testsupport/MessageRecorder.h>
#include <testsupport/WindowCloser.h>

#include <AppDefs.h>
#include <MenuItem.h>
#include <PopUpMenu.h>
#include <Bitmap.h>
#include <BitmapColumn.h>
#include <BitmapField.h>
#include <Message.h>
#include <MessageGeometry.h>
#include <Messenger.h>
#include <Window.h>
#include <WindowTesting.h>

#include "ColumnHeaderViewPrivate.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstring>
#include <vector>

using namespace columns_test;

namespace {

const uint32 kInvoked = FourCC("invk");


// What a column that wants events saw when the button went down.
struct PressRecord {
	int calls = 0;
	BRow* row = nullptr;
	BField* field = nullptr;
	BRect fieldRect;
	BPoint point;
	uint32 buttons = 0;
	bool rowWasSelected = true;
	int32 selectedBefore = -1;
};


class EventColumn : public BStringColumn {
public:
	EventColumn(PressRecord* record)
		:
		BStringColumn("Events", 150, 50, 300, B_TRUNCATE_END),
		fRecord(record)
	{
		SetWantsEvents(true);
	}

	void MouseDown(BColumnListView* parent, BRow* row, BField* field, BRect fieldRect,
		BPoint point, uint32 buttons) override
	{
		fRecord->calls++;
		fRecord->row = row;
		fRecord->field = field;
		fRecord->fieldRect = fieldRect;
		fRecord->point = point;
		fRecord->buttons = buttons;
		fRecord->rowWasSelected = row->IsSelected();
		fRecord->selectedBefore = 0;
		for (BRow* each = parent->CurrentSelection(); each != nullptr;
				each = parent->CurrentSelection(each))
			fRecord->selectedBefore++;
	}

private:
	PressRecord* fRecord;
};


// A subclass that takes Home and End itself, as the system's result view does.
class KeyedList : public BColumnListView {
public:
	KeyedList(BRect frame)
		:
		BColumnListView(frame, "keyed", B_FOLLOW_ALL_SIDES, B_WILL_DRAW, B_NO_BORDER)
	{
	}

	void KeyDown(const char* bytes, int32 numBytes) override
	{
		if (numBytes > 0 && (bytes[0] == B_HOME || bytes[0] == B_END)) {
			keys.push_back(bytes[0]);
			return;
		}
		BColumnListView::KeyDown(bytes, numBytes);
	}

	std::vector<char> keys;
};


class ListWindow : public ::testing::Test {
protected:
	void SetUp() override
	{
		fWindow.reset(new BWindow(BRect(40, 40, 439, 339), "columns", B_TITLED_WINDOW, 0));
		fList = new KeyedList(fWindow->Bounds());
		fName = new EventColumn(&fPress);
		fNumber = new BIntegerColumn("Number", 80, 40, 120, B_ALIGN_RIGHT);
		fList->AddColumn(fName, 0);
		fList->AddColumn(fNumber, 1);
		fList->SetColor(B_COLOR_BACKGROUND, make_color(255, 255, 255));
		fWindow->Lock();
		fWindow->AddChild(fList);
		fWindow->Unlock();
		fWindow->Show();
	}

	void AddRows(int count)
	{
		fWindow->Lock();
		for (int i = 0; i < count; i++) {
			std::string name = "row " + std::to_string(i);
			fList->AddRow(MakeRow(name.c_str(), i, 20));
		}
		fWindow->Unlock();
	}

	void Send(BMessage& message)
	{
		// Returns once the window has handled the message: nobody replies to
		// input, so B_BAD_REPLY is the expected answer.
		BMessage reply;
		status_t status = BMessenger(fWindow.get()).SendMessage(&message, &reply);
		ASSERT_TRUE(status == B_OK || status == B_BAD_REPLY) << status;
	}

	// A point of view, in the window's coordinates.
	BPoint InWindow(BView* view, BPoint point)
	{
		fWindow->Lock();
		BPoint result = view->ConvertToWindow(point);
		fWindow->Unlock();
		return result;
	}

	void Mouse(uint32 what, BPoint windowPoint, uint32 buttons, uint32 modifiers = 0,
		int32 clicks = 1)
	{
		BMessage message(what);
		AddPoint(&message, "where", windowPoint);
		message.AddInt32("buttons", int32(buttons));
		message.AddInt32("modifiers", int32(modifiers));
		if (what == B_MOUSE_DOWN)
			message.AddInt32("clicks", clicks);
		Send(message);
	}

	void Click(BView* view, BPoint point, uint32 buttons = B_PRIMARY_MOUSE_BUTTON,
		uint32 modifiers = 0, int32 clicks = 1)
	{
		BPoint where = InWindow(view, point);
		Mouse(B_MOUSE_DOWN, where, buttons, modifiers, clicks);
		Mouse(B_MOUSE_UP, where, 0, modifiers);
	}

	void Key(char byte, uint32 modifiers = 0)
	{
		BMessage message(B_KEY_DOWN);
		char bytes[2] = {byte, '\0'};
		message.AddString("bytes", bytes);
		message.AddInt32("key", 0);
		message.AddInt32("modifiers", int32(modifiers));
		message.AddInt32("raw_char", byte);
		Send(message);
	}

	void Invocation()
	{
		fWindow->Lock();
		fList->SetInvocationMessage(new BMessage(kInvoked));
		fList->SetTarget(fRecorder.Get());
		fWindow->Unlock();
	}

	// Declared first, so that it goes after the window.
	testsupport::ScopedRecorder fRecorder;
	testsupport::WindowPtr fWindow;
	KeyedList* fList = nullptr;
	EventColumn* fName = nullptr;
	BIntegerColumn* fNumber = nullptr;
	PressRecord fPress;
};


// Whether any pixel of rect (window coordinates) is darker than light grey.
bool
HasInk(const QImage& image, BRect rect)
{
	qreal ratio = image.devicePixelRatio();
	for (int y = int(rect.top * ratio); y <= int(rect.bottom * ratio); y++) {
		for (int x = int(rect.left * ratio); x <= int(rect.right * ratio); x++) {
			QColor color = image.pixelColor(x, y);
			if (color.red() < 160 && color.green() < 160 && color.blue() < 160)
				return true;
		}
	}
	return false;
}

}	// namespace


TEST_F(ListWindow, EnterInvokesTheSelectionThroughTheInnerView)
{
	AddRows(5);
	Invocation();
	fWindow->Lock();
	fList->AddToSelection(fList->RowAt(2));
	fList->MakeFocus(true);
	EXPECT_TRUE(fList->ScrollView()->IsFocus());
	fWindow->Unlock();
	Key(B_ENTER);
	EXPECT_TRUE(fRecorder->WaitFor(kInvoked, 1));
}


TEST_F(ListWindow, DoubleClickInvokesButTwoSingleClicksDoNot)
{
	AddRows(5);
	Invocation();
	BView* rows = fList->ScrollView();
	Click(rows, BPoint(30, 30));
	Click(rows, BPoint(30, 30));
	Click(rows, BPoint(30, 30), B_PRIMARY_MOUSE_BUTTON, 0, 2);
	EXPECT_TRUE(fRecorder->WaitFor(kInvoked, 1));
	fWindow->Lock();
	EXPECT_EQ(Selection(*fList), "row 1");
	fWindow->Unlock();
	// A double click whose first click hit another row does not invoke.
	Click(rows, BPoint(30, 50));
	Click(rows, BPoint(30, 70), B_PRIMARY_MOUSE_BUTTON, 0, 2);
	// The list posts before the click returns, so once the recorder is in
	// step any invocation has arrived.
	fRecorder->Sync();
	EXPECT_EQ(fRecorder->Count(kInvoked), 1u);
}


TEST_F(ListWindow, HomeAndEndReachTheSubclassKeyDownAndArrowsMoveTheFocus)
{
	AddRows(4);
	fWindow->Lock();
	fList->MakeFocus(true);
	fWindow->Unlock();
	Key(B_HOME);
	Key(B_END);
	Key(B_DOWN_ARROW);
	Key(B_DOWN_ARROW);
	Key(B_DOWN_ARROW, B_SHIFT_KEY);
	fWindow->Lock();
	EXPECT_EQ(fList->keys, (std::vector<char>{B_HOME, B_END}));
	EXPECT_EQ(fList->IndexOf(fList->FocusRow()), 2);
	EXPECT_EQ(Selection(*fList), "row 1 row 2");
	fWindow->Unlock();
	Key(B_UP_ARROW);
	Key(B_SPACE);
	fWindow->Lock();
	EXPECT_EQ(Selection(*fList), "");
	EXPECT_EQ(fList->IndexOf(fList->FocusRow()), 1);
	fWindow->Unlock();
}


TEST_F(ListWindow, ColumnMouseDownComesFirstWithButtonOneAndScrollViewPoint)
{
	AddRows(40);
	fWindow->Lock();
	fList->AddToSelection(fList->RowAt(0));
	fList->AddToSelection(fList->RowAt(1));
	// Scrolled, so that the row view's coordinates differ from the window's.
	fList->ScrollView()->ScrollTo(BPoint(0, 100));
	fWindow->Unlock();

	BPoint point(40, 110);	// row 5 in the row view's coordinates
	Click(fList->ScrollView(), point, B_SECONDARY_MOUSE_BUTTON);

	fWindow->Lock();
	EXPECT_EQ(fPress.calls, 1);
	EXPECT_EQ(fPress.buttons, 1u);
	EXPECT_EQ(fPress.point, point);
	EXPECT_EQ(fPress.row, fList->RowAt(5));
	EXPECT_EQ(fPress.field, fList->RowAt(5)->GetField(0));
	EXPECT_EQ(fPress.fieldRect, BRect(0, 100, 149, 119));
	EXPECT_FALSE(fPress.rowWasSelected);
	EXPECT_EQ(fPress.selectedBefore, 2);
	// Then the click selected that row alone.
	EXPECT_EQ(Selection(*fList), "row 5");
	fWindow->Unlock();

	// A column that does not want events is not called.
	Click(fList->ScrollView(), BPoint(170, 110));
	fWindow->Lock();
	EXPECT_EQ(fPress.calls, 1);
	fWindow->Unlock();
}


TEST_F(ListWindow, FieldOfAnotherKindIsNotDrawn)
{
	fWindow->Lock();
	auto* right = new BRow(20);
	right->SetField(new BStringField("WWWW"), 0);
	right->SetField(new BIntegerField(8888), 1);
	fList->AddRow(right);
	auto* wrong = new BRow(20);
	wrong->SetField(new BIntegerField(8888), 0);
	wrong->SetField(new BStringField("WWWW"), 1);
	fList->AddRow(wrong);
	BRect rightName, rightNumber, wrongName, wrongNumber;
	BView* rows = fList->ScrollView();
	auto cell = [&](int32 index, float left, float right) {
		BRect rect;
		fList->GetRowRect(fList->RowAt(index), &rect);
		rect.left = left + 1;
		rect.right = right - 1;
		rect.bottom -= 1;	// leave the divider line out
		return rows->ConvertToWindow(rect);
	};
	rightName = cell(0, 0, 149);
	rightNumber = cell(0, 150, 229);
	wrongName = cell(1, 0, 149);
	wrongNumber = cell(1, 150, 229);
	fWindow->Unlock();

	QImage image = platform::WindowBuffer(fWindow.get());
	ASSERT_FALSE(image.isNull());
	EXPECT_TRUE(HasInk(image, rightName));
	EXPECT_TRUE(HasInk(image, rightNumber));
	EXPECT_FALSE(HasInk(image, wrongName));
	EXPECT_FALSE(HasInk(image, wrongNumber));
}


TEST_F(ListWindow, HeaderDragKeepsWidthWithinLimits)
{
	BView* header = fList->HeaderView();
	// The name column's right edge is at 150; its limits are 50 and 300.
	BPoint edge = InWindow(header, BPoint(150, 5));
	Mouse(B_MOUSE_DOWN, edge, B_PRIMARY_MOUSE_BUTTON);
	Mouse(B_MOUSE_MOVED, edge + BPoint(40, 0), B_PRIMARY_MOUSE_BUTTON);
	fWindow->Lock();
	EXPECT_EQ(fName->Width(), 190);
	fWindow->Unlock();
	Mouse(B_MOUSE_MOVED, edge + BPoint(400, 0), B_PRIMARY_MOUSE_BUTTON);
	fWindow->Lock();
	EXPECT_EQ(fName->Width(), 300);
	fWindow->Unlock();
	Mouse(B_MOUSE_MOVED, edge - BPoint(140, 0), B_PRIMARY_MOUSE_BUTTON);
	Mouse(B_MOUSE_UP, edge - BPoint(140, 0), 0);
	fWindow->Lock();
	EXPECT_EQ(fName->Width(), 50);
	// Resizing is no sort click.
	EXPECT_EQ(fList->CountSortColumns(), 0);
	fWindow->Unlock();
}


TEST_F(ListWindow, HeaderClickSortsAgainReversesShiftAddsAColumn)
{
	fWindow->Lock();
	for (auto [name, number] : {std::pair{"b", 2}, {"a", 2}, {"c", 1}, {"a", 1}})
		fList->AddRow(MakeRow(name, number, 20));
	fWindow->Unlock();
	BView* header = fList->HeaderView();
	auto order = [&] {
		fWindow->Lock();
		std::string text;
		for (int32 i = 0; i < fList->CountRows(); i++) {
			BRow* row = fList->RowAt(i);
			text += NameOf(row)
				+ std::to_string(static_cast<BIntegerField*>(row->GetField(1))->Value()) + " ";
		}
		fWindow->Unlock();
		return text;
	};
	Click(header, BPoint(60, 5));
	EXPECT_EQ(order(), "a2 a1 b2 c1 ");
	Click(header, BPoint(60, 5));
	EXPECT_EQ(order(), "c1 b2 a2 a1 ");
	Click(header, BPoint(190, 5), B_PRIMARY_MOUSE_BUTTON, B_SHIFT_KEY);
	EXPECT_EQ(order(), "c1 b2 a1 a2 ");
	fWindow->Lock();
	EXPECT_EQ(fList->CountSortColumns(), 2);
	fWindow->Unlock();
	// Without Shift, another title makes it the only sort column.
	Click(header, BPoint(190, 5));
	fWindow->Lock();
	EXPECT_EQ(fList->CountSortColumns(), 1);
	EXPECT_EQ(fList->SortColumnAt(0), fNumber);
	fWindow->Unlock();
}


TEST_F(ListWindow, DraggingATitleMovesTheColumn)
{
	BView* header = fList->HeaderView();
	BPoint start = InWindow(header, BPoint(60, 5));
	Mouse(B_MOUSE_DOWN, start, B_PRIMARY_MOUSE_BUTTON);
	Mouse(B_MOUSE_MOVED, start + BPoint(60, 0), B_PRIMARY_MOUSE_BUTTON);
	Mouse(B_MOUSE_MOVED, start + BPoint(140, 0), B_PRIMARY_MOUSE_BUTTON);
	Mouse(B_MOUSE_UP, start + BPoint(140, 0), 0);
	fWindow->Lock();
	EXPECT_EQ(fList->ColumnAt(0), fNumber);
	EXPECT_EQ(fList->ColumnAt(1), fName);
	EXPECT_EQ(fList->CountSortColumns(), 0);	// a drag is no click
	fWindow->Unlock();
}


TEST_F(ListWindow, BitmapIsPlacedByTheColumnAlignment)
{
	// Name 0..149 and Number 150..229 come first; then two 40-pixel columns.
	auto redSquare = [] {
		auto* bitmap = new BBitmap(BRect(0, 0, 15, 15), B_RGBA32);
		uint8* bits = static_cast<uint8*>(bitmap->Bits());
		for (int32 i = 0; i + 3 < bitmap->BitsLength(); i += 4) {
			bits[i] = 0;
			bits[i + 1] = 0;
			bits[i + 2] = 255;
			bits[i + 3] = 255;
		}
		return bitmap;
	};
	fWindow->Lock();
	fList->AddColumn(new BBitmapColumn("c", 40, 40, 40, B_ALIGN_CENTER), 2);
	fList->AddColumn(new BBitmapColumn("r", 40, 40, 40, B_ALIGN_RIGHT), 3);
	auto* row = new BRow(20);
	row->SetField(new BBitmapField(redSquare()), 2);
	row->SetField(new BBitmapField(redSquare()), 3);
	fList->AddRow(row);
	BPoint origin = fList->ScrollView()->ConvertToWindow(BPoint(0, 0));
	fWindow->Unlock();

	QImage image = platform::WindowBuffer(fWindow.get());
	ASSERT_FALSE(image.isNull());
	qreal ratio = image.devicePixelRatio();
	auto isRed = [&](float x, float y) {
		QColor color = image.pixelColor(int((origin.x + x) * ratio), int((origin.y + y) * ratio));
		return color.red() > 200 && color.green() < 60 && color.blue() < 60;
	};
	// Centred: 230 + (40 - 16) / 2 = 242; vertically 2..17 of a 20-pixel row.
	EXPECT_FALSE(isRed(241, 10));
	EXPECT_TRUE(isRed(242, 2));
	EXPECT_TRUE(isRed(257, 17));
	EXPECT_FALSE(isRed(258, 10));
	// Right: ends a margin of 2 before the cell's right edge at 309.
	EXPECT_TRUE(isRed(292, 10));
	EXPECT_TRUE(isRed(307, 10));
	EXPECT_FALSE(isRed(308, 10));
	EXPECT_FALSE(isRed(291, 10));
}


TEST_F(ListWindow, HeaderMenuShowsAndHidesColumns)
{
	auto* header = static_cast<platform::ColumnHeaderView*>(fList->HeaderView());
	auto itemFor = [&](const char* label) -> BMenuItem* {
		BPopUpMenu* menu = header->ColumnMenu();
		for (int32 i = 0; menu != nullptr && i < menu->CountItems(); i++) {
			if (strcmp(menu->ItemAt(i)->Label(), label) == 0)
				return menu->ItemAt(i);
		}
		return nullptr;
	};
	auto roundTrip = [&] {
		BMessage probe(FourCC("prob"));
		Send(probe);
	};

	Click(header, BPoint(60, 5), B_SECONDARY_MOUSE_BUTTON);
	fWindow->Lock();
	ASSERT_NE(header->ColumnMenu(), nullptr);
	EXPECT_EQ(header->ColumnMenu()->CountItems(), 2);
	ASSERT_NE(itemFor("Number"), nullptr);
	EXPECT_TRUE(itemFor("Number")->IsMarked());
	itemFor("Number")->Invoke();
	fWindow->Unlock();
	roundTrip();
	fWindow->Lock();
	EXPECT_FALSE(fNumber->IsVisible());
	EXPECT_TRUE(fName->IsVisible());
	// A secondary click is no sort click.
	EXPECT_EQ(fList->CountSortColumns(), 0);
	fWindow->Unlock();

	Click(header, BPoint(60, 5), B_SECONDARY_MOUSE_BUTTON);
	fWindow->Lock();
	ASSERT_NE(itemFor("Number"), nullptr);
	EXPECT_FALSE(itemFor("Number")->IsMarked());
	itemFor("Number")->Invoke();
	fWindow->Unlock();
	roundTrip();
	fWindow->Lock();
	EXPECT_TRUE(fNumber->IsVisible());
	fWindow->Unlock();
}


TEST_F(ListWindow, HiddenColumnIsNotDrawnAndTheNextTakesItsPlace)
{
	fWindow->Lock();
	auto* row = new BRow(20);
	row->SetField(new BStringField("WWWW"), 0);
	row->SetField(new BIntegerField(8888), 1);
	fList->AddRow(row);
	fList->SetColumnVisible(0, false);
	BPoint origin = fList->ScrollView()->ConvertToWindow(BPoint(0, 0));
	EXPECT_EQ(fList->ColumnAt(BPoint(10, 5)), fNumber);
	fWindow->Unlock();

	QImage image = platform::WindowBuffer(fWindow.get());
	ASSERT_FALSE(image.isNull());
	// The number, right-aligned in 0..79, has ink; the name's old place past it has none.
	EXPECT_TRUE(HasInk(image, BRect(origin.x + 1, origin.y + 1, origin.x + 78, origin.y + 18)));
	EXPECT_FALSE(HasInk(image, BRect(origin.x + 81, origin.y + 1, origin.x + 230, origin.y + 18)));
}


TEST_F(ListWindow, PageDownMovesAPageAndKeepsTheFocusRowInView)
{
	AddRows(100);
	fWindow->Lock();
	fList->MakeFocus(true);
	float visible = fList->ScrollView()->Bounds().Height() + 1;
	fWindow->Unlock();
	Key(B_DOWN_ARROW);
	Key(B_PAGE_DOWN);
	fWindow->Lock();
	int32 expected = int32(visible / 20) - 1;
	EXPECT_EQ(fList->IndexOf(fList->FocusRow()), expected);
	EXPECT_EQ(Selection(*fList), "row " + std::to_string(expected));
	fWindow->Unlock();

	for (int i = 0; i < 5; i++)
		Key(B_PAGE_DOWN);
	fWindow->Lock();
	BRect rect;
	ASSERT_TRUE(fList->GetRowRect(fList->FocusRow(), &rect));
	BRect bounds = fList->ScrollView()->Bounds();
	EXPECT_GE(rect.top, bounds.top);
	EXPECT_LE(rect.bottom, bounds.bottom);
	EXPECT_GT(bounds.top, 0);
	// ScrollTo brings back the first row.
	fList->ScrollTo(fList->RowAt(0));
	EXPECT_EQ(fList->ScrollView()->Bounds().top, 0);
	fWindow->Unlock();
}


TEST_F(ListWindow, EnterWithoutSelectionInvokesNothing)
{
	AddRows(3);
	Invocation();
	fWindow->Lock();
	fList->MakeFocus(true);
	fWindow->Unlock();
	Key(B_ENTER);
	fRecorder->Sync();
	EXPECT_EQ(fRecorder->Count(kInvoked), 0u);
}


TEST_F(ListWindow, SelectionChangeSendsTheSelectionMessage)
{
	AddRows(3);
	const uint32 kSelected = FourCC("slct");
	fWindow->Lock();
	fList->SetSelectionMessage(new BMessage(kSelected));
	fList->SetTarget(fRecorder.Get());
	fWindow->Unlock();
	Click(fList->ScrollView(), BPoint(30, 30));
	EXPECT_TRUE(fRecorder->WaitFor(kSelected, 1));
	// Clicking the row that is already selected alone changes nothing.
	Click(fList->ScrollView(), BPoint(30, 30));
	fRecorder->Sync();
	EXPECT_EQ(fRecorder->Count(kSelected), 1u);
}


TEST_F(ListWindow, ResizedWindowLaysOutHeaderRowsAndScrollBars)
{
	fWindow->Lock();
	fWindow->ResizeTo(599, 449);
	BRect list = fList->Bounds();
	BRect rows = fList->ScrollView()->Frame();
	BRect header = fList->HeaderView()->Frame();
	EXPECT_EQ(list.right, 599);
	EXPECT_EQ(rows.right, list.right - B_V_SCROLL_BAR_WIDTH);
	EXPECT_EQ(rows.bottom, list.bottom - B_H_SCROLL_BAR_HEIGHT);
	EXPECT_EQ(header.right, rows.right);
	EXPECT_EQ(rows.top, header.bottom + 1);
	fWindow->Unlock();
}


TEST_F(ListWindow, HeaderFollowsHorizontalScrollingAndWheelScrollsRows)
{
	AddRows(100);
	fWindow->Lock();
	fName->SetWidth(600);	// wider than the window, so there is something to scroll to
	fList->ScrollView()->ScrollTo(BPoint(120, 0));
	EXPECT_EQ(fList->HeaderView()->Bounds().left, 120);
	EXPECT_EQ(fList->ScrollView()->Bounds().top, 0);
	fWindow->Unlock();

	BMessage wheel(B_MOUSE_WHEEL_CHANGED);
	wheel.AddFloat("be:wheel_delta_x", 0);
	wheel.AddFloat("be:wheel_delta_y", 2);
	AddPoint(&wheel, "where", InWindow(fList->ScrollView(), BPoint(150, 40)));
	Send(wheel);
	fWindow->Lock();
	EXPECT_GT(fList->ScrollView()->Bounds().top, 0);
	fWindow->Unlock();
}


// Rows that come and go while the list is hidden draw nothing then; shown
// again, it is scrolled within what is left and shows it.
TEST_F(ListWindow, RowsChangedWhileHiddenShowWhenTheListDoes)
{
	AddRows(100);
	fWindow->Lock();
	fList->ScrollView()->ScrollTo(BPoint(0, 1500));
	fList->Hide();
	fWindow->Unlock();
	(void)platform::WindowBuffer(fWindow.get());
	const int64 drawn = platform::DrawCount(fWindow.get());
	fWindow->Lock();
	while (fList->CountRows() > 3) {
		BRow* row = fList->RowAt(0);
		fList->RemoveRow(row);
		delete row;
	}
	fList->AddRow(MakeRow("late", 7, 20));
	fWindow->Unlock();
	(void)platform::WindowBuffer(fWindow.get());
	EXPECT_EQ(platform::DrawCount(fWindow.get()), drawn);

	fWindow->Lock();
	fList->Show();
	EXPECT_EQ(fList->ScrollView()->Bounds().top, 0);
	EXPECT_EQ(fList->CountRows(), 4);
	BPoint origin = fList->ScrollView()->ConvertToWindow(BPoint(0, 0));
	fWindow->Unlock();
	QImage image = platform::WindowBuffer(fWindow.get());
	ASSERT_FALSE(image.isNull());
	for (int row = 0; row < 4; row++) {
		const float top = origin.y + float(row) * 20;
		EXPECT_TRUE(HasInk(image, BRect(origin.x + 1, top + 1, origin.x + 230, top + 18)))
			<< "row " << row;
	}
	EXPECT_FALSE(HasInk(image, BRect(origin.x + 1, origin.y + 81, origin.x + 230,
		origin.y + 99)));
}
