// The file manager opening a saved query: the opener gets a private folder
// holding one link per current match, on real files of a temporary boot
// volume, and every opening shows the matches as they are then.

#include "MatchesFolderPrivate.h"
#include "RecordedRuns.h"
#include "SavedQueryOpenerPrivate.h"

#include <testsupport/Eventually.h>
#include <testsupport/TemporaryBoot.h>
#include <testsupport/TemporaryFolder.h>

#include <AppDefs.h>
#include <Entry.h>
#include <Errors.h>
#include <Message.h>
#include <Node.h>
#include <PathNamespace.h>
#include <Roster.h>
#include <StorageTesting.h>
#include <TypeConstants.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kQuery = "/boot/home/queries/Reports";
constexpr const char* kReports = "name == \"report-*\"";

using Links = std::map<std::string, std::string>;


std::string
WithNul(const char* text)
{
	return std::string(text, strlen(text) + 1);
}


class SavedQueryOpenerTest : public testing::Test {
protected:
	void SetUp() override
	{
		const char* runtime = getenv("XDG_RUNTIME_DIR");
		fOldRuntime = runtime != nullptr ? runtime : "";
		fHadRuntime = runtime != nullptr;
		setenv("XDG_RUNTIME_DIR", fRuntime.Path().c_str(), 1);
		setenv("HOLLISK_OPENER", RecordedRuns::Program().c_str(), 1);
	}

	void TearDown() override
	{
		if (fHadRuntime)
			setenv("XDG_RUNTIME_DIR", fOldRuntime.c_str(), 1);
		else
			unsetenv("XDG_RUNTIME_DIR");
		unsetenv("HOLLISK_OPENER");
	}

	std::string Host(const std::string& platformPath) const
	{
		return platform::HostPath(platformPath);
	}

	std::string MakeFile(const std::string& platformPath) const
	{
		std::string host = Host(platformPath);
		fs::create_directories(fs::path(host).parent_path());
		std::ofstream(host) << "x";
		return host;
	}

	void WriteAttr(const std::string& platformPath, const char* name,
		const std::string& bytes) const
	{
		BNode node(platformPath.c_str());
		ASSERT_EQ(node.InitCheck(), B_OK) << platformPath;
		ASSERT_EQ(node.WriteAttr(name, B_STRING_TYPE, 0, bytes.data(), bytes.size()),
			ssize_t(bytes.size()));
	}

	void MakeSavedQuery(const std::string& platformPath, const std::string& predicate,
		const std::string& type = WithNul(platform::kSavedQueryType)) const
	{
		MakeFile(platformPath);
		WriteAttr(platformPath, "BEOS:TYPE", type);
		WriteAttr(platformPath, "_trk/qrystr", predicate);
	}

	entry_ref Ref(const std::string& platformPath) const
	{
		entry_ref ref;
		EXPECT_EQ(get_ref_for_path(platformPath.c_str(), &ref), B_OK) << platformPath;
		return ref;
	}

	// Opens the entries with the file manager, by its signature or by its
	// entry; the opener's arguments after its own name, one list per process.
	std::vector<std::vector<std::string>> Open(const std::vector<std::string>& platformPaths,
		bool byEntry = false)
	{
		RecordedRuns runs;
		BMessage message(B_REFS_RECEIVED);
		for (const std::string& path : platformPaths) {
			entry_ref ref = Ref(path);
			EXPECT_EQ(message.AddRef("refs", &ref), B_OK);
		}
		if (byEntry) {
			fs::create_directories(Host("/boot/beos/system"));
			entry_ref tracker = Ref("/boot/beos/system/Tracker");
			EXPECT_EQ(be_roster->Launch(&tracker, &message), B_OK);
		} else
			EXPECT_EQ(be_roster->Launch("application/x-vnd.Be-TRAK", &message), B_OK);
		std::vector<std::vector<std::string>> opened;
		for (const RecordedRun& run : runs.WaitFor(platformPaths.size())) {
			opened.emplace_back(run.arguments.begin() + std::min<size_t>(1,
				run.arguments.size()), run.arguments.end());
		}
		return opened;
	}

