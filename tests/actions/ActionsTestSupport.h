// What the action menu's tests share: a private boot volume with a saved
// query named "Photos" and a view of it in a window, files of any type in it,
// action entries in the Actions folder, and a menu read back as one line.
#pragma once

#include "../app_browser/BrowserTestSupport.h"

#include <testsupport/TemporaryBoot.h>
#include <testsupport/WindowCloser.h>

#include <ActionMenu.h>
#include <IconMenuItem.h>

#include <Entry.h>
#include <Messenger.h>
#include <OS.h>
#include <Menu.h>
#include <MenuItem.h>
#include <PopUpMenu.h>
#include <QueryColumnListView.h>
#include <SeparatorItem.h>
#include <TypeConstants.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace actions_test {

using namespace browser_test;

constexpr const char* kActions = "/boot/home/config/settings/Morvane/Hollisk/Actions";
constexpr const char* kQueryPath = "/boot/home/queries/Photos";
constexpr const char* kQueryLeaf = "Photos";
constexpr const char* kDataFolder = "/boot/home/data";
constexpr uint32 kCountReport = FourCC("qw02");


// The menu as one line: the labels of each group in name order (a folder
// lists in the file system's order, which is no part of the menu's
// contract), groups parted by " | "; "none" for no menu.
inline std::string
Describe(BPopUpMenu* menu)
{
	if (menu == nullptr)
		return "none";
	std::string line;
	std::vector<std::string> group;
	auto flush = [&] {
		std::sort(group.begin(), group.end());
		for (const std::string& label : group)
			line += (line.empty() || line.back() == ' ' ? "" : " ") + label;
		group.clear();
	};
	for (int32 i = 0; i < menu->CountItems(); i++) {
		BMenuItem* item = menu->ItemAt(i);
		if (dynamic_cast<BSeparatorItem*>(item) != nullptr) {
			flush();
			line += " | ";
			continue;
		}
		group.push_back(item->Label());
	}
	flush();
	return line;
}


// A saved query named Photos on a fresh boot volume and a view of it
// attached to a window; Show() runs the window, which otherwise never runs,
// so the test is alone with the view.
class ActionsTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		MakeFolders(fBoot.Host(kDataFolder));
		MakeFolders(fBoot.Host(kActions));
		// Matches nothing: the tests give the view its rows themselves.
		MakeSavedQuery(fBoot, kQueryPath, "name == \"nothing-is-called-this\"");
		fWindow.reset(new BWindow(BRect(40, 40, 639, 339), "actions", B_TITLED_WINDOW, 0));
		entry_ref query;
		ASSERT_EQ(get_ref_for_path(kQueryPath, &query), B_OK);
		// Named, like the browser's views, with the query's full path.
		fView = new QueryColumnListView(fWindow->Bounds(), kQueryPath, B_FOLLOW_ALL_SIDES,
			B_WILL_DRAW, query, new BMessage(kCountReport), new BMessenger(), B_NO_BORDER,
			false);
		fWindow->AddChild(fView);
	}

	// A running window goes on its own thread: the test waits until it and
	// its views are gone before the boot volume goes.
	void TearDown() override { fWindow.reset(); }

	// A file in the data folder, with a type attribute unless type is null.
	entry_ref MakeData(const std::string& leaf, const char* type,
		size_t typeLength = std::string::npos)
	{
		std::string path = std::string(kDataFolder) + "/" + leaf;
		MakeFile(fBoot.Host(path));
		if (type != nullptr) {
			std::string bytes = typeLength == std::string::npos
				? WithNul(type) : std::string(type, typeLength);
			WriteBytes(path, "BEOS:TYPE", bytes, B_MIME_STRING_TYPE);
		}
		entry_ref ref;
		EXPECT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK);
		return ref;
	}

	// An executable script at Actions/folder/leaf ("" for the Actions
	// folder itself); its platform path.
	std::string MakeAction(const std::string& folder, const std::string& leaf)
	{
		std::string path = ActionPath(folder, leaf);
		std::string host = fBoot.Host(path);
		MakeFolders(std::filesystem::path(host).parent_path());
		std::ofstream(host) << "#!/bin/sh\nexit 0\n";
		std::filesystem::permissions(host, std::filesystem::perms::owner_all);
		return path;
	}

	// A link at Actions/folder/leaf to a host path, which need not exist.
	std::string MakeLink(const std::string& folder, const std::string& leaf,
		const std::string& hostTarget)
	{
		std::string path = ActionPath(folder, leaf);
		std::string host = fBoot.Host(path);
		MakeFolders(std::filesystem::path(host).parent_path());
		std::filesystem::create_symlink(hostTarget, host);
		return path;
	}

	static std::string ActionPath(const std::string& folder, const std::string& leaf)
	{
		return std::string(kActions) + (folder.empty() ? "" : "/" + folder) + "/" + leaf;
	}

	// The view's row for the file, made now.
	BRow* RowOf(entry_ref ref)
	{
		BRow* row = fView->RowFor(ref);
		if (row == nullptr) {
			EXPECT_EQ(fView->AddRowByRef(&ref), B_OK);
			row = fView->RowFor(ref);
		}
		EXPECT_NE(row, nullptr);
		return row;
	}

	std::unique_ptr<BPopUpMenu> MenuFor(const entry_ref& ref)
	{
		return std::unique_ptr<BPopUpMenu>(generate_menu(RowOf(ref), fView));
	}

	std::string MenuLine(const entry_ref& ref)
	{
		return Describe(MenuFor(ref).get());
	}

	testsupport::TemporaryBoot fBoot;
	testsupport::WindowPtr fWindow;
	QueryColumnListView* fView = nullptr;
};

}	// namespace actions_test
