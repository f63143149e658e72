// The result view's five column kinds: what each takes from the kit's kind
// below it, the menu it owns, and all five in one list drawn in a window.
#include <MenuColumns.h>

#include <testsupport/WindowCloser.h>

#include <Bitmap.h>
#include <BitmapField.h>
#include <ColumnListView.h>
#include <DateField.h>
#include <IntegerField.h>
#include <PopUpMenu.h>
#include <Row.h>
#include <SizeField.h>
#include <StringField.h>
#include <Window.h>
#include <WindowTesting.h>

#include <gtest/gtest.h>

#include <QImage>

#include <ctime>
#include <memory>

namespace {

struct Arguments {
	const char* title;
	float width;
	float minWidth;
	float maxWidth;
	alignment align;
};


// Checks what every kind shares: it wants events, keeps the arguments it
// was made with, has no menu yet, and accepts its base's field kind only.
template<class Column>
void
ExpectKind(Column& column, const Arguments& expected, BField& own, BField& other)
{
	SCOPED_TRACE(expected.title);
	EXPECT_TRUE(column.WantsEvents());
	EXPECT_STREQ(column.Title(), expected.title);
	EXPECT_EQ(column.Width(), expected.width);
	EXPECT_EQ(column.MinWidth(), expected.minWidth);
	EXPECT_EQ(column.MaxWidth(), expected.maxWidth);
	EXPECT_EQ(column.Alignment(), expected.align);
	EXPECT_EQ(column.Menu(), nullptr);
	EXPECT_TRUE(column.AcceptsField(&own));
	EXPECT_FALSE(column.AcceptsField(&other));
}


// A menu that counts its deletions.
class CountedMenu : public BPopUpMenu {
public:
	explicit CountedMenu(int* deleted)
		:
		BPopUpMenu("actions"),
		fDeleted(deleted)
	{
	}

	~CountedMenu() override { (*fDeleted)++; }

private:
	int* fDeleted;
};


// A string column that is handed a menu, as the pop-up will build one.
class MenuTaker : public MenuStringColumn {
public:
	MenuTaker()
		:
		MenuStringColumn("Name", 100, 50, 200, B_TRUNCATE_END)
	{
	}

	using MenuStringColumn::SetMenu;
};


BBitmap*
RedSquare()
{
	auto* bitmap = new BBitmap(BRect(0, 0, 15, 15), B_RGBA32);
	uint8* bits = static_cast<uint8*>(bitmap->Bits());
	for (int32 i = 0; i + 3 < bitmap->BitsLength(); i += 4) {
		bits[i] = 0;
		bits[i + 1] = 0;
		bits[i + 2] = 255;
		bits[i + 3] = 255;
	}
	return bitmap;
}


// Whether any pixel of rect (window coordinates) matches.
template<typename Test>
bool
AnyPixel(const QImage& image, BRect rect, Test test)
{
	qreal ratio = image.devicePixelRatio();
	for (int y = int(rect.top * ratio); y <= int(rect.bottom * ratio); y++) {
		for (int x = int(rect.left * ratio); x <= int(rect.right * ratio); x++) {
			if (test(image.pixelColor(x, y)))
				return true;
		}
	}
	return false;
}

}	// namespace


TEST(MenuColumns, EachKindWantsEventsAndPassesItsArgumentsThrough)
{
	BStringField text("text");
	BIntegerField number(int32(7));
	BSizeField size(1024);
	time_t now = 1700000000;
	BDateField date(&now);
	BBitmapField picture(nullptr);

	MenuStringColumn name("Name", 150, 60, 400, B_TRUNCATE_MIDDLE, B_ALIGN_CENTER);
	ExpectKind(name, {"Name", 150, 60, 400, B_ALIGN_CENTER}, text, number);
	EXPECT_EQ(name.Truncation(), uint32(B_TRUNCATE_MIDDLE));

	MenuIntegerColumn count("Count", 70, 30, 120, B_ALIGN_RIGHT);
	ExpectKind(count, {"Count", 70, 30, 120, B_ALIGN_RIGHT}, number, size);

	MenuSizeColumn bytes("Size", 50, 25, 100, B_ALIGN_RIGHT);
	ExpectKind(bytes, {"Size", 50, 25, 100, B_ALIGN_RIGHT}, size, number);

	MenuDateColumn modified("Modified", 120, 40, 300);
	ExpectKind(modified, {"Modified", 120, 40, 300, B_ALIGN_LEFT}, date, text);

	MenuBitmapColumn icon("Icon", 20, 20, 20, B_ALIGN_CENTER);
	ExpectKind(icon, {"Icon", 20, 20, 20, B_ALIGN_CENTER}, picture, text);
}


