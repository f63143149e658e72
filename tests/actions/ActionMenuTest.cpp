// The action menu of a result row, built on real Actions folders: its groups
// and separators, the defaults it leaves out, files without a type or with
// a malformed one, and what its items carry.
#include "ActionsTestSupport.h"

#include <Bitmap.h>
#include <ColumnListView.h>
#include <Font.h>
#include <NodeUtilities.h>
#include <Path.h>
#include <Row.h>
#include <StringField.h>

#include <QImage>

#include <functional>

using namespace actions_test;

namespace {

class ActionMenuTest : public ActionsTest {
public:
	using ActionsTest::MakeAction;
	using ActionsTest::MakeLink;

	void MakeEmptyFolder(const std::string& folder)
	{
		MakeFolders(fBoot.Host(std::string(kActions) + "/" + folder));
	}

	void RemoveActions() { std::filesystem::remove_all(fBoot.Host(kActions)); }

	void ClearActions()
	{
		RemoveActions();
		MakeFolders(fBoot.Host(kActions));
	}
};


struct GroupCase {
	const char* name;
	// Fills the Actions folder; the file is an image/jpeg found by Photos.
	std::function<void(ActionMenuTest&)> setUp;
	const char* menu;
};

}	// namespace


TEST_F(ActionMenuTest, EachFolderIsAGroupAndGroupsAreParted)
{
	const GroupCase cases[] = {
		{"query two, no type folder, generic three", [](ActionMenuTest& test) {
			test.MakeAction(kQueryLeaf, "Crop");
			test.MakeAction(kQueryLeaf, "Rotate");
			for (const char* leaf : {"Mail", "Print", "Upload"})
				test.MakeAction("Generic", leaf);
		}, "Crop Rotate | Mail Print Upload"},
		{"no query folder, type two, generic empty", [](ActionMenuTest& test) {
			test.MakeAction("image_jpeg", "Edit");
			test.MakeAction("image_jpeg", "View");
			test.MakeEmptyFolder("Generic");
		}, "Edit View"},
		{"folders with only their default add nothing, not even a separator",
			[](ActionMenuTest& test) {
			test.MakeAction(kQueryLeaf, "_DEFAULT_");
			test.MakeAction("image_jpeg", "View");
			test.MakeAction("Generic", "_DEFAULT_");
		}, "View"},
		{"the generic default is an ordinary item", [](ActionMenuTest& test) {
			test.MakeAction("Generic", "_DEFAULT");
			test.MakeAction("Generic", "_DEFAULT_");
		}, "_DEFAULT"},
		{"three groups, with entries of every kind", [](ActionMenuTest& test) {
			test.MakeAction(kQueryLeaf, "_DEFAULT_");
			test.MakeAction(kQueryLeaf, "Crop");
			test.MakeEmptyFolder("image_jpeg/Tools");
			test.MakeLink("image_jpeg", "Gone", "/nowhere/at/all");
			test.MakeAction("image_jpeg", "_DEFAULT_");
			test.MakeAction("Generic", "Print");
		}, "Crop | Gone Tools | Print"},
		{"the query's folder is named by its leaf, never by the view's full name",
			[](ActionMenuTest& test) {
			test.MakeAction(std::string(kQueryPath).substr(1), "Wrong");
			test.MakeAction("Generic", "Print");
		}, "Print"},
		{"no action anywhere", [](ActionMenuTest& test) {
			test.MakeAction("text_plain", "Edit");
		}, "none"},
		{"no Actions folder", [](ActionMenuTest& test) {
			test.RemoveActions();
		}, "none"},
	};
	// The view is named with the query's path, as the browser makes it.
	ASSERT_STREQ(static_cast<BHandler*>(fView)->Name(), kQueryPath);
	ASSERT_STREQ(fView->Name(), kQueryLeaf);

	entry_ref photo = MakeData("harbour.jpg", "image/jpeg");
	for (const GroupCase& test : cases) {
		SCOPED_TRACE(test.name);
		ClearActions();
		test.setUp(*this);
		EXPECT_EQ(MenuLine(photo), test.menu);
	}
}


TEST_F(ActionMenuTest, FilesWithoutAWellFormedTypeListTheActionsFolderItself)
{
	MakeAction("", "_DEFAULT_");
	MakeAction("", "Notes");
	MakeAction(kQueryLeaf, "Crop");
	MakeAction("text_plain", "Edit");
	MakeAction("Generic", "Print");
	// What a type of ".." would list: the settings folder above Actions.
	MakeFolders(fBoot.Host("/boot/home/config/settings/Morvane/Hollisk/Queries"));
	MakeAction("_", "Underscore");

	const char* untyped = "Crop | Generic Notes Photos _ text_plain | Print";
	EXPECT_EQ(MenuLine(MakeData("untyped", nullptr)), untyped);
	const char* malformed[] = {"..", ".", "../..", "text/..", "../text_plain", "/", "text",
		"text/", "/plain", "text/plain/..", "text/pl ain", "text/pl\x01" "ain",
		"te\x7fxt/plain", "text/plain\n", "text\\plain"};
	int count = 0;
	for (const char* type : malformed) {
		entry_ref file = MakeData("odd " + std::to_string(count++), type);
		EXPECT_EQ(MenuLine(file), untyped) << testing::PrintToString(std::string(type));
	}

	// The well-formed type next to them, matched exactly.
	EXPECT_EQ(MenuLine(MakeData("note", "text/plain")), "Crop | Edit | Print");
	EXPECT_EQ(MenuLine(MakeData("shouting", "Text/Plain")), "Crop | Print");
}