	// The one folder the opener got for the query.
	std::string OpenQuery(const std::string& platformPath = kQuery, bool byEntry = false)
	{
		std::vector<std::vector<std::string>> opened = Open({platformPath}, byEntry);
		if (opened.size() != 1 || opened[0].size() != 1) {
			ADD_FAILURE() << "the opener did not run once with one argument";
			return "/nonexistent/no folder opened";
		}
		return opened[0][0];
	}

	// Link name to target; anything but a link shows as "(not a link)".
	static Links LinksIn(const std::string& folder)
	{
		Links links;
		std::error_code error;
		for (const auto& entry : fs::directory_iterator(folder, error)) {
			links[entry.path().filename()] = entry.is_symlink()
				? fs::read_symlink(entry.path()).string() : "(not a link)";
		}
		return links;
	}

	testsupport::TemporaryBoot fBoot;
	testsupport::TemporaryFolder fRuntime;
	std::string fOldRuntime;
	bool fHadRuntime = false;
};

}	// namespace


TEST_F(SavedQueryOpenerTest, OpenerGetsAPrivateFolderOfLinksToTheMatches)
{
	const std::string a = MakeFile("/boot/home/docs/report-a");
	const std::string b = MakeFile("/boot/home/docs/old/report-b");
	MakeFile("/boot/home/docs/notes");
	MakeSavedQuery(kQuery, WithNul(kReports));

	// By signature and by the file manager's entry alike.
	for (bool byEntry : {false, true}) {
		const std::string folder = OpenQuery(kQuery, byEntry);
		ASSERT_FALSE(folder.empty());
		EXPECT_EQ(fs::path(folder).filename(), "Reports");
		EXPECT_EQ(folder.rfind(fRuntime.Path() + "/hollisk-queries/", 0), 0u) << folder;
		EXPECT_EQ(LinksIn(folder), (Links{{"report-a", a}, {"report-b", b}}));
		for (fs::path each = folder; each != fRuntime.Path(); each = each.parent_path()) {
			struct stat st;
			ASSERT_EQ(lstat(each.c_str(), &st), 0) << each;
			EXPECT_TRUE(S_ISDIR(st.st_mode)) << each;
			EXPECT_EQ(st.st_mode & 0777, 0700u) << each;
		}
	}
}


TEST_F(SavedQueryOpenerTest, QueryAmongOtherRefsIsTheOnlyOneReplaced)
{
	const std::string a = MakeFile("/boot/home/docs/report-a");
	const std::string document = MakeFile("/boot/home/notes.txt");
	fs::create_directories(Host("/boot/home/Folder"));
	MakeSavedQuery(kQuery, WithNul(kReports));
	// A link to a saved query is opened as the query, under the link's name.
	fs::create_symlink(Host(kQuery), Host("/boot/home/My reports"));

	std::vector<std::vector<std::string>> opened = Open({"/boot/home/notes.txt", kQuery,
		"/boot/home/Folder", "/boot/home/My reports"});
	ASSERT_EQ(opened.size(), 4u);
	std::map<std::string, std::string> byLeaf;
	for (const std::vector<std::string>& arguments : opened) {
		ASSERT_EQ(arguments.size(), 1u);
		byLeaf[fs::path(arguments[0]).filename()] = arguments[0];
	}
	EXPECT_EQ(byLeaf["notes.txt"], document);
	EXPECT_EQ(byLeaf["Folder"], Host("/boot/home/Folder"));
	ASSERT_EQ(byLeaf.count("Reports"), 1u);
	ASSERT_EQ(byLeaf.count("My reports"), 1u);
	EXPECT_NE(byLeaf["Reports"], Host(kQuery));
	EXPECT_EQ(LinksIn(byLeaf["Reports"]), (Links{{"report-a", a}}));
	EXPECT_EQ(LinksIn(byLeaf["My reports"]), (Links{{"report-a", a}}));
}