TEST(MenuColumns, MenuIsDeletedWhenReplacedAndWithItsColumn)
{
	int deleted = 0;
	auto* column = new MenuTaker();
	column->SetMenu(std::make_unique<CountedMenu>(&deleted));
	BPopUpMenu* second = new CountedMenu(&deleted);
	column->SetMenu(std::unique_ptr<BPopUpMenu>(second));
	EXPECT_EQ(deleted, 1);
	EXPECT_EQ(column->Menu(), second);

	// The list owns its columns, and a column its menu.
	auto list = std::make_unique<BColumnListView>(BRect(0, 0, 199, 99), "list",
		B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	list->AddColumn(column, 0);
	list.reset();
	EXPECT_EQ(deleted, 2);
}


// All five in one list in a window: each draws its field in its own cell.
TEST(MenuColumns, ListOfAllFiveDrawsEveryCell)
{
	testsupport::WindowPtr window(new BWindow(BRect(40, 40, 699, 139), "columns",
		B_TITLED_WINDOW, 0));
	auto* list = new BColumnListView(window->Bounds(), "list", B_FOLLOW_ALL_SIDES,
		B_WILL_DRAW, B_NO_BORDER);
	list->SetColor(B_COLOR_BACKGROUND, make_color(255, 255, 255));
	// Left to right: 0..19, 20..169, 170..219, 220..389, 390..539.
	list->AddColumn(new MenuBitmapColumn("Icon", 20, 20, 20, B_ALIGN_CENTER), 0);
	list->AddColumn(new MenuStringColumn("Name", 150, 60, 400, B_TRUNCATE_END), 1);
	list->AddColumn(new MenuSizeColumn("Size", 50, 25, 100, B_ALIGN_RIGHT), 2);
	list->AddColumn(new MenuIntegerColumn("Count", 170, 30, 200, B_ALIGN_RIGHT), 3);
	list->AddColumn(new MenuDateColumn("Modified", 150, 40, 300), 4);
	time_t modified = 1700000000;
	for (int i = 0; i < 2; i++) {
		auto* row = new BRow(20);
		row->SetField(new BBitmapField(RedSquare()), 0);
		row->SetField(new BStringField(i == 0 ? "report.txt" : "notes"), 1);
		row->SetField(new BSizeField(999 * (off_t(1) << 20)), 2);
		row->SetField(new BIntegerField(UINT64_MAX), 3);
		row->SetField(new BDateField(&modified), 4);
		list->AddRow(row);
	}
	window->Lock();
	window->AddChild(list);
	BRect rowRect;
	ASSERT_TRUE(list->GetRowRect(list->RowAt(1), &rowRect));
	auto cell = [&](float left, float right) {
		// Inside the cell, clear of its edges and the divider line below.
		return list->ScrollView()->ConvertToWindow(
			BRect(left + 1, rowRect.top + 1, right - 1, rowRect.bottom - 1));
	};
	BRect icon = cell(0, 19), name = cell(20, 169), size = cell(170, 219),
		count = cell(220, 389), date = cell(390, 539),
		past = cell(540, list->ScrollView()->Bounds().right);
	window->Unlock();
	window->Show();

	QImage image = platform::WindowBuffer(window.get());
	ASSERT_FALSE(image.isNull());
	auto ink = [](QColor color) {
		return color.red() < 160 && color.green() < 160 && color.blue() < 160;
	};
	auto red = [](QColor color) {
		return color.red() > 200 && color.green() < 60 && color.blue() < 60;
	};
	EXPECT_TRUE(AnyPixel(image, icon, red));
	EXPECT_TRUE(AnyPixel(image, name, ink));
	EXPECT_TRUE(AnyPixel(image, size, ink));
	EXPECT_TRUE(AnyPixel(image, count, ink));
	EXPECT_TRUE(AnyPixel(image, date, ink));
	EXPECT_FALSE(AnyPixel(image, past, ink));
}