TEST_F(ActionMenuTest, ItemsCarryTheFileAndTheActionEntryAndAimAtTheView)
{
	// A link to a desktop entry that names its icon by path.
	QImage red(16, 16, QImage::Format_ARGB32);
	red.fill(QColor(255, 0, 0));
	std::string picture = fBoot.Host("/boot/home/data/red.png");
	MakeFolders(fBoot.Host(kDataFolder));
	ASSERT_TRUE(red.save(QString::fromStdString(picture), "PNG"));
	std::string desktop = fBoot.Host("/boot/home/data/viewer.desktop");
	std::ofstream(desktop) << "[Desktop Entry]\nType=Application\nName=Viewer\n"
		"Exec=true %F\nIcon=" << picture << "\n";
	std::string link = MakeLink("image_jpeg", "Viewer", desktop);
	std::string plain = MakeAction("Generic", "Print");

	entry_ref photo = MakeData("harbour.jpg", "image/jpeg");
	std::unique_ptr<BPopUpMenu> menu = MenuFor(photo);
	ASSERT_NE(menu, nullptr);
	EXPECT_STREQ(menu->Name(), "QCLVMenu");
	EXPECT_TRUE(menu->IsRadioMode());
	EXPECT_TRUE(menu->IsLabelFromMarked());
	EXPECT_EQ(menu->Layout(), B_ITEMS_IN_COLUMN);
	BFont font;
	menu->GetFont(&font);
	EXPECT_EQ(font, *be_plain_font);
	ASSERT_EQ(Describe(menu.get()), "Viewer | Print");

	struct Expected {
		int32 index;
		std::string actionPath;
	};
	for (const Expected& expected : {Expected{0, link}, Expected{2, plain}}) {
		SCOPED_TRACE(expected.actionPath);
		auto* item = dynamic_cast<IconMenuItem*>(menu->ItemAt(expected.index));
		ASSERT_NE(item, nullptr);
		BMessage* message = item->Message();
		ASSERT_NE(message, nullptr);
		EXPECT_EQ(message->what, FourCC("ms01"));
		entry_ref target, action, expectedAction;
		ASSERT_EQ(message->FindRef("targetRef", &target), B_OK);
		ASSERT_EQ(message->FindRef("actionRef", &action), B_OK);
		EXPECT_EQ(target, photo);
		// The entry itself: a link is handed on as the link.
		ASSERT_EQ(get_ref_for_path(expected.actionPath.c_str(), &expectedAction), B_OK);
		EXPECT_EQ(action, expectedAction);
		EXPECT_EQ(item->Target(), fView);
		ASSERT_NE(item->Icon(), nullptr);
		EXPECT_EQ(item->Icon()->Bounds(), BRect(0, 0, 15, 15));
	}

	// The link shows its target's icon, here the picture its Icon key names.
	const BBitmap* icon = static_cast<IconMenuItem*>(menu->ItemAt(0))->Icon();
	ASSERT_EQ(icon->ColorSpace(), B_RGBA32);
	const auto* pixel = static_cast<const uint8*>(icon->Bits()) + 8 * icon->BytesPerRow() + 8 * 4;
	EXPECT_EQ(pixel[0], 0);
	EXPECT_EQ(pixel[1], 0);
	EXPECT_EQ(pixel[2], 255);
	EXPECT_EQ(pixel[3], 255);
}


TEST_F(ActionMenuTest, RowsThatNameNoFileAndOtherListsGetNoMenu)
{
	MakeAction("Generic", "Print");
	entry_ref photo = MakeData("harbour.jpg", "image/jpeg");
	ASSERT_EQ(MenuLine(photo), "Print");

	auto rowWith = [](const char* folder, const char* name) {
		auto row = std::make_unique<BRow>();
		if (folder != nullptr)
			row->SetField(new BStringField(folder), 6);
		if (name != nullptr)
			row->SetField(new BStringField(name), 1);
		return row;
	};
	struct Case {
		const char* what;
		const char* folder;
		const char* name;
	};
	const Case cases[] = {
		{"no folder cell", nullptr, "harbour.jpg"},
		{"no name cell", kDataFolder, nullptr},
		{"a folder that is gone", "/boot/home/gone/away", "harbour.jpg"},
	};
	for (const Case& test : cases) {
		auto row = rowWith(test.folder, test.name);
		EXPECT_EQ(generate_menu(row.get(), fView), nullptr) << test.what;
	}
	// The same cells in a list that is not a result view: the menu's items
	// would aim at a view that cannot launch them.
	auto row = rowWith(kDataFolder, "harbour.jpg");
	BColumnListView other(BRect(0, 0, 99, 99), "other", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	EXPECT_EQ(generate_menu(row.get(), &other), nullptr);
	EXPECT_EQ(generate_menu(nullptr, fView), nullptr);
	// The view's own row of the file still has its menu.
	EXPECT_EQ(MenuLine(photo), "Print");
}


TEST_F(ActionMenuTest, ChangesInTheActionsFolderShowAtTheNextMenu)
{
	entry_ref photo = MakeData("harbour.jpg", "image/jpeg");
	MakeAction("Generic", "Print");
	EXPECT_EQ(MenuLine(photo), "Print");
	MakeAction("image_jpeg", "View");
	EXPECT_EQ(MenuLine(photo), "View | Print");
	std::filesystem::remove(fBoot.Host(std::string(kActions) + "/Generic/Print"));
	EXPECT_EQ(MenuLine(photo), "View");
}
