// The demo volume's Actions folder, as tools/make-demo.sh makes it: each way
// of finding a default action, and menus of two and three groups with the
// icons that desktop entries name.
#include "ActionsTestSupport.h"

#include <testsupport/TemporaryBoot.h>
#include <testsupport/WindowCloser.h>

#include <Bitmap.h>
#include <NodeUtilities.h>
#include <Path.h>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

using namespace actions_test;

namespace {

constexpr const char* kDemoQueries = "/boot/home/config/settings/Morvane/Hollisk/Queries";
constexpr const char* kDemoActions = "/boot/home/config/settings/Morvane/Hollisk/Actions";


// Runs the generator on the boot volume's folder with the tools of this
// build; its exit status.
int
MakeDemo(const std::string& bootFolder)
{
	std::vector<std::string> environment{std::string("HOLLISK_BIN=") + HOLLISK_TOOL_DIR};
	for (char** each = environ; *each != nullptr; each++) {
		if (strncmp(*each, "HOLLISK_", 8) != 0)
			environment.push_back(*each);
	}
	std::vector<char*> envp;
	for (std::string& each : environment)
		envp.push_back(each.data());
	envp.push_back(nullptr);
	std::string script = std::string(HOLLISK_SOURCE_DIR) + "/tools/make-demo.sh";
	std::string folder = bootFolder;
	char bash[] = "bash";
	char* argv[] = {bash, script.data(), folder.data(), nullptr};
	pid_t child;
	if (posix_spawnp(&child, "bash", nullptr, nullptr, argv, envp.data()) != 0)
		return -1;
	int status = 0;
	if (waitpid(child, &status, 0) != child)
		return -1;
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}


std::vector<uint8>
PixelsOf(const BBitmap* bitmap)
{
	if (bitmap == nullptr)
		return {};
	const auto* bits = static_cast<const uint8*>(bitmap->Bits());
	return std::vector<uint8>(bits, bits + bitmap->BitsLength());
}


// The demo on a fresh boot volume, with views of some of its saved queries
// in a window that never runs.
class DemoActionsTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_EQ(MakeDemo(fBoot.Host()), 0);
		fWindow.reset(new BWindow(BRect(0, 0, 599, 399), "demo", B_TITLED_WINDOW, 0));
	}

	QueryColumnListView* View(const std::string& query)
	{
		std::string path = std::string(kDemoQueries) + "/" + query;
		entry_ref ref;
		EXPECT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK) << path;
		auto* view = new QueryColumnListView(fWindow->Bounds(), path.c_str(),
			B_FOLLOW_ALL_SIDES, B_WILL_DRAW, ref, new BMessage(kCountReport), new BMessenger(),
			B_NO_BORDER, false);
		fWindow->AddChild(view);
		return view;
	}

	// The first file, in name order, under a folder of the demo's home (or
	// the file itself).
	entry_ref FirstFile(const std::string& folder)
	{
		std::string host = fBoot.Host("/boot/home/" + folder);
		std::vector<std::string> found;
		if (std::filesystem::is_regular_file(host)) {
			found.push_back(host);
		} else if (std::filesystem::is_directory(host)) {
			for (const auto& each : std::filesystem::recursive_directory_iterator(host)) {
				if (each.is_regular_file())
					found.push_back(each.path().string());
			}
		}
		EXPECT_FALSE(found.empty()) << folder;
		std::sort(found.begin(), found.end());
		std::string path = "/boot" + found.front().substr(fBoot.Host().size());
		entry_ref ref;
		EXPECT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK) << path;
		return ref;
	}

	static BRow* RowOf(QueryColumnListView* view, entry_ref ref)
	{
		EXPECT_EQ(view->AddRowByRef(&ref), B_OK);
		return view->RowFor(ref);
	}

	static std::string ActionPath(const entry_ref& action)
	{
		BPath path(&action);
		std::string text = path.Path() != nullptr ? path.Path() : "";
		std::string prefix = std::string(kDemoActions) + "/";
		return text.compare(0, prefix.size(), prefix) == 0 ? text.substr(prefix.size()) : text;
	}

	testsupport::TemporaryBoot fBoot;
	testsupport::WindowPtr fWindow;
};

}	// namespace


