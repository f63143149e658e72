// BRoster::Launch on this platform: what starts, with which arguments, and
// the statuses when it cannot.

#include "ChildReaperPrivate.h"
#include "RecordedRuns.h"
#include "TrackerLauncherPrivate.h"

#include <testsupport/TemporaryBoot.h>

#include <AppPrivate.h>
#include <AppDefs.h>
#include <Entry.h>
#include <Errors.h>
#include <Message.h>
#include <PathNamespace.h>
#include <Roster.h>
#include <StorageTesting.h>

#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A name no shell could take as one word.
const char* const kHostileName = "a; touch pwned $(touch pwned) `id` \"q\" 'y' *.txt";


class TrackerLauncherTest : public testing::Test {
protected:
	void SetUp() override
	{
		setenv("HOLLISK_OPENER", RecordedRuns::Program().c_str(), 1);
		fBootHost = platform::BootHostRoot();
	}

	void TearDown() override
	{
		unsetenv("HOLLISK_OPENER");
	}

	// Host path of a platform path below /boot.
	std::string Host(const std::string& platformPath) const
	{
		return platform::HostPath(platformPath);
	}

	std::string MakeFile(const std::string& platformPath, const std::string& content,
		mode_t mode = 0644) const
	{
		std::string host = Host(platformPath);
		fs::create_directories(fs::path(host).parent_path());
		std::ofstream(host) << content;
		chmod(host.c_str(), mode);
		return host;
	}

	std::string MakeProgram(const std::string& platformPath) const
	{
		std::string host = Host(platformPath);
		fs::create_directories(fs::path(host).parent_path());
		fs::copy_file(RecordedRuns::Program(), host);
		chmod(host.c_str(), 0755);
		return host;
	}

	entry_ref Ref(const std::string& platformPath) const
	{
		entry_ref ref;
		EXPECT_EQ(get_ref_for_path(platformPath.c_str(), &ref), B_OK) << platformPath;
		return ref;
	}

	BMessage Refs(const std::vector<std::string>& platformPaths) const
	{
		BMessage message(B_REFS_RECEIVED);
		for (const std::string& path : platformPaths) {
			entry_ref ref = Ref(path);
			EXPECT_EQ(message.AddRef("refs", &ref), B_OK);
		}
		return message;
	}

	// Runs a launch that must start nothing, then one that starts the
	// recorder: only the latter's run may show up.
	void ExpectNothingStarted(RecordedRuns& runs)
	{
		entry_ref sentinel = Ref(MakeSentinel());
		team_id team = -1;
		ASSERT_EQ(be_roster->Launch(&sentinel, 0, nullptr, &team), B_OK);
		std::vector<RecordedRun> recorded = runs.WaitFor(1);
		EXPECT_TRUE(WaitUntilGone(team));
		recorded = runs.Current();
		ASSERT_EQ(recorded.size(), 1u);
		EXPECT_EQ(recorded[0].arguments, std::vector<std::string>{Host("/boot/sentinel")});
	}

	std::string MakeSentinel() const
	{
		if (!fs::exists(Host("/boot/sentinel")))
			MakeProgram("/boot/sentinel");
		return "/boot/sentinel";
	}

	testsupport::TemporaryBoot fBoot;
	std::string fBootHost;
};

}	// namespace


TEST_F(TrackerLauncherTest, LinkingTheKitRegistersTheLauncher)
{
	EXPECT_NE(dynamic_cast<platform::TrackerLauncher*>(platform::GetLauncher()), nullptr);
}


