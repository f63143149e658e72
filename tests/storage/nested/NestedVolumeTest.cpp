// A volume inside another, as the boot folder inside a home folder that is a
// volume too: each entry belongs to the innermost volume, the outer volume's
// queries never see the inner one's tree, and a move across the boundary is
// a removal from one live query and a creation in the other.

#include <testsupport/ScopedVariables.h>
#include <testsupport/TemporaryFolder.h>
#include <testsupport/ToolRun.h>

#include <AppDefs.h>
#include <Entry.h>
#include <Looper.h>
#include <Message.h>
#include <NodeMonitor.h>
#include <Path.h>
#include <PathNamespace.h>
#include <Query.h>
#include <StorageTesting.h>
#include <Volume.h>
#include <VolumeTable.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

constexpr dev_t kHomeDevice = 2;
#ifdef HOLLISK_SANITIZED
constexpr auto kDeadline = std::chrono::seconds(60);
#else
constexpr auto kDeadline = std::chrono::seconds(20);
#endif

using PathSet = std::set<std::string>;

std::string
PathOf(const entry_ref& ref)
{
	BPath path(&ref);
	return path.InitCheck() == B_OK ? path.Path() : "?" + std::string(ref.name);
}


// A live query's entries as a client keeps them from its updates.
class LiveEntries : public BLooper {
public:
	LiveEntries() : BLooper("live entries") {}

	void Seed(BQuery& query)
	{
		std::lock_guard lock(fLock);
		entry_ref ref;
		while (query.GetNextRef(&ref) == B_OK)
			fRefs.insert(Key(ref));
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what != B_QUERY_UPDATE) {
			BLooper::MessageReceived(message);
			return;
		}
		int32 opcode = 0, device = 0;
		int64 folder = 0;
		const char* name = nullptr;
		message->FindInt32("opcode", &opcode);
		message->FindInt32("device", &device);
		message->FindInt64("directory", &folder);
		message->FindString("name", &name);
		std::lock_guard lock(fLock);
		const Ref key{dev_t(device), folder, name != nullptr ? name : ""};
		if (opcode == B_ENTRY_CREATED && !fRefs.insert(key).second)
			fErrors += "created twice: " + key.name + "\n";
		else if (opcode == B_ENTRY_REMOVED && fRefs.erase(key) == 0)
			fErrors += "removed but not held: " + key.name + "\n";
	}

	// The held entries as paths, with any update that did not apply.
	PathSet Paths()
	{
		std::lock_guard lock(fLock);
		PathSet paths;
		for (const Ref& held : fRefs)
			paths.insert(PathOf(entry_ref(held.device, held.folder, held.name.c_str())));
		if (!fErrors.empty())
			paths.insert("errors: " + fErrors);
		return paths;
	}

private:
	struct Ref {
		dev_t device;
		int64 folder;
		std::string name;
		bool operator<(const Ref& other) const
		{
			return std::tie(device, folder, name)
				< std::tie(other.device, other.folder, other.name);
		}
	};
	static Ref Key(const entry_ref& ref) { return Ref{ref.device, int64(ref.directory), ref.name}; }

	std::mutex fLock;
	std::set<Ref> fRefs;
	std::string fErrors;
};


// A live query on one volume, its looper quit after the query is gone.
class LiveQuery {
public:
	LiveQuery(dev_t device, const char* predicate)
		:
		fEntries(new LiveEntries)
	{
		fEntries->Run();
		BVolume volume(device);
		fQuery.SetVolume(&volume);
		fQuery.SetPredicate(predicate);
		fQuery.SetTarget(BMessenger(fEntries));
		// Seeded before any update is dispatched.
		fEntries->Lock();
		fStatus = fQuery.Fetch();
		if (fStatus == B_OK)
			fEntries->Seed(fQuery);
		fEntries->Unlock();
	}
	~LiveQuery()
	{
		fQuery.Clear();
		if (fEntries->Lock())
			fEntries->Quit();
	}

