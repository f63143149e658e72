// The browser window on a real boot volume, with the real application
// running in the test process: the saved-query folder, the tree the scan
// makes of it, the stop alerts, the layout, and the collapse flags stored
// when the window closes.
#include "BrowserRun.h"
#include "BrowserTestSupport.h"

#include <testsupport/EventuallyLocked.h>
#include <testsupport/TemporaryBoot.h>

#include <Directory.h>
#include <Errors.h>
#include <Node.h>
#include <NodeMonitor.h>
#include <NodeUtilities.h>
#include <QueryColumnListView.h>
#include <ScrollView.h>
#include <TypeConstants.h>
#include <View.h>
#include <WindowTesting.h>

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace browser_test;

namespace {

constexpr const char* kQueries = "/boot/home/config/settings/Morvane/Hollisk/Queries";
const BRect kResultFrame(210, 5, 465, 165);


class BrowserWindow : public ::testing::Test {
protected:
	std::string Q(const std::string& relative = "") const
	{
		return relative.empty() ? kQueries : std::string(kQueries) + "/" + relative;
	}
	std::string HostQ(const std::string& relative = "") const { return fBoot.Host(Q(relative)); }

	void Group(const std::string& relative) { MakeFolders(HostQ(relative)); }

	void Query(const std::string& relative) { MakeSavedQuery(fBoot, Q(relative)); }

	void Flag(const std::string& relative, const std::string& bytes,
		uint32 type = B_STRING_TYPE)
	{
		WriteBytes(Q(relative), kCollapseAttr, bytes, type);
	}

	// The stored flag: "missing", or its type and bytes.
	std::string StoredFlag(const std::string& relative)
	{
		BNode node(Q(relative).c_str());
		attr_info info;
		if (node.GetAttrInfo(kCollapseAttr, &info) != B_OK)
			return "missing";
		std::string bytes(size_t(info.size), '\0');
		node.ReadAttr(kCollapseAttr, info.type, 0, bytes.data(), bytes.size());
		std::string text = info.type == B_STRING_TYPE ? "CSTR" : "other type";
		for (unsigned char c : bytes)
			text += " " + std::to_string(int(c));
		return text;
	}

	// The names of a host folder's entries that keep says to keep, in the
	// order the folder lists them.
	static std::vector<std::string> Listed(const std::string& hostFolder,
		const std::set<std::string>& keep)
	{
		std::vector<std::string> names;
		for (const auto& entry : fs::directory_iterator(hostFolder)) {
			std::string name = entry.path().filename();
			if (keep.count(name) > 0)
				names.push_back(name);
		}
		return names;
	}

	static std::vector<std::string> Children(BOutlineListView* tree, IconCountItem* item)
	{
		std::vector<std::string> labels;
		for (int32 i = 0; i < tree->CountItemsUnder(item, true); i++) {
			auto* child = dynamic_cast<IconCountItem*>(tree->ItemUnderAt(item, true, i));
			labels.push_back(child != nullptr ? child->Text() : "?");
		}
		return labels;
	}