TEST_F(TrackerLauncherTest, FileManagerSignatureOpensEachRefOnItsOwn)
{
	RecordedRuns runs;
	std::string plain = MakeFile("/boot/home/notes.txt", "x");
	std::string hostile = MakeFile(std::string("/boot/home/") + kHostileName, "x");
	BMessage message = Refs({"/boot/home/notes.txt", std::string("/boot/home/") + kHostileName});

	team_id team = -1;
	ASSERT_EQ(be_roster->Launch("application/x-vnd.Be-TRAK", &message, &team), B_OK);
	std::vector<RecordedRun> recorded = runs.WaitFor(2);
	ASSERT_EQ(recorded.size(), 2u);
	std::vector<std::vector<std::string>> arguments{recorded[0].arguments, recorded[1].arguments};
	std::vector<std::vector<std::string>> expected{{RecordedRuns::Program(), hostile},
		{RecordedRuns::Program(), plain}};
	std::sort(expected.begin(), expected.end());
	EXPECT_EQ(arguments, expected);
	// Host paths: the boot volume's folder, not "/boot".
	EXPECT_EQ(plain.rfind(fBootHost, 0), 0u);
	for (const RecordedRun& run : recorded)
		EXPECT_EQ(run.parent, getpid());
	EXPECT_FALSE(fs::exists(fs::path(fBootHost) / "home" / "pwned"));
	EXPECT_TRUE(WaitUntilGone(team));
}


TEST_F(TrackerLauncherTest, SignaturesCompareWithoutCase)
{
	RecordedRuns runs;
	std::string document = MakeFile("/boot/home/doc", "x");
	BMessage message = Refs({"/boot/home/doc"});
	ASSERT_EQ(be_roster->Launch("Application/X-Vnd.Be-trak", &message), B_OK);
	std::vector<RecordedRun> recorded = runs.WaitFor(1);
	ASSERT_EQ(recorded.size(), 1u);
	EXPECT_EQ(recorded[0].arguments, (std::vector<std::string>{RecordedRuns::Program(), document}));
}


TEST_F(TrackerLauncherTest, FileManagerEntryActsLikeTheFileManager)
{
	RecordedRuns runs;
	fs::create_directories(Host("/boot/beos/system"));
	std::string document = MakeFile("/boot/home/report.pdf", "%PDF");
	entry_ref tracker = Ref("/boot/beos/system/Tracker");
	BMessage message = Refs({"/boot/home/report.pdf"});

	ASSERT_EQ(be_roster->Launch(&tracker, &message), B_OK);
	std::vector<RecordedRun> recorded = runs.WaitFor(1);
	ASSERT_EQ(recorded.size(), 1u);
	EXPECT_EQ(recorded[0].arguments,
		(std::vector<std::string>{RecordedRuns::Program(), document}));
}


TEST_F(TrackerLauncherTest, DesktopEntryExpandsFileCodes)
{
	struct Case {
		const char* exec;
		size_t processes;
	};
	for (Case test : {Case{"%f", 2}, Case{"%F", 1}}) {
		RecordedRuns runs;
		std::string one = MakeFile("/boot/home/one file", "1");
		std::string two = MakeFile(std::string("/boot/home/") + kHostileName, "2");
		std::string exec = "\"" + RecordedRuns::Program() + "\" --open " + test.exec;
		MakeFile("/boot/apps/viewer.desktop",
			"[Desktop Entry]\nType=Application\nName=Viewer\nExec=" + exec + "\n", 0755);
		entry_ref action = Ref("/boot/apps/viewer.desktop");
		BMessage message = Refs({"/boot/home/one file", std::string("/boot/home/") + kHostileName});

		ASSERT_EQ(be_roster->Launch(&action, &message), B_OK) << test.exec;
		std::vector<RecordedRun> recorded = runs.WaitFor(test.processes);
		ASSERT_EQ(recorded.size(), test.processes) << test.exec;
		std::vector<std::vector<std::string>> arguments;
		for (const RecordedRun& run : recorded)
			arguments.push_back(run.arguments);
		std::vector<std::vector<std::string>> expected;
		if (test.processes == 2) {
			expected = {{RecordedRuns::Program(), "--open", one},
				{RecordedRuns::Program(), "--open", two}};
		} else {
			expected = {{RecordedRuns::Program(), "--open", one, two}};
		}
		std::sort(expected.begin(), expected.end());
		EXPECT_EQ(arguments, expected) << test.exec;
		fs::remove(Host("/boot/apps/viewer.desktop"));
	}
}