	status_t Status() const { return fStatus; }
	PathSet Paths() { return fEntries->Paths(); }

	// Waits for the held entries to be `expected`; the last ones seen otherwise.
	PathSet Await(const PathSet& expected)
	{
		const auto end = std::chrono::steady_clock::now() + kDeadline;
		PathSet now = Paths();
		while (now != expected && std::chrono::steady_clock::now() < end) {
			std::this_thread::sleep_for(std::chrono::milliseconds(5));
			now = Paths();
		}
		return now;
	}

private:
	BQuery fQuery;
	LiveEntries* fEntries;
	status_t fStatus = B_NO_INIT;
};


PathSet
Fetch(dev_t device, const char* predicate)
{
	BQuery query;
	BVolume volume(device);
	query.SetVolume(&volume);
	query.SetPredicate(predicate);
	PathSet paths;
	if (query.Fetch() != B_OK)
		return {"fetch failed"};
	entry_ref ref;
	while (query.GetNextRef(&ref) == B_OK)
		paths.insert(PathOf(ref));
	return paths;
}


// A temporary home folder that is a volume, with the default boot folder
// inside it, as a user gets with HOLLISK_VOLUMES=$HOME.
class NestedVolumeTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		fHome = fTop.Path();
		fVariables.Set("HOME", fHome);
		fVariables.Unset("HOLLISK_BOOT");
		fVariables.Unset("XDG_DATA_HOME");
		fVariables.Set("HOLLISK_VOLUMES", fHome);
		platform::ResetStorageForTesting();
		fBoot = platform::BootHostRoot();
		ASSERT_EQ(fBoot, fHome + "/.local/share/hollisk/boot");
		if (setxattr(fHome.c_str(), "user.probe", "1", 1, 0) != 0)
			GTEST_SKIP() << "no user attributes on " << fHome;
		removexattr(fHome.c_str(), "user.probe");
		std::filesystem::create_directories(fHome + "/docs");
		std::filesystem::create_directories(fBoot + "/home/docs");
		Tag(fHome + "/docs/a.txt");
		Tag(fBoot + "/home/docs/b.txt");
	}

	static void Tag(const std::string& path)
	{
		::close(::open(path.c_str(), O_CREAT | O_WRONLY, 0644));
		ASSERT_EQ(setxattr(path.c_str(), "user.tag", "red", 3, 0), 0) << path;
	}

	std::string Home(const std::string& relative) const { return fHome + "/" + relative; }
	std::string Boot(const std::string& relative) const { return "/boot/" + relative; }
	std::string BootHost(const std::string& relative) const { return fBoot + "/" + relative; }

	testsupport::TemporaryFolder fTop;
	testsupport::ScopedVariables fVariables;
	std::string fHome;
	std::string fBoot;
};


TEST_F(NestedVolumeTest, TheOuterVolumeLeavesTheInnerOnesTreeOut)
{
	ASSERT_EQ(platform::RosterVolumes().size(), 2u);
	EXPECT_EQ(platform::VolumeForHostPath(BootHost("home/docs/b.txt"))->device,
		platform::kBootDevice);
	EXPECT_EQ(platform::VolumeForHostPath(Home("docs/a.txt"))->device, kHomeDevice);

	EXPECT_EQ(Fetch(kHomeDevice, "tag==\"red\""), PathSet{Home("docs/a.txt")});
	EXPECT_EQ(Fetch(platform::kBootDevice, "tag==\"red\""), PathSet{Boot("home/docs/b.txt")});
	// Not even the folders on the way to the boot folder's: its own folder
	// and everything below are the boot volume's alone.
	for (const std::string& path : Fetch(kHomeDevice, "name==\"*\""))
		EXPECT_EQ(path.find(fBoot), std::string::npos) << path;
	EXPECT_EQ(Fetch(kHomeDevice, "name==\"boot\""), PathSet{});
	EXPECT_EQ(Fetch(kHomeDevice, "name==\"hollisk\""), PathSet{Home(".local/share/hollisk")});
}


