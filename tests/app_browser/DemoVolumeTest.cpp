// The demo boot volume that tools/make-demo.sh makes, opened by the real
// application: the tree the user sees first, and the flags it leaves.
#include "BrowserRun.h"
#include "BrowserTestSupport.h"

#include <testsupport/TemporaryBoot.h>

#include <Entry.h>
#include <Node.h>
#include <Query.h>
#include <QueryColumnListView.h>
#include <Volume.h>
#include <VolumeRoster.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

using namespace browser_test;

namespace {

constexpr const char* kQueries = "/boot/home/config/settings/Morvane/Hollisk/Queries";


// Runs the generator on the boot volume's folder, with the tools of this
// build; its exit status.
int
MakeDemo(const std::string& bootFolder)
{
	std::string tools = std::string("HOLLISK_BIN=") + HOLLISK_TOOL_DIR;
	std::vector<std::string> environment{tools};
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


std::string
StoredFlag(const std::string& path)
{
	BNode node(path.c_str());
	attr_info info;
	if (node.GetAttrInfo("hollisk:collapse", &info) != B_OK)
		return "missing";
	unsigned char byte = 0xff;
	if (info.size != 1 || node.ReadAttr("hollisk:collapse", info.type, 0, &byte, 1) != 1)
		return "not one byte";
	return (info.type == B_STRING_TYPE ? "CSTR " : "other ") + std::to_string(int(byte));
}


TEST(DemoVolume, OpensWithItsGroupsQueriesAndStoredCollapseFlags)
{
	testsupport::TemporaryBoot boot;
	ASSERT_EQ(MakeDemo(boot.Host()), 0);
	ASSERT_TRUE(fs::exists(boot.Host() + "/.hollisk-demo"));
	const std::string queries = boot.Host(kQueries);

	auto listed = [&](const std::string& relative, const std::set<std::string>& keep) {
		std::vector<std::string> names;
		for (const auto& entry : fs::directory_iterator(queries + relative)) {
			if (keep.count(entry.path().filename()) > 0)
				names.push_back(entry.path().filename());
		}
		return names;
	};
	auto children = [](BOutlineListView* tree, IconCountItem* item) {
		std::vector<std::string> labels;
		for (int32 i = 0; i < tree->CountItemsUnder(item, true); i++)
			labels.push_back(static_cast<IconCountItem*>(tree->ItemUnderAt(item, true, i))->Text());
		return labels;
	};

	BrowserRun run = RunBrowser([&](QueryWindow* window) {
		BOutlineListView* tree = TreeOf(window);
		IconCountItem* root = FullItem(tree, 0);
		ASSERT_NE(root, nullptr);
		EXPECT_EQ(children(tree, root), listed("", {"Mail", "Music", "People", "Desktop",
			"Big pictures", "Recent notes", "Anything demo", "Large files"}));
		IconCountItem* mail = FindItem(tree, "Mail");
		IconCountItem* music = FindItem(tree, "Music");
		IconCountItem* people = FindItem(tree, "People");
		IconCountItem* archive = FindItem(tree, "Archive");
		IconCountItem* singers = FindItem(tree, "Singers");
		ASSERT_TRUE(mail && music && people && archive && singers);
		EXPECT_EQ(children(tree, mail),
			listed("/Mail", {"Unread mail", "From Ada", "Archive"}));
		EXPECT_EQ(children(tree, archive),
			listed("/Mail/Archive", {"Before 2024", "Invoices"}));
		EXPECT_EQ(archive->OutlineLevel(), 2u);
		EXPECT_EQ(FindItem(tree, "Invoices")->OutlineLevel(), 3u);
		EXPECT_TRUE(mail->IsExpanded());
		EXPECT_FALSE(archive->IsExpanded());
		EXPECT_TRUE(music->IsExpanded());
		EXPECT_FALSE(singers->IsExpanded());
		EXPECT_FALSE(people->IsExpanded());
		// The linked query shows under the name of its target.
		EXPECT_STREQ(FindItem(tree, "Large files")->Path(), "/boot/home/queries/Large files");
		// Every saved query has its result view, hidden.
		for (const char* query : {"Mail/Unread mail", "Music/Singers/Billie",
				"People/Colleagues", "Recent notes"}) {
			BView* view = window->FindView((std::string(kQueries) + "/" + query).c_str());
			ASSERT_NE(view, nullptr) << query;
			EXPECT_TRUE(view->IsHidden()) << query;
		}
	});
	EXPECT_TRUE(run.alerts.empty());

	EXPECT_EQ(StoredFlag(std::string(kQueries) + "/Mail"), "CSTR 0");
	EXPECT_EQ(StoredFlag(std::string(kQueries) + "/Mail/Archive"), "CSTR 1");
	EXPECT_EQ(StoredFlag(std::string(kQueries) + "/Music"), "CSTR 0");
	EXPECT_EQ(StoredFlag(std::string(kQueries) + "/Music/Singers"), "CSTR 1");
	EXPECT_EQ(StoredFlag(std::string(kQueries) + "/People"), "CSTR 1");
	EXPECT_EQ(StoredFlag(kQueries), "missing");

	// Every saved query of the demo parses and finds something to show.
	BVolume bootVolume;
	ASSERT_EQ(BVolumeRoster().GetBootVolume(&bootVolume), B_OK);
	int queriesSeen = 0;
	for (const auto& entry : fs::recursive_directory_iterator(queries)) {
		if (!entry.is_regular_file())
			continue;
		std::string path = std::string(kQueries)
			+ entry.path().string().substr(queries.size());
		entry_ref ref;
		ASSERT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK);
		char* predicate = nullptr;
		int32 length = -1;
		ASSERT_EQ(QueryColumnListView::ExtractPredicate(&ref, &predicate, &length), B_OK)
			<< path;
		BQuery query;
		query.SetVolume(&bootVolume);
		EXPECT_EQ(query.SetPredicate(predicate), B_OK) << path << ": " << predicate;
		free(predicate);
		EXPECT_EQ(query.Fetch(), B_OK) << path;
		entry_ref match;
		EXPECT_EQ(query.GetNextRef(&match), B_OK) << path << " finds nothing";
		queriesSeen++;
	}
	EXPECT_GT(queriesSeen, 0);
}

}	// namespace