TEST_F(TrackerLauncherTest, LinkToDesktopEntryRunsItsExecLine)
{
	RecordedRuns runs;
	std::string document = MakeFile("/boot/home/doc", "x");
	MakeFile("/boot/apps/viewer.desktop", "[Desktop Entry]\nExec=" + RecordedRuns::Program()
		+ " --view %f %k\n");
	fs::create_directories(Host("/boot/actions"));
	fs::create_symlink("../apps/viewer.desktop", Host("/boot/actions/_DEFAULT_"));
	entry_ref action = Ref("/boot/actions/_DEFAULT_");
	BMessage message = Refs({"/boot/home/doc"});

	ASSERT_EQ(be_roster->Launch(&action, &message), B_OK);
	std::vector<RecordedRun> recorded = runs.WaitFor(1);
	ASSERT_EQ(recorded.size(), 1u);
	EXPECT_EQ(recorded[0].arguments, (std::vector<std::string>{RecordedRuns::Program(),
		"--view", document, fs::canonical(Host("/boot/apps/viewer.desktop")).string()}));
}


TEST_F(TrackerLauncherTest, DesktopEntryRunsInItsPathFolder)
{
	RecordedRuns runs;
	fs::create_directories(Host("/boot/work"));
	MakeFile("/boot/apps/viewer.desktop", "[Desktop Entry]\nExec=" + RecordedRuns::Program()
		+ "\nPath=" + Host("/boot/work") + "\n");
	entry_ref action = Ref("/boot/apps/viewer.desktop");
	ASSERT_EQ(be_roster->Launch(&action, (BMessage*)nullptr), B_OK);
	std::vector<RecordedRun> recorded = runs.WaitFor(1);
	ASSERT_EQ(recorded.size(), 1u);
	EXPECT_EQ(fs::path(recorded[0].workingDirectory), fs::canonical(Host("/boot/work")));
}


TEST_F(TrackerLauncherTest, LinkDesktopEntryOpensItsUrlWithTheOpener)
{
	RecordedRuns runs;
	MakeFile("/boot/apps/site.desktop",
		"[Desktop Entry]\nType=Link\nURL=https://example.org/a b?c=$(d)\n");
	entry_ref action = Ref("/boot/apps/site.desktop");
	ASSERT_EQ(be_roster->Launch(&action, (BMessage*)nullptr), B_OK);
	std::vector<RecordedRun> recorded = runs.WaitFor(1);
	ASSERT_EQ(recorded.size(), 1u);
	EXPECT_EQ(recorded[0].arguments, (std::vector<std::string>{RecordedRuns::Program(),
		"https://example.org/a b?c=$(d)"}));
}


TEST_F(TrackerLauncherTest, ExecutableActionRunsWithRefsAsArguments)
{
	RecordedRuns runs;
	std::string program = MakeProgram("/boot/apps/Viewer");
	std::string hostile = MakeFile(std::string("/boot/home/") + kHostileName, "x");
	std::string other = MakeFile("/boot/home/other", "y");
	entry_ref action = Ref("/boot/apps/Viewer");
	BMessage message = Refs({std::string("/boot/home/") + kHostileName, "/boot/home/other"});

	team_id team = -1;
	ASSERT_EQ(be_roster->Launch(&action, &message, &team), B_OK);
	std::vector<RecordedRun> recorded = runs.WaitFor(1);
	ASSERT_EQ(recorded.size(), 1u);
	EXPECT_EQ(recorded[0].arguments, (std::vector<std::string>{program, hostile, other}));
	EXPECT_EQ(recorded[0].parent, getpid());
	EXPECT_TRUE(WaitUntilGone(team));
}