TEST_F(NestedVolumeTest, AMoveAcrossTheBoundaryLeavesOneLiveQueryForTheOther)
{
	LiveQuery home(kHomeDevice, "tag==\"red\"");
	LiveQuery boot(platform::kBootDevice, "tag==\"red\"");
	ASSERT_EQ(home.Status(), B_OK);
	ASSERT_EQ(boot.Status(), B_OK);
	ASSERT_EQ(home.Paths(), PathSet{Home("docs/a.txt")});
	ASSERT_EQ(boot.Paths(), PathSet{Boot("home/docs/b.txt")});

	// A file in, a file out, then a folder of tagged files in.
	std::filesystem::rename(Home("docs/a.txt"), BootHost("home/a.txt"));
	std::filesystem::rename(BootHost("home/docs/b.txt"), Home("b.txt"));
	EXPECT_EQ(home.Await({Home("b.txt")}), PathSet{Home("b.txt")});
	EXPECT_EQ(boot.Await({Boot("home/a.txt")}), PathSet{Boot("home/a.txt")});

	std::filesystem::create_directories(Home("album/disc"));
	Tag(Home("album/disc/c.txt"));
	EXPECT_EQ(home.Await({Home("b.txt"), Home("album/disc/c.txt")}),
		(PathSet{Home("b.txt"), Home("album/disc/c.txt")}));
	std::filesystem::rename(Home("album"), BootHost("home/album"));
	EXPECT_EQ(home.Await({Home("b.txt")}), PathSet{Home("b.txt")});
	EXPECT_EQ(boot.Await({Boot("home/a.txt"), Boot("home/album/disc/c.txt")}),
		(PathSet{Boot("home/a.txt"), Boot("home/album/disc/c.txt")}));

	// The moved folder is the boot volume's now: what happens in it is
	// told there, and never to the home folder's query.
	Tag(BootHost("home/album/disc/d.txt"));
	ASSERT_EQ(removexattr(BootHost("home/a.txt").c_str(), "user.tag"), 0);
	EXPECT_EQ(boot.Await({Boot("home/album/disc/c.txt"), Boot("home/album/disc/d.txt")}),
		(PathSet{Boot("home/album/disc/c.txt"), Boot("home/album/disc/d.txt")}));
	EXPECT_EQ(home.Paths(), PathSet{Home("b.txt")});
	EXPECT_EQ(Fetch(kHomeDevice, "tag==\"red\""), PathSet{Home("b.txt")});
}


// The tools that search volumes fail when one asked for was refused, rather
// than leave its files out silently; a nested one is no longer refused.
TEST_F(NestedVolumeTest, ToolsFailWhenAVolumeIsRefusedAndTakeNestedOnes)
{
	struct Case {
		std::string volumes;
		std::string tool;
		std::vector<std::string> arguments;
		int status;
	};
	const std::string tools = HOLLISK_TOOLS_DIR;
	const std::vector<std::string> query = {"-a", "tag==\"red\""};
	const std::vector<std::string> mkquery = {Home("saved"), "tag==\"red\""};
	const std::vector<Case> cases = {
		{fHome, "query", query, 0},
		{fHome + ":" + fHome, "query", query, 1},
		{fHome + ":" + Home("missing"), "query", query, 1},
		{fHome, "mkquery", mkquery, 0},
		{fHome + ":" + fHome, "mkquery", mkquery, 1},
	};
	for (const Case& item : cases) {
		const testsupport::ToolRun run = testsupport::RunTool(tools + "/" + item.tool,
			item.arguments, fTop.Path(), {"HOLLISK_VOLUMES=" + item.volumes});
		EXPECT_EQ(run.exitCode, item.status) << item.tool << " with " << item.volumes << "\n"
			<< run.err;
	}
}

}	// namespace