TEST_F(SavedQueryOpenerTest, OnlyAFileOfTheQueryTypeIsASavedQuery)
{
	struct Case {
		const char* what;
		std::string type;
		bool isQuery;
	} cases[] = {
		{"with its NUL", WithNul("application/x-vnd.Be-query"), true},
		{"without a NUL", "application/x-vnd.Be-query", true},
		{"in other case", "Application/X-Vnd.Be-QUERY", true},
		{"with bytes after the NUL", std::string("application/x-vnd.Be-query\0x", 28), true},
		{"a prefix of the type", "application/x-vnd.Be-quer", false},
		{"a longer type", "application/x-vnd.Be-query-template", false},
		{"another type", WithNul("text/plain"), false},
		{"empty", "", false},
	};
	for (const Case& each : cases) {
		MakeSavedQuery("/boot/home/q", WithNul(kReports), each.type);
		EXPECT_EQ(platform::IsSavedQuery(Ref("/boot/home/q")), each.isQuery) << each.what;
	}
	BNode("/boot/home/q").RemoveAttr("BEOS:TYPE");
	EXPECT_FALSE(platform::IsSavedQuery(Ref("/boot/home/q"))) << "no type";
	// A folder is opened as a folder, whatever it is typed.
	fs::create_directories(Host("/boot/home/typed folder"));
	WriteAttr("/boot/home/typed folder", "BEOS:TYPE", WithNul(platform::kSavedQueryType));
	EXPECT_FALSE(platform::IsSavedQuery(Ref("/boot/home/typed folder")));
	EXPECT_FALSE(platform::IsSavedQuery(Ref("/boot/home/missing")));
}


TEST_F(SavedQueryOpenerTest, MatchesSharingALeafGetUniqueNamesInPathOrder)
{
	const std::string first = MakeFile("/boot/home/a/report-x");
	const std::string second = MakeFile("/boot/home/b/report-x");
	const std::string third = MakeFile("/boot/home/c/report-x");
	const std::string named = MakeFile("/boot/home/d/report-x (2)");
	MakeSavedQuery(kQuery, WithNul(kReports));
	EXPECT_EQ(LinksIn(OpenQuery()), (Links{{"report-x", first}, {"report-x (2)", second},
		{"report-x (3)", third}, {"report-x (2) (2)", named}}));
}


TEST_F(SavedQueryOpenerTest, ReopeningShowsTheMatchesAsTheyAreNow)
{
	const std::string a = MakeFile("/boot/home/docs/report-a");
	const std::string b = MakeFile("/boot/home/docs/report-b");
	MakeSavedQuery(kQuery, WithNul(kReports));
	const std::string folder = OpenQuery();
	ASSERT_EQ(LinksIn(folder), (Links{{"report-a", a}, {"report-b", b}}));

	// What the user put in the folder stays, and no link takes its name.
	std::ofstream(folder + "/report-c") << "mine";
	fs::remove(b);
	const std::string c = MakeFile("/boot/home/docs/report-c");
	// The index learns of the change from the host's events.
	ASSERT_EVENTUALLY(platform::CurrentMatches(kReports) == (std::vector<std::string>{a, c}));
	EXPECT_EQ(OpenQuery(), folder);
	EXPECT_EQ(LinksIn(folder), (Links{{"report-a", a}, {"report-c", "(not a link)"},
		{"report-c (2)", c}}));
}


TEST_F(SavedQueryOpenerTest, PredicateThatFindsNothingGivesAnEmptyFolderStillOpened)
{
	const std::string a = MakeFile("/boot/home/docs/report-a");
	MakeSavedQuery(kQuery, WithNul(kReports));
	const std::string folder = OpenQuery();
	ASSERT_EQ(LinksIn(folder), (Links{{"report-a", a}}));

	// Each one after a filled folder: the old links must go.
	struct Case {
		const char* what;
		bool present;
		std::string predicate;
	} cases[] = {
		{"does not parse", true, WithNul("name == ")},
		{"unbalanced", true, "(name == \"report-*\""},
		{"empty", true, ""},
		{"only a NUL", true, std::string(1, '\0')},
		{"blank", true, WithNul("   ")},
		{"missing", false, ""},
		{"matching nothing", true, WithNul("name == \"no such file\"")},
	};
	for (const Case& each : cases) {
		WriteAttr(kQuery, "_trk/qrystr", WithNul(kReports));
		ASSERT_EQ(OpenQuery(), folder) << each.what;
		ASSERT_EQ(LinksIn(folder).size(), 1u) << each.what;
		if (each.present)
			WriteAttr(kQuery, "_trk/qrystr", each.predicate);
		else
			BNode(kQuery).RemoveAttr("_trk/qrystr");
		EXPECT_EQ(OpenQuery(), folder) << each.what;
		EXPECT_TRUE(LinksIn(folder).empty()) << each.what;
	}
}