TEST_F(TrackerLauncherTest, LinkToExecutableRunsTheProgram)
{
	RecordedRuns runs;
	MakeProgram("/boot/apps/Viewer");
	fs::create_directories(Host("/boot/actions"));
	fs::create_symlink("../apps/Viewer", Host("/boot/actions/_DEFAULT_"));
	std::string document = MakeFile("/boot/home/doc", "x");
	entry_ref action = Ref("/boot/actions/_DEFAULT_");
	BMessage message = Refs({"/boot/home/doc"});

	ASSERT_EQ(be_roster->Launch(&action, &message), B_OK);
	std::vector<RecordedRun> recorded = runs.WaitFor(1);
	ASSERT_EQ(recorded.size(), 1u);
	ASSERT_EQ(recorded[0].arguments.size(), 2u);
	EXPECT_EQ(recorded[0].arguments[1], document);
}


TEST_F(TrackerLauncherTest, DocumentOrFolderActionIsOpenedWithTheOpener)
{
	for (bool folder : {false, true}) {
		RecordedRuns runs;
		std::string action = folder ? "/boot/actions/Folder" : "/boot/actions/Readme.txt";
		if (folder)
			fs::create_directories(Host(action));
		else
			MakeFile(action, "read me");
		MakeFile("/boot/home/doc", "x");
		entry_ref ref = Ref(action);
		BMessage message = Refs({"/boot/home/doc"});

		ASSERT_EQ(be_roster->Launch(&ref, &message), B_OK) << action;
		std::vector<RecordedRun> recorded = runs.WaitFor(1);
		ASSERT_EQ(recorded.size(), 1u) << action;
		EXPECT_EQ(recorded[0].arguments,
			(std::vector<std::string>{RecordedRuns::Program(), Host(action)}));
	}
}


TEST_F(TrackerLauncherTest, ArgumentFormPassesArgumentsVerbatim)
{
	RecordedRuns runs;
	std::string program = MakeProgram("/boot/apps/Viewer");
	entry_ref action = Ref("/boot/apps/Viewer");
	const char* args[] = {"--flag", kHostileName, "/boot/not/translated"};
	ASSERT_EQ(be_roster->Launch(&action, 3, args), B_OK);
	std::vector<RecordedRun> recorded = runs.WaitFor(1);
	ASSERT_EQ(recorded.size(), 1u);
	EXPECT_EQ(recorded[0].arguments, (std::vector<std::string>{program, "--flag",
		kHostileName, "/boot/not/translated"}));
}