TEST_F(DemoActionsTest, EachWayOfFindingTheDefaultHasItsAction)
{
	QueryColumnListView* unread = View("Mail/Unread mail");
	QueryColumnListView* fromAda = View("Mail/From Ada");
	QueryColumnListView* notes = View("Recent notes");
	QueryColumnListView* pictures = View("Big pictures");
	entry_ref mail = FirstFile("mail");
	entry_ref note = FirstFile("notes/note 01.txt");
	entry_ref picture = FirstFile("pictures");

	EXPECT_EQ(ActionPath(unread->ActionFor(&mail)), "Unread mail/_DEFAULT_");
	EXPECT_EQ(ActionPath(fromAda->ActionFor(&mail)), "text_x-email/_DEFAULT_");
	// A link to a desktop entry, which the launcher reads for its Exec line.
	EXPECT_EQ(ActionPath(notes->ActionFor(&note)), "text_plain/_DEFAULT_");
	BEntry target(ActionPath(notes->ActionFor(&note)).insert(0, std::string(kDemoActions) + "/")
		.c_str(), true);
	BPath targetPath(&target);
	EXPECT_STREQ(targetPath.Leaf(), "Edit note.desktop");
	EXPECT_EQ(ActionPath(pictures->ActionFor(&picture)), "Generic/_DEFAULT");
}


TEST_F(DemoActionsTest, MenusShowTwoAndThreeGroupsAndTheIconsDesktopEntriesName)
{
	const char* generic = "Open folder.desktop Show path _DEFAULT";
	QueryColumnListView* unread = View("Mail/Unread mail");
	std::unique_ptr<BPopUpMenu> menu(generate_menu(RowOf(unread, FirstFile("mail")), unread));
	EXPECT_EQ(Describe(menu.get()), std::string("Mark as read | Forward Reply | ") + generic);

	QueryColumnListView* songs = View("Music/Opening tracks");
	menu.reset(generate_menu(RowOf(songs, FirstFile("music")), songs));
	EXPECT_EQ(Describe(menu.get()), std::string("Add to playlist Play | ") + generic);

	// The untyped read-me's type group is the Actions folder itself.
	QueryColumnListView* notes = View("Recent notes");
	entry_ref readMe;
	ASSERT_EQ(get_ref_for_path("/boot/home/notes/demo readme.txt", &readMe), B_OK);
	menu.reset(generate_menu(RowOf(notes, readMe), notes));
	EXPECT_EQ(Describe(menu.get()), std::string("Generic Unread mail audio_mpeg image_png "
		"text_plain text_x-email | ") + generic);

	menu.reset(generate_menu(RowOf(notes, FirstFile("notes/note 01.txt")), notes));
	ASSERT_EQ(Describe(menu.get()), std::string("Edit note.desktop | ") + generic);
	auto iconOf = [&](const char* label) {
		auto* item = dynamic_cast<IconMenuItem*>(menu->FindItem(label));
		EXPECT_NE(item, nullptr) << label;
		return item != nullptr ? PixelsOf(item->Icon()) : std::vector<uint8>();
	};
	// "Open folder" names the theme's folder icon, "Edit note" a picture of
	// its own; either differs from a plain program's.
	std::unique_ptr<BBitmap> folder(ReadNodeIcon("/boot/home", kSmallIcon, true));
	EXPECT_EQ(iconOf("Open folder.desktop"), PixelsOf(folder.get()));
	EXPECT_NE(iconOf("Edit note.desktop"), iconOf("Show path"));
	EXPECT_NE(iconOf("Edit note.desktop"), PixelsOf(folder.get()));
	EXPECT_NE(iconOf("Open folder.desktop"), iconOf("Show path"));
}