TEST_F(SavedQueryOpenerTest, QueriesOfOneLeafInTwoGroupsKeepFoldersApart)
{
	const std::string a = MakeFile("/boot/home/docs/report-a");
	const std::string b = MakeFile("/boot/home/docs/bill-b");
	MakeSavedQuery("/boot/home/queries/Work/Unread", WithNul(kReports));
	MakeSavedQuery("/boot/home/queries/Home/Unread", WithNul("name == \"bill-*\""));
	const std::string work = OpenQuery("/boot/home/queries/Work/Unread");
	const std::string home = OpenQuery("/boot/home/queries/Home/Unread");
	EXPECT_NE(work, home);
	EXPECT_EQ(fs::path(home).filename(), "Unread");
	EXPECT_EQ(LinksIn(work), (Links{{"report-a", a}}));
	EXPECT_EQ(LinksIn(home), (Links{{"bill-b", b}}));
}


TEST_F(SavedQueryOpenerTest, WithoutAUsableRuntimeFolderAPrivateOneInTmpIsUsed)
{
	const std::string a = MakeFile("/boot/home/docs/report-a");
	MakeSavedQuery(kQuery, WithNul(kReports));
	const std::string elsewhere = fRuntime.Path() + "/elsewhere";
	fs::create_directories(elsewhere);

	struct Case {
		const char* what;
		std::function<void()> set;
	} cases[] = {
		{"unset", [] { unsetenv("XDG_RUNTIME_DIR"); }},
		{"relative", [] { setenv("XDG_RUNTIME_DIR", "relative/run", 1); }},
		{"missing", [&] { setenv("XDG_RUNTIME_DIR", (elsewhere + "/gone").c_str(), 1); }},
		// Whoever could put a link there could read or redirect the links.
		{"a link in place of the folder", [&] {
			fs::create_symlink(elsewhere, fs::path(fRuntime.Path()) / "hollisk-queries");
			setenv("XDG_RUNTIME_DIR", fRuntime.Path().c_str(), 1);
		}},
	};
	for (const Case& each : cases) {
		each.set();
		const std::string folder = OpenQuery();
		ASSERT_EQ(folder.rfind("/tmp/hollisk-queries-", 0), 0u) << each.what << ": " << folder;
		EXPECT_EQ(LinksIn(folder), (Links{{"report-a", a}})) << each.what;
		const fs::path base = fs::path(folder).parent_path().parent_path();
		struct stat st;
		ASSERT_EQ(lstat(base.c_str(), &st), 0);
		EXPECT_TRUE(S_ISDIR(st.st_mode));
		EXPECT_EQ(st.st_mode & 0777, 0700u) << each.what;
		EXPECT_EQ(st.st_uid, geteuid());
		EXPECT_TRUE(fs::is_empty(elsewhere)) << each.what;
		// The folder of the process is made again when it is gone.
		fs::remove_all(base);
	}
}


TEST(MatchesFolderNames, EntryNamesAreMadeSafeAndUnique)
{
	struct Safe {
		const char* name;
		const char* safe;
	} safeCases[] = {
		{"Reports", "Reports"}, {"a/b/", "a_b_"}, {"", "_"}, {".", "_."}, {"..", "_.."},
		{"...", "..."}, {".hidden", ".hidden"},
	};
	for (const Safe& each : safeCases)
		EXPECT_EQ(platform::SafeEntryName(each.name), each.safe) << each.name;

	struct Unique {
		std::vector<std::string> leaves;
		std::set<std::string> taken;
		std::vector<std::string> names;
	} uniqueCases[] = {
		{{"a", "b", "a", "a"}, {}, {"a", "b", "a (2)", "a (3)"}},
		{{"a", "a (2)", "a"}, {}, {"a", "a (2)", "a (3)"}},
		{{"a", "a"}, {"a", "a (3)"}, {"a (2)", "a (4)"}},
		{{}, {"a"}, {}},
	};
	for (const Unique& each : uniqueCases)
		EXPECT_EQ(platform::UniqueNames(each.leaves, each.taken), each.names);
}