TEST_F(TrackerLauncherTest, EntriesThatCannotRunGiveClearStatuses)
{
	RecordedRuns runs;
	fs::create_directories(Host("/boot/actions"));
	MakeFile("/boot/home/doc", "x");
	BMessage message = Refs({"/boot/home/doc"});

	entry_ref missing = Ref("/boot/actions/missing");
	EXPECT_EQ(be_roster->Launch(&missing, &message), B_ENTRY_NOT_FOUND);

	fs::create_symlink("gone", Host("/boot/actions/dangling"));
	entry_ref dangling = Ref("/boot/actions/dangling");
	EXPECT_EQ(be_roster->Launch(&dangling, &message), B_LAUNCH_FAILED_NO_RESOLVE_LINK);

	entry_ref unknownFolder(7777, 424242, "x");
	EXPECT_EQ(be_roster->Launch(&unknownFolder, &message), B_ENTRY_NOT_FOUND);

	for (const char* text : {"no group at all\n", "[Desktop Entry]\nName=x\n",
			"[Desktop Entry]\nType=Link\nURL=--help\n",
			"[Desktop Entry]\nExec=app \"open\n", "[Desktop Entry]\nType=Directory\nExec=x\n"}) {
		MakeFile("/boot/actions/bad.desktop", text);
		entry_ref bad = Ref("/boot/actions/bad.desktop");
		EXPECT_EQ(be_roster->Launch(&bad, &message), B_LAUNCH_FAILED_EXECUTABLE) << text;
	}

	MakeFile("/boot/actions/nowhere.desktop",
		"[Desktop Entry]\nExec=/nonexistent/hollisk-program %F\n");
	entry_ref nowhere = Ref("/boot/actions/nowhere.desktop");
	EXPECT_EQ(be_roster->Launch(&nowhere, &message), B_LAUNCH_FAILED_APP_NOT_FOUND);

	// Marked executable but no program: never handed to a shell instead.
	MakeFile("/boot/actions/commands", "touch pwned\n", 0755);
	MakeFile("/boot/actions/script", "#!/nonexistent/interpreter\ntouch pwned\n", 0755);
	for (const char* leaf : {"commands", "script"}) {
		entry_ref notAProgram = Ref(std::string("/boot/actions/") + leaf);
		EXPECT_EQ(be_roster->Launch(&notAProgram, &message), B_LAUNCH_FAILED_EXECUTABLE)
			<< leaf;
	}
	EXPECT_FALSE(fs::exists("pwned"));

	EXPECT_EQ(be_roster->Launch("application/x-vnd.Someone-Else", &message),
		B_LAUNCH_FAILED_APP_NOT_FOUND);
	ExpectNothingStarted(runs);
}


TEST_F(TrackerLauncherTest, RefThatDoesNotResolveStartsNothing)
{
	RecordedRuns runs;
	MakeProgram("/boot/apps/Viewer");
	MakeFile("/boot/home/doc", "x");
	fs::create_directories(Host("/boot/home/gone"));
	BMessage message = Refs({"/boot/home/doc", "/boot/home/absent"});
	entry_ref inRemovedFolder = Ref("/boot/home/gone/file");
	BMessage stale(B_REFS_RECEIVED);
	ASSERT_EQ(stale.AddRef("refs", &inRemovedFolder), B_OK);
	fs::remove(Host("/boot/home/gone"));

	entry_ref action = Ref("/boot/apps/Viewer");
	EXPECT_EQ(be_roster->Launch(&action, &message), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(be_roster->Launch(&action, &stale), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(be_roster->Launch("application/x-vnd.Be-TRAK", &message), B_ENTRY_NOT_FOUND);
	ExpectNothingStarted(runs);
}


TEST_F(TrackerLauncherTest, MissingOpenerIsReported)
{
	setenv("HOLLISK_OPENER", "/nonexistent/hollisk-opener", 1);
	MakeFile("/boot/home/doc", "x");
	BMessage message = Refs({"/boot/home/doc"});
	EXPECT_EQ(be_roster->Launch("application/x-vnd.Be-TRAK", &message),
		B_LAUNCH_FAILED_APP_NOT_FOUND);
	entry_ref document = Ref("/boot/home/doc");
	EXPECT_EQ(be_roster->Launch(&document, (BMessage*)nullptr), B_LAUNCH_FAILED_APP_NOT_FOUND);
}


TEST_F(TrackerLauncherTest, LaunchedChildrenAreReaped)
{
	RecordedRuns runs;
	std::string program = MakeProgram("/boot/apps/Viewer");
	entry_ref action = Ref("/boot/apps/Viewer");
	std::vector<team_id> teams;
	for (int i = 0; i < 5; i++) {
		team_id team = -1;
		ASSERT_EQ(be_roster->Launch(&action, (BMessage*)nullptr, &team), B_OK);
		teams.push_back(team);
	}
	for (team_id team : teams) {
		int waitStatus = -1;
		ASSERT_EQ(platform::ChildReaper::Default().WaitForExit(team, 10000000, &waitStatus),
			B_OK);
		EXPECT_TRUE(WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 0);
		EXPECT_TRUE(WaitUntilGone(team)) << "zombie " << team;
	}
}