	testsupport::TemporaryBoot fBoot;
};


TEST_F(BrowserWindow, FirstStartCreatesTheFolderWithItsParentsWithoutAlert)
{
	const mode_t oldMask = umask(0);
	std::string tree;
	BrowserRun run = RunBrowser([&](QueryWindow* window) {
		tree = Describe(TreeOf(window));
		EXPECT_EQ(TreeOf(window)->CurrentSelection(), 0);
	});
	umask(oldMask);

	EXPECT_TRUE(run.alerts.empty());
	EXPECT_EQ(tree, "Queries\n");
	struct stat st;
	ASSERT_EQ(stat(HostQ().c_str(), &st), 0);
	EXPECT_TRUE(S_ISDIR(st.st_mode));
	EXPECT_EQ(st.st_mode & 0777, 0777u);
	ASSERT_EQ(stat(fBoot.Host("/boot/home/config/settings/Morvane").c_str(), &st), 0);
	EXPECT_TRUE(S_ISDIR(st.st_mode));
}


TEST_F(BrowserWindow, RootThatCannotBeOpenedAsAFolderShowsOnlyTheRootWithoutAlert)
{
	struct Case {
		const char* what;
		std::function<void()> make;
	} cases[] = {
		{"a plain file of that name", [&] { MakeFile(HostQ()); }},
		{"a link whose target is gone", [&] {
			MakeFolders(fs::path(HostQ()).parent_path());
			ASSERT_EQ(symlink("/nonexistent/hollisk", HostQ().c_str()), 0);
		}},
	};
	for (const Case& each : cases) {
		std::error_code ignored;
		fs::remove_all(fBoot.Host("/boot/home"), ignored);
		each.make();
		std::string tree;
		BrowserRun run = RunBrowser([&](QueryWindow* window) {
			tree = Describe(TreeOf(window));
		});
		EXPECT_TRUE(run.alerts.empty()) << each.what;
		EXPECT_EQ(tree, "Queries\n") << each.what;
		// The diagnostic gives the platform's text for what went wrong.
		const status_t status = BDirectory(kQueries).InitCheck();
		EXPECT_NE(status, B_OK);
		EXPECT_NE(run.output.find(std::string("CreateGroups: could not open the folder: ")
			+ platform_strerror(status)), std::string::npos) << each.what << ": " << run.output;
		// Nothing was made in place of what was there.
		struct stat st;
		EXPECT_EQ(lstat(HostQ().c_str(), &st), 0);
		EXPECT_FALSE(S_ISDIR(st.st_mode)) << each.what;
	}
}


TEST_F(BrowserWindow, UnreadableRootShowsOnlyTheRoot)
{
	if (geteuid() == 0)
		GTEST_SKIP() << "permissions do not bind the superuser";
	Group("Inside");
	Query("Inside/Hidden");
	ASSERT_EQ(chmod(HostQ().c_str(), 0), 0);
	std::string tree;
	BrowserRun run = RunBrowser([&](QueryWindow* window) { tree = Describe(TreeOf(window)); });
	chmod(HostQ().c_str(), 0755);
	EXPECT_TRUE(run.alerts.empty());
	EXPECT_EQ(tree, "Queries\n");
}


TEST_F(BrowserWindow, FolderThatCannotBeCreatedShowsBothStopAlertsAndQuits)
{
	// A plain file where a parent folder should be.
	MakeFile(fBoot.Host("/boot/home/config"));
	std::string tree;
	BrowserRun run = RunBrowser([&](QueryWindow* window) { tree = Describe(TreeOf(window)); },
		false);

	ASSERT_EQ(run.alerts.size(), 2u);
	EXPECT_EQ(run.alerts[0].title, "Error");
	EXPECT_EQ(run.alerts[0].text, "Could not create the root query directory "
		"(/boot/home/config/settings/Morvane/Hollisk/Queries). "
		"Please ensure this exists and try again.");
	EXPECT_EQ(run.alerts[0].buttons, std::vector<std::string>{"Fish merchant!"});
	EXPECT_EQ(run.alerts[0].type, B_STOP_ALERT);
	EXPECT_EQ(run.alerts[0].answer, 0);
	EXPECT_EQ(run.alerts[1].title, "Error");
	EXPECT_EQ(run.alerts[1].text, "Could not get the query directory "
		"(/boot/home/config/settings/Morvane/Hollisk/Queries). "
		"Please ensure this exists and try again.");
	EXPECT_EQ(run.alerts[1].buttons, std::vector<std::string>{"Trawlmoor!"});
	EXPECT_EQ(run.alerts[1].type, B_STOP_ALERT);
	// The window was still built; the application quit without anyone
	// closing it.
	EXPECT_EQ(tree, "Queries\n");
}


TEST_F(BrowserWindow, WindowAndViewsAreLaidOutAndStretchAsTheyShould)
{
	Query("Only");
	BrowserRun run = RunBrowser([&](QueryWindow* window) {
		EXPECT_STREQ(window->Title(), "Hollisk");
		EXPECT_EQ(window->Frame(), BRect(30, 30, 500, 200));
		EXPECT_EQ(window->Type(), B_TITLED_WINDOW);
		EXPECT_EQ(window->Flags(), uint32(B_ASYNCHRONOUS_CONTROLS));

		BView* main = window->FindView("MainView");
		ASSERT_NE(main, nullptr);
		EXPECT_EQ(main->Frame(), window->Bounds());
		EXPECT_EQ(main->ResizingMode(), uint32(B_FOLLOW_ALL_SIDES));
		EXPECT_EQ(main->ViewColor(), ui_color(B_PANEL_BACKGROUND_COLOR));
		EXPECT_EQ(main->LowColor(), ui_color(B_PANEL_BACKGROUND_COLOR));
		EXPECT_EQ(main->HighColor(), ui_color(B_PANEL_TEXT_COLOR));

		auto* scroller = dynamic_cast<BScrollView*>(window->FindView("Scroller"));
		ASSERT_NE(scroller, nullptr);
		EXPECT_EQ(scroller->Target(), TreeOf(window));
		EXPECT_EQ(scroller->Parent(), main);
		EXPECT_NE(scroller->ScrollBar(B_VERTICAL), nullptr);
		EXPECT_EQ(scroller->ScrollBar(B_HORIZONTAL), nullptr);
		EXPECT_EQ(scroller->Border(), B_FANCY_BORDER);

		BView* result = window->FindView(Q("Only").c_str());
		ASSERT_NE(result, nullptr);
		EXPECT_NE(dynamic_cast<QueryColumnListView*>(result), nullptr);
		EXPECT_EQ(result->Parent(), main);
		EXPECT_EQ(result->Frame(), kResultFrame);
		EXPECT_TRUE(result->IsHidden());
		EXPECT_EQ(result->Flags() & (B_WILL_DRAW | B_PULSE_NEEDED),
			uint32(B_WILL_DRAW | B_PULSE_NEEDED));

		// The tree keeps its width; everything follows the height, the
		// result views the width too.
		const BRect scrollerBefore = scroller->Frame();
		const BRect treeBefore = TreeOf(window)->Frame();
		window->ResizeBy(100, 50);
		EXPECT_EQ(main->Frame(), window->Bounds());
		const BRect scrollerAfter = scroller->Frame();
		EXPECT_EQ(scrollerAfter.left, scrollerBefore.left);
		EXPECT_EQ(scrollerAfter.top, scrollerBefore.top);
		EXPECT_EQ(scrollerAfter.Width(), scrollerBefore.Width());
		EXPECT_EQ(scrollerAfter.Height(), scrollerBefore.Height() + 50);
		EXPECT_EQ(TreeOf(window)->Frame().Width(), treeBefore.Width());
		EXPECT_EQ(TreeOf(window)->Frame().Height(), treeBefore.Height() + 50);
		EXPECT_EQ(result->Frame(), BRect(210, 5, 565, 215));

		// What the window draws: the selected root in the tree with its
		// grey background and its label, red once the query's first count
		// report came (waited for, so that the colour does not depend on
		// when it comes), nothing but the panel on the right.
		ASSERT_TRUE(testsupport::WaitUntilLocked(window,
			[&] { return FullItem(TreeOf(window), 0)->IsNew(); }));
		window->Unlock();
		QImage image = platform::WindowBuffer(window).convertToFormat(QImage::Format_ARGB32);
		ASSERT_TRUE(window->Lock());
		ASSERT_FALSE(image.isNull());
		const BRect rootFrame = TreeOf(window)->ConvertToWindow(TreeOf(window)->ItemFrame(0));
		int grey = 0, red = 0;
		for (int y = int(rootFrame.top); y <= int(rootFrame.bottom); y++) {
			for (int x = int(rootFrame.left); x <= int(rootFrame.right); x++) {
				QRgb pixel = image.pixel(x, y);
				grey += qRed(pixel) == 140 && qGreen(pixel) == 140 && qBlue(pixel) == 140;
				red += qRed(pixel) > qGreen(pixel) + 80 && qRed(pixel) > qBlue(pixel) + 80;
			}
		}
		EXPECT_GT(grey, 0);
		EXPECT_GT(red, 0);
		const rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
		QRgb right = image.pixel(400, 120);
		EXPECT_EQ(qRed(right), panel.red);
		EXPECT_EQ(qGreen(right), panel.green);
		EXPECT_EQ(qBlue(right), panel.blue);
	});
	EXPECT_TRUE(run.alerts.empty());
}


TEST_F(BrowserWindow, TreeMirrorsTheFoldersInTheirOrderWithStoredCollapseFlags)
{
	Group("Mail");
	Query("Mail/Unread");
	Group("Mail/Old");
	Query("Mail/Old/Archive");
	Group("Music");
	Query("Music/Jazz");
	Group("Empty");
	Query("All");
	MakeFile(HostQ("notes"));
	WriteBytes(Q("notes"), "BEOS:TYPE", WithNul("text/plain"));
	Flag("Mail", std::string(1, '\1'));
	Flag("Mail/Old", std::string(1, '\1'));
	Flag("Music", std::string(1, '\0'));
	// A flag that only an empty group carries stays as it was.
	Flag("Empty", std::string("\x07\x00", 2), B_RAW_TYPE);

	BrowserRun run = RunBrowser([&](QueryWindow* window) {
		BOutlineListView* tree = TreeOf(window);
		IconCountItem* root = FullItem(tree, 0);
		ASSERT_NE(root, nullptr);
		EXPECT_STREQ(root->Text(), "Queries");
		EXPECT_STREQ(root->Path(), "");
		EXPECT_EQ(root->OutlineLevel(), 0u);
		EXPECT_EQ(Children(tree, root),
			Listed(HostQ(), {"Mail", "Music", "Empty", "All"}));

		IconCountItem* mail = FindItem(tree, "Mail");
		IconCountItem* old = FindItem(tree, "Old");
		IconCountItem* music = FindItem(tree, "Music");
		IconCountItem* empty = FindItem(tree, "Empty");
		ASSERT_TRUE(mail && old && music && empty);
		EXPECT_EQ(Children(tree, mail), Listed(HostQ("Mail"), {"Unread", "Old"}));
		EXPECT_EQ(Children(tree, old), std::vector<std::string>{"Archive"});
		EXPECT_EQ(Children(tree, music), std::vector<std::string>{"Jazz"});
		EXPECT_TRUE(Children(tree, empty).empty());

		EXPECT_EQ(mail->OutlineLevel(), 1u);
		EXPECT_EQ(old->OutlineLevel(), 2u);
		EXPECT_EQ(FindItem(tree, "Archive")->OutlineLevel(), 3u);
		EXPECT_STREQ(old->Path(), Q("Mail/Old").c_str());
		EXPECT_STREQ(FindItem(tree, "Archive")->Path(), Q("Mail/Old/Archive").c_str());
		EXPECT_FALSE(mail->IsExpanded());
		EXPECT_FALSE(old->IsExpanded());
		EXPECT_TRUE(music->IsExpanded());
		// Whatever the type, a first byte that is not 0 collapses.
		EXPECT_FALSE(empty->IsExpanded());
		EXPECT_EQ(FindItem(tree, "notes"), nullptr);

		// Collapsed groups hide their items from the shown list: the root,
		// Mail, Music, Jazz, Empty and All.
		EXPECT_EQ(tree->CountItems(), 6);
		// The root is selected and no result view shows.
		EXPECT_EQ(tree->CurrentSelection(), 0);
		for (const char* query : {"Mail/Unread", "Mail/Old/Archive", "Music/Jazz", "All"}) {
			BView* view = window->FindView(Q(query).c_str());
			ASSERT_NE(view, nullptr) << query;
			EXPECT_TRUE(view->IsHidden()) << query;
		}
		EXPECT_EQ(window->FindView(Q("Mail").c_str()), nullptr);

		// The user turns things round before closing.
		tree->Expand(mail);
		tree->Collapse(music);
	});
	EXPECT_TRUE(run.alerts.empty());

	EXPECT_EQ(StoredFlag("Mail"), "CSTR 0");
	EXPECT_EQ(StoredFlag("Mail/Old"), "CSTR 1");
	EXPECT_EQ(StoredFlag("Music"), "CSTR 1");
	EXPECT_EQ(StoredFlag("Empty"), "other type 7 0");
	EXPECT_EQ(StoredFlag(""), "missing");

	// The next start reads them back.
	std::string tree;
	RunBrowser([&](QueryWindow* window) {
		BOutlineListView* list = TreeOf(window);
		EXPECT_TRUE(FindItem(list, "Mail")->IsExpanded());
		EXPECT_FALSE(FindItem(list, "Old")->IsExpanded());
		EXPECT_FALSE(FindItem(list, "Music")->IsExpanded());
		// The root's state is never kept: it starts expanded.
		list->Collapse(FullItem(list, 0));
	});
	RunBrowser([&](QueryWindow* window) {
		EXPECT_TRUE(FullItem(TreeOf(window), 0)->IsExpanded());
	});
	EXPECT_EQ(StoredFlag(""), "missing");
}


TEST_F(BrowserWindow, NestedCollapsedGroupsAreAllStoredCollapsed)
{
	Group("A/B/C");
	Query("A/B/C/q");
	Flag("A", "\x01");
	Flag("A/B", "\x01");
	RunBrowser([&](QueryWindow* window) {
		BOutlineListView* tree = TreeOf(window);
		tree->Collapse(FindItem(tree, "C"));
		EXPECT_EQ(tree->CountItems(), 2);
	});
	EXPECT_EQ(StoredFlag("A"), "CSTR 1");
	EXPECT_EQ(StoredFlag("A/B"), "CSTR 1");
	EXPECT_EQ(StoredFlag("A/B/C"), "CSTR 1");
}


TEST_F(BrowserWindow, AnyStoredCollapseValueWithANonZeroFirstByteCollapses)
{
	struct Case {
		const char* group;
		std::string bytes;
		uint32 type;
		bool collapsed;
	} cases[] = {
		{"one", std::string(1, '\1'), B_STRING_TYPE, true},
		{"zero", std::string(1, '\0'), B_STRING_TYPE, false},
		{"digit zero", "0", B_STRING_TYPE, true},	// the character, not the byte
		{"int32", std::string("\x01\x00\x00\x00", 4), B_INT32_TYPE, true},
		{"zero then more", std::string("\x00\x01", 2), B_RAW_TYPE, false},
		{"empty", "", B_STRING_TYPE, false},
		{"none", "", 0, false},
	};
	for (const Case& each : cases) {
		Group(each.group);
		Query(std::string(each.group) + "/q");
		if (each.type != 0)
			Flag(each.group, each.bytes, each.type);
	}
	RunBrowser([&](QueryWindow* window) {
		for (const Case& each : cases) {
			IconCountItem* item = FindItem(TreeOf(window), each.group);
			ASSERT_NE(item, nullptr) << each.group;
			EXPECT_EQ(!item->IsExpanded(), each.collapsed) << each.group;
		}
	});
}


TEST_F(BrowserWindow, SavedQueriesAreRecognisedByTheirExactType)
{
	struct Case {
		const char* name;
		bool present;
		std::string type;
		uint32 code;
		bool query;
	} cases[] = {
		{"with NUL", true, WithNul(kQueryType), B_STRING_TYPE, true},
		{"without NUL", true, kQueryType, B_STRING_TYPE, true},
		{"NUL then junk", true, WithNul(kQueryType) + "junk", B_STRING_TYPE, true},
		{"other type code", true, WithNul(kQueryType), B_MIME_STRING_TYPE, true},
		{"trailing characters", true, std::string(kQueryType) + "X", B_STRING_TYPE, false},
		{"a prefix", true, "application/x-vnd.Be", B_STRING_TYPE, false},
		{"other type", true, WithNul("text/plain"), B_STRING_TYPE, false},
		{"empty", true, "", B_STRING_TYPE, false},
		{"missing", false, "", B_STRING_TYPE, false},
	};
	std::set<std::string> queries;
	for (const Case& each : cases) {
		MakeFile(HostQ(each.name));
		if (each.present)
			WriteBytes(Q(each.name), "BEOS:TYPE", each.type, each.code);
		if (each.query)
			queries.insert(each.name);
	}
	RunBrowser([&](QueryWindow* window) {
		BOutlineListView* tree = TreeOf(window);
		EXPECT_EQ(Children(tree, FullItem(tree, 0)), Listed(HostQ(), queries));
		for (const Case& each : cases) {
			BView* view = window->FindView(Q(each.name).c_str());
			EXPECT_EQ(view != nullptr, each.query) << each.name;
		}
	});
}


TEST_F(BrowserWindow, LinksShowTheirTargetsNameAndPath)
{
	MakeSavedQuery(fBoot, "/boot/home/elsewhere/Target");
	MakeFolders(fBoot.Host("/boot/home/Shared"));
	MakeSavedQuery(fBoot, "/boot/home/Shared/Inner");
	Group("Links");
	ASSERT_EQ(symlink(fBoot.Host("/boot/home/elsewhere/Target").c_str(),
		HostQ("Links/to query").c_str()), 0);
	ASSERT_EQ(symlink("../../../../../../Shared", HostQ("Links/to folder").c_str()), 0);
	ASSERT_EQ(symlink("/nonexistent/target", HostQ("Links/dangling").c_str()), 0);

	RunBrowser([&](QueryWindow* window) {
		BOutlineListView* tree = TreeOf(window);
		IconCountItem* links = FindItem(tree, "Links");
		ASSERT_NE(links, nullptr);
		std::vector<std::string> labels = Children(tree, links);
		std::sort(labels.begin(), labels.end());
		EXPECT_EQ(labels, (std::vector<std::string>{"Shared", "Target"}));

		IconCountItem* target = FindItem(tree, "Target");
		ASSERT_NE(target, nullptr);
		EXPECT_STREQ(target->Path(), "/boot/home/elsewhere/Target");
		EXPECT_NE(window->FindView("/boot/home/elsewhere/Target"), nullptr);

		IconCountItem* shared = FindItem(tree, "Shared");
		ASSERT_NE(shared, nullptr);
		EXPECT_STREQ(shared->Path(), "/boot/home/Shared");
		EXPECT_EQ(Children(tree, shared), std::vector<std::string>{"Inner"});
		EXPECT_EQ(FindItem(tree, "Inner")->OutlineLevel(), 3u);
	});
}


TEST_F(BrowserWindow, TenLevelsOfFoldersGiveTenLevelsOfGroupsEachWatched)
{
	std::string relative;
	std::vector<std::string> folders;
	for (int level = 1; level <= 10; level++) {
		relative += (relative.empty() ? "" : "/") + ("L" + std::to_string(level));
		folders.push_back(relative);
	}
	Group(relative);
	Query(relative + "/Deepest");

	RunBrowser([&](QueryWindow* window) {
		BOutlineListView* tree = TreeOf(window);
		for (int level = 1; level <= 10; level++) {
			IconCountItem* item = FindItem(tree, ("L" + std::to_string(level)).c_str());
			ASSERT_NE(item, nullptr) << level;
			EXPECT_EQ(item->OutlineLevel(), uint32(level));
		}
		EXPECT_EQ(FindItem(tree, "Deepest")->OutlineLevel(), 11u);

		// Ending a watch the window does not have would fail.
		folders.insert(folders.begin(), "");
		for (const std::string& folder : folders) {
			node_ref node;
			ASSERT_EQ(BNode(Q(folder).c_str()).GetNodeRef(&node), B_OK);
			EXPECT_EQ(watch_node(&node, B_STOP_WATCHING, BMessenger(window)), B_OK)
				<< "not watched: " << Q(folder);
		}
	});
}


TEST_F(BrowserWindow, LinkLoopIsSkippedWithADiagnostic)
{
	Group("A/B");
	Query("A/B/q");
	ASSERT_EQ(symlink(HostQ("A").c_str(), HostQ("A/B/back to A").c_str()), 0);
	ASSERT_EQ(symlink(HostQ().c_str(), HostQ("A/to root").c_str()), 0);
	ASSERT_EQ(symlink(".", HostQ("A/B/itself").c_str()), 0);

	std::string tree;
	BrowserRun run = RunBrowser([&](QueryWindow* window) { tree = Describe(TreeOf(window)); });
	EXPECT_EQ(tree, "Queries [+]\n  A [+]\n    B [+]\n      q\n");
	for (const char* link : {"A/B/back to A", "A/to root", "A/B/itself"})
		EXPECT_NE(run.output.find(link), std::string::npos) << link;
	size_t lines = 0;
	for (size_t at = run.output.find("leads back"); at != std::string::npos;
			at = run.output.find("leads back", at + 1))
		lines++;
	EXPECT_EQ(lines, 3u) << run.output;
}


TEST_F(BrowserWindow, ClosingTheWindowEndsTheProgramEvenWithASecondQuitRequest)
{
	Query("q");
	RunBrowser([&](QueryWindow* window) {
		(void)BMessenger(window).SendMessage(B_QUIT_REQUESTED);
		(void)be_app_messenger.SendMessage(B_QUIT_REQUESTED);
	});
	// Run returned: the program ended. A second one starts cleanly.
	std::string tree;
	RunBrowser([&](QueryWindow* window) { tree = Describe(TreeOf(window)); });
	EXPECT_EQ(tree, "Queries [+]\n  q\n");
}

}	// namespace
