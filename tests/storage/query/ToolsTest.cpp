// The query and mkquery tools, run as programs on a temporary boot volume.
#include "../HostFiles.h"

#include <testsupport/Eventually.h>
#include <testsupport/TemporaryBoot.h>

#include <Message.h>
#include <TypeConstants.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

using namespace storagetest;

struct ToolRun {
	int status = -1;
	std::string out;
	std::string err;
};


// Runs a tool with an argument vector (no shell); output through pipes.
class Child {
public:
	explicit Child(const std::vector<std::string>& arguments)
	{
		int out[2], err[2];
		EXPECT_EQ(pipe(out), 0);
		EXPECT_EQ(pipe(err), 0);
		posix_spawn_file_actions_t actions;
		posix_spawn_file_actions_init(&actions);
		posix_spawn_file_actions_adddup2(&actions, out[1], 1);
		posix_spawn_file_actions_adddup2(&actions, err[1], 2);
		posix_spawn_file_actions_addclose(&actions, out[0]);
		posix_spawn_file_actions_addclose(&actions, err[0]);
		std::vector<char*> argv;
		const std::string program = std::string(HOLLISK_TOOLS_DIR) + "/" + arguments[0];
		argv.push_back(const_cast<char*>(program.c_str()));
		for (size_t i = 1; i < arguments.size(); i++)
			argv.push_back(const_cast<char*>(arguments[i].c_str()));
		argv.push_back(nullptr);
		EXPECT_EQ(posix_spawn(&fPid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
		posix_spawn_file_actions_destroy(&actions);
		close(out[1]);
		close(err[1]);
		fOut = out[0];
		fErr = err[0];
	}
	~Child()
	{
		if (fPid > 0) {
			kill(fPid, SIGKILL);
			Wait();
		}
		close(fOut);
		close(fErr);
	}

	// Reads standard output until it holds `text` (or the deadline passes).
	bool ReadUntil(const std::string& text)
	{
		return testsupport::WaitUntil([&] {
			Drain(fOut, fOutput, 10);
			return fOutput.find(text) != std::string::npos;
		});
	}
	// Takes what standard output holds now, waiting a little for it.
	void Read() { Drain(fOut, fOutput, 10); }
	int Wait()
	{
		int status = -1;
		while (fPid > 0) {
			Drain(fOut, fOutput, 0);
			Drain(fErr, fErrors, 0);
			const pid_t done = waitpid(fPid, &status, WNOHANG);
			if (done == fPid) {
				fPid = -1;
				break;
			}
			struct pollfd fds[2] = {{fOut, POLLIN, 0}, {fErr, POLLIN, 0}};
			poll(fds, 2, 10);
		}
		Drain(fOut, fOutput, 0);
		Drain(fErr, fErrors, 0);
		return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	}
	void Signal(int number) { kill(fPid, number); }
	const std::string& Output() const { return fOutput; }
	const std::string& Errors() const { return fErrors; }

private:
	static void Drain(int fd, std::string& into, int timeout)
	{
		struct pollfd pfd = {fd, POLLIN, 0};
		while (poll(&pfd, 1, timeout) > 0 && (pfd.revents & POLLIN) != 0) {
			char buffer[4096];
			const ssize_t length = read(fd, buffer, sizeof(buffer));
			if (length <= 0)
				break;
			into.append(buffer, size_t(length));
			timeout = 0;
		}
	}

	pid_t fPid = -1;
	int fOut = -1;
	int fErr = -1;
	std::string fOutput;
	std::string fErrors;
};


ToolRun
RunTool(const std::vector<std::string>& arguments)
{
	Child child(arguments);
	ToolRun run;
	run.status = child.Wait();
	run.out = child.Output();
	run.err = child.Errors();
	return run;
}


// Reads a path as the query tool prints it: a backslash and an "n" stand for
// a newline, two backslashes for one; no other backslash may occur.
bool
Unescape(const std::string& text, std::string* path)
{
	path->clear();
	for (size_t i = 0; i < text.size(); i++) {
		if (text[i] != '\\') {
			*path += text[i];
			continue;
		}
		if (++i == text.size())
			return false;
		if (text[i] == 'n')
			*path += '\n';
		else if (text[i] == '\\')
			*path += '\\';
		else
			return false;
	}
	return !path->empty();
}


// A live query's output followed the way a script follows it: the first
// list, then each "+ path" and "- path" applied in order. A line that does
// not parse, adds a path that is there or removes one that is not breaks
// the tool's promise and is kept as a fault.
class LiveFollower {
public:
	explicit LiveFollower(const std::string& predicate) : fChild({"query", "-l", predicate}) {}

	// Reads lines until the set is `expected` or the deadline passes.
	bool WaitForSet(const std::set<std::string>& expected)
	{
		return testsupport::WaitUntil([&] {
			fChild.Read();
			Parse();
			return fSet == expected;
		});
	}
	// Whether `first` is a line directly followed by `second`.
	bool Adjacent(const std::string& first, const std::string& second) const
	{
		for (size_t i = 0; i + 1 < fLines.size(); i++) {
			if (fLines[i] == first && fLines[i + 1] == second)
				return true;
		}
		return false;
	}
	bool Printed(const std::string& line) const
	{
		return std::find(fLines.begin(), fLines.end(), line) != fLines.end();
	}
	const std::vector<std::string>& Faults() const { return fFaults; }
	// The output so far and the set it makes, for failure messages.
	std::string Output() const
	{
		return fChild.Output() + fChild.Errors() + "set: " + ::testing::PrintToString(fSet);
	}
	Child& Process() { return fChild; }

private:
	void Parse()
	{
		const std::string& output = fChild.Output();
		size_t end;
		while ((end = output.find('\n', fParsed)) != std::string::npos) {
			const std::string line = output.substr(fParsed, end - fParsed);
			fParsed = end + 1;
			fLines.push_back(line);
			Apply(line);
		}
	}
	void Apply(const std::string& line)
	{
		const bool live = line.size() >= 2 && (line[0] == '+' || line[0] == '-') && line[1] == ' ';
		if (live)
			fListDone = true;
		std::string path;
		if ((!live && fListDone) || !Unescape(live ? line.substr(2) : line, &path)
			|| path[0] != '/') {
			fFaults.push_back("unreadable: " + line);
			return;
		}
		if (live && line[0] == '-') {
			if (fSet.erase(path) == 0)
				fFaults.push_back("removes what is not there: " + line);
		} else if (!fSet.insert(path).second)
			fFaults.push_back("adds what is there: " + line);
	}

	Child fChild;
	size_t fParsed = 0;
	bool fListDone = false;
	std::vector<std::string> fLines;
	std::set<std::string> fSet;
	std::vector<std::string> fFaults;
};


// The column identity as the result view computes it, written out here.
uint32
Identity(const char* name, uint32 type)
{
	uint32 h = 0;
	for (const char* c = name; *c != 0; c++)
		h = ((h << 7) ^ (h >> 24)) ^ uint32(int32(int8(*c)));
	return ((h ^ (h << 12)) & 0xffffff00u) | type;
}


TEST(ToolsIdentity, MatchesTheWorkedExample)
{
	EXPECT_EQ(Identity("abc", B_STRING_TYPE), 0xC75F5552u);
	EXPECT_EQ(Identity("\xc3\xa9", B_STRING_TYPE), 0x43FF7E52u);
}


class ToolsTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		if (!fBoot.HasAttributes())
			GTEST_SKIP() << "no user attributes on " << fBoot.Host();
		mkdir(fBoot.Host("home").c_str(), 0755);
	}

	testsupport::TemporaryBoot fBoot;
};


TEST_F(ToolsTest, QueryPrintsPlatformPathsOneALine)
{
	WriteFile(fBoot.Host("home/a.txt"));
	WriteFile(fBoot.Host("home/b.md"));
	SetString(fBoot.Host("home/b.md"), "Test:tag", "red");
	const ToolRun run = RunTool({"query", "name==\"*.txt\" || Test:tag==\"red\""});
	EXPECT_EQ(run.status, 0) << run.err;
	EXPECT_TRUE(run.out == "/boot/home/a.txt\n/boot/home/b.md\n"
		|| run.out == "/boot/home/b.md\n/boot/home/a.txt\n") << run.out;

	const ToolRun volume = RunTool({"query", "-v", "/boot/home", "name==\"a.txt\""});
	EXPECT_EQ(volume.status, 0) << volume.err;
	EXPECT_EQ(volume.out, "/boot/home/a.txt\n");
	const ToolRun all = RunTool({"query", "-a", "name==\"a.txt\""});
	EXPECT_EQ(all.out, "/boot/home/a.txt\n");
}


TEST_F(ToolsTest, QueryReportsTheParsersPositionAndReasonAndRefusesBadArguments)
{
	const ToolRun bad = RunTool({"query", "name==\"a\" && (size>"});
	EXPECT_NE(bad.status, 0);
	EXPECT_NE(bad.err.find("position 20"), std::string::npos) << bad.err;
	EXPECT_NE(bad.err.find("expected a value"), std::string::npos) << bad.err;
	const ToolRun open = RunTool({"query", "(name==\"a\""});
	EXPECT_NE(open.err.find("position 1: unbalanced '('"), std::string::npos) << open.err;

	for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
			{"query"}, {"query", "-x", "name==\"a\""}, {"query", "a==1", "b==2"},
			{"query", "-v"}}) {
		const ToolRun run = RunTool(arguments);
		EXPECT_EQ(run.status, 2) << arguments.size();
		EXPECT_NE(run.err.find("usage: query"), std::string::npos) << run.err;
	}
	const ToolRun missing = RunTool({"query", "-v", "/no/such/place", "name==\"a\""});
	EXPECT_EQ(missing.status, 1);
	EXPECT_NE(missing.err.find("No such file or directory"), std::string::npos) << missing.err;
}


// The live query tool's lines, each case followed as a script follows them.
class LiveToolTest : public ToolsTest {
protected:
	void Make(const std::string& relative) { WriteFile(fBoot.Host(relative)); }
	void MakeFolder(const std::string& relative)
	{
		ASSERT_EQ(mkdir(fBoot.Host(relative).c_str(), 0755), 0) << relative;
	}
	void Tag(const std::string& relative) { SetString(fBoot.Host(relative), "Test:tag", "red"); }
	void Move(const std::string& from, const std::string& to)
	{
		ASSERT_EQ(rename(fBoot.Host(from).c_str(), fBoot.Host(to).c_str()), 0) << from;
	}

	// What the file system says matches Test:tag=="red" right now.
	std::set<std::string> RealMatches() const
	{
		std::set<std::string> matches;
		for (const auto& item : std::filesystem::recursive_directory_iterator(fBoot.Host())) {
			char value[16];
			const ssize_t size = lgetxattr(item.path().c_str(), "user.Test:tag", value,
				sizeof(value));
			if (size == 3 && memcmp(value, "red", 3) == 0) {
				matches.insert("/boot/"
					+ std::filesystem::relative(item.path(), fBoot.Host()).string());
			}
		}
		return matches;
	}

	static void Finish(LiveFollower& live)
	{
		EXPECT_TRUE(live.Faults().empty()) << ::testing::PrintToString(live.Faults());
		live.Process().Signal(SIGINT);
		EXPECT_EQ(live.Process().Wait(), 0) << live.Output();
	}
};

constexpr const char* kRed = "Test:tag==\"red\"";


TEST_F(LiveToolTest, RenamesAndMovesPrintTheOldPathThenTheNew)
{
	MakeFolder("home/sub");
	Make("home/old.log");
	Tag("home/old.log");
	Make("home/gone.log");
	Tag("home/gone.log");
	LiveFollower live(kRed);
	ASSERT_TRUE(live.WaitForSet({"/boot/home/old.log", "/boot/home/gone.log"})) << live.Output();

	Move("home/old.log", "home/new.log");
	ASSERT_TRUE(live.WaitForSet({"/boot/home/new.log", "/boot/home/gone.log"})) << live.Output();
	EXPECT_TRUE(live.Adjacent("- /boot/home/old.log", "+ /boot/home/new.log")) << live.Output();
	Move("home/new.log", "home/sub/moved.log");
	ASSERT_TRUE(live.WaitForSet({"/boot/home/sub/moved.log", "/boot/home/gone.log"}))
		<< live.Output();
	EXPECT_TRUE(live.Adjacent("- /boot/home/new.log", "+ /boot/home/sub/moved.log"))
		<< live.Output();

	// No longer matching, or gone: each removal names the path printed last.
	RemoveAttribute(fBoot.Host("home/sub/moved.log"), "Test:tag");
	ASSERT_EQ(unlink(fBoot.Host("home/gone.log").c_str()), 0);
	ASSERT_TRUE(live.WaitForSet({})) << live.Output();
	Finish(live);
}


TEST_F(LiveToolTest, AMovedFolderCarriesTheMatchesInsideAlong)
{
	MakeFolder("home/F");
	MakeFolder("home/F/sub");
	MakeFolder("home/X");
	Tag("home/F");
	Make("home/F/a.log");
	Tag("home/F/a.log");
	Make("home/F/sub/b.log");
	Tag("home/F/sub/b.log");
	LiveFollower live(kRed);
	ASSERT_TRUE(live.WaitForSet({"/boot/home/F", "/boot/home/F/a.log", "/boot/home/F/sub/b.log"}))
		<< live.Output();

	Move("home/F", "home/G");
	ASSERT_TRUE(live.WaitForSet({"/boot/home/G", "/boot/home/G/a.log", "/boot/home/G/sub/b.log"}))
		<< live.Output();
	EXPECT_TRUE(live.Adjacent("- /boot/home/F/sub/b.log", "+ /boot/home/G/sub/b.log"))
		<< live.Output();

	// Into a folder that was above no match until now, which then moves.
	Move("home/G", "home/X/G");
	Move("home/X", "home/Y");
	ASSERT_TRUE(live.WaitForSet({"/boot/home/Y/G", "/boot/home/Y/G/a.log",
		"/boot/home/Y/G/sub/b.log"})) << live.Output();

	// A folder taken out from under them no longer carries the match inside.
	Move("home/Y/G/sub", "home/sub");
	Move("home/Y", "home/Z");
	ASSERT_TRUE(live.WaitForSet({"/boot/home/Z/G", "/boot/home/Z/G/a.log",
		"/boot/home/sub/b.log"})) << live.Output();
	Finish(live);
}


TEST_F(LiveToolTest, HardLinksAreFollowedLinkByLink)
{
	MakeFolder("home/A");
	MakeFolder("home/B");
	Make("home/A/x.mp3");
	ASSERT_EQ(link(fBoot.Host("home/A/x.mp3").c_str(), fBoot.Host("home/B/y.mp3").c_str()), 0);
	LiveFollower live("name==\"*.mp3\"");
	ASSERT_TRUE(live.WaitForSet({"/boot/home/A/x.mp3", "/boot/home/B/y.mp3"})) << live.Output();

	// One link stops matching under its new name while the other still does.
	Move("home/B/y.mp3", "home/B/y.txt");
	ASSERT_TRUE(live.WaitForSet({"/boot/home/A/x.mp3"})) << live.Output();
	EXPECT_TRUE(live.Printed("- /boot/home/B/y.mp3")) << live.Output();

	// The node's moves are told apart by the folder each link left: the
	// matching link's rename moves it, the other link's moves nothing.
	Move("home/A/x.mp3", "home/A/z.mp3");
	Move("home/B/y.txt", "home/B/w.txt");
	Make("home/later.mp3");	// its line comes after both moves
	ASSERT_TRUE(live.WaitForSet({"/boot/home/A/z.mp3", "/boot/home/later.mp3"})) << live.Output();
	Finish(live);
}


TEST_F(LiveToolTest, NewlinesAndBackslashesInNamesAreEscaped)
{
	struct Case {
		const char* name;
		const char* printed;
	};
	const Case kCases[] = {
		{"two\nlines", "two\\nlines"},
		{"back\\slash", "back\\\\slash"},
		{"not\\n a newline", "not\\\\n a newline"},
		{"\\\n", "\\\\\\n"},
	};
	std::set<std::string> paths, printed;
	for (const Case& item : kCases) {
		Make(std::string("home/") + item.name);
		Tag(std::string("home/") + item.name);
		paths.insert(std::string("/boot/home/") + item.name);
		printed.insert(std::string("/boot/home/") + item.printed);
	}

	const ToolRun run = RunTool({"query", kRed});
	ASSERT_EQ(run.status, 0) << run.err;
	std::set<std::string> lines;
	for (size_t start = 0, end; (end = run.out.find('\n', start)) != std::string::npos;
			start = end + 1)
		lines.insert(run.out.substr(start, end - start));
	EXPECT_EQ(lines, printed) << run.out;

	// The live list and its lines write names the same way.
	LiveFollower live(kRed);
	ASSERT_TRUE(live.WaitForSet(paths)) << live.Output();
	Move("home/two\nlines", "home/now\\\nthree");
	Make("home/new\nfile");
	Tag("home/new\nfile");
	paths.erase("/boot/home/two\nlines");
	paths.insert("/boot/home/now\\\nthree");
	paths.insert("/boot/home/new\nfile");
	ASSERT_TRUE(live.WaitForSet(paths)) << live.Output();
	EXPECT_TRUE(live.Adjacent("- /boot/home/two\\nlines", "+ /boot/home/now\\\\\\nthree"))
		<< live.Output();
	EXPECT_TRUE(live.Printed("+ /boot/home/new\\nfile")) << live.Output();
	Finish(live);
}


// Changes made faster than the lines come, the way a script would see them.
TEST_F(LiveToolTest, LinesEndInTheRealMatchesAfterABurstOfChanges)
{
	for (const char* folder : {"home/d0", "home/d1", "home/d2", "home/d1/inner"}) {
		MakeFolder(folder);
		for (int i = 0; i < 6; i++) {
			const std::string file = std::string(folder) + "/f" + std::to_string(i);
			Make(file);
			if (i % 3 != 0)
				Tag(file);
		}
	}
	LiveFollower live(kRed);
	const std::set<std::string> before = RealMatches();
	ASSERT_TRUE(live.WaitForSet(before)) << live.Output();

	for (int i = 0; i < 6; i++)
		Move("home/d0/f" + std::to_string(i), "home/d0/g" + std::to_string(i));
	Move("home/d1", "home/d2/d1");
	Move("home/d2", "home/d3");
	Move("home/d0/g1", "home/d3/d1/inner/from-d0");
	Tag("home/d3/f0");
	RemoveAttribute(fBoot.Host("home/d3/d1/f1"), "Test:tag");
	ASSERT_EQ(unlink(fBoot.Host("home/d3/d1/inner/f2").c_str()), 0);
	Move("home/d3/d1/inner", "home/inner");
	Move("home/d0", "home/e0");
	Move("home/e0", "home/d3/d1/e0");
	const std::set<std::string> after = RealMatches();
	ASSERT_TRUE(live.WaitForSet(after)) << live.Output() << "\nexpected: "
		<< ::testing::PrintToString(after);
	Finish(live);
}


TEST_F(ToolsTest, MkqueryWritesTheSavedQueryAttributes)
{
	const std::string file = fBoot.Host("home/q");
	const ToolRun run = RunTool({"mkquery", "-t", "Text file", "-c", "Name:name:B_STRING_TYPE:210",
		"-c", "From:MAIL:from:B_STRING_TYPE:150.5", "-c", "Gone:x:CSTR:9:hidden",
		"-s", "MAIL:from:desc", "--then", "name", "/boot/home/q", "MAIL:from==\"*bob*\""});
	ASSERT_EQ(run.status, 0) << run.err;

	const auto read = [&](const char* name) {
		char buffer[4096];
		const ssize_t size = getxattr(file.c_str(), (std::string("user.") + name).c_str(),
			buffer, sizeof(buffer));
		return size < 0 ? std::string("<missing>") : std::string(buffer, size_t(size));
	};
	EXPECT_EQ(read("BEOS:TYPE"), std::string("application/x-vnd.Be-query\0", 27));
	EXPECT_EQ(read("_trk/qrystr"), std::string("MAIL:from==\"*bob*\"\0", 19));
	EXPECT_EQ(read("_trk/qryinitmime"), std::string("Text file\0", 10));

	BMessage volumes;
	const std::string flat = read("_trk/qryvol1");
	ASSERT_EQ(volumes.Unflatten(flat.data(), ssize_t(flat.size())), B_OK);
	int32 created;
	int64 capacity;
	EXPECT_EQ(volumes.FindInt32("creationDate", &created), B_OK);
	EXPECT_EQ(volumes.FindInt64("capacity", &capacity), B_OK);
	EXPECT_GT(capacity, 0);
	EXPECT_STREQ(volumes.FindString("volumeName"), "boot");
	EXPECT_NE(volumes.FindString("deviceName"), nullptr);
	EXPECT_NE(volumes.FindString("fshName"), nullptr);

	// Column records: title, width, attribute name, identity; hidden ones left out.
	const std::string columns = read("_trk/columns_le");
	size_t offset = 0;
	std::vector<std::pair<std::string, std::string>> seen;
	std::vector<uint32> identities;
	while (offset < columns.size()) {
		ASSERT_LE(offset + 40, columns.size());
		int32 titleLength, attributeLength;
		float width;
		memcpy(&titleLength, columns.data() + offset + 8, 4);
		const std::string title = columns.substr(offset + 12, size_t(titleLength));
		memcpy(&width, columns.data() + offset + 17 + titleLength, 4);
		memcpy(&attributeLength, columns.data() + offset + 25 + titleLength, 4);
		const std::string attribute = columns.substr(offset + 29 + size_t(titleLength),
			size_t(attributeLength));
		const uint8* hash = reinterpret_cast<const uint8*>(columns.data() + offset + 30
			+ titleLength + attributeLength);
		identities.push_back((uint32(hash[0]) << 24) | (uint32(hash[1]) << 16)
			| (uint32(hash[2]) << 8) | hash[3]);
		seen.emplace_back(title, attribute);
		if (title == "Name") {
			EXPECT_EQ(width, 210.0f);
		} else if (title == "From") {
			EXPECT_EQ(width, 150.5f);
		}
		offset += 40 + size_t(titleLength) + size_t(attributeLength);
	}
	EXPECT_EQ(offset, columns.size());
	ASSERT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{
		{"Name", "_stat/name"}, {"From", "MAIL:from"}}));
	// The Name column's identity is the one the result view computes for it.
	EXPECT_EQ(identities[0], Identity("Name", B_STRING_TYPE));

	const std::string view = read("_trk/viewstate_le");
	ASSERT_EQ(view.size(), 49u);
	const uint8* primary = reinterpret_cast<const uint8*>(view.data() + 32);
	EXPECT_EQ((uint32(primary[0]) << 24) | (uint32(primary[1]) << 16)
		| (uint32(primary[2]) << 8) | primary[3], identities[1]);
	uint32 primaryType;
	memcpy(&primaryType, view.data() + 36, 4);
	EXPECT_EQ(primaryType, uint32(B_STRING_TYPE));
	const uint8* secondary = reinterpret_cast<const uint8*>(view.data() + 40);
	EXPECT_EQ((uint32(secondary[0]) << 24) | (uint32(secondary[1]) << 16)
		| (uint32(secondary[2]) << 8) | secondary[3], identities[0]);
	EXPECT_EQ(view[48], 0);	// descending
}


TEST_F(ToolsTest, MkqueryRefusesBadArgumentsWithUsage)
{
	for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
			{"mkquery"}, {"mkquery", "/boot/home/q"}, {"mkquery", "-z", "/boot/home/q", "a==1"},
			{"mkquery", "-a", "-v", "/boot", "/boot/home/q", "a==1"}}) {
		const ToolRun run = RunTool(arguments);
		EXPECT_EQ(run.status, 2);
		EXPECT_NE(run.err.find("usage: mkquery"), std::string::npos) << run.err;
	}
	const ToolRun column = RunTool({"mkquery", "-c", "Name:name:NOPE_TYPE:20", "/boot/home/q", "a==1"});
	EXPECT_EQ(column.status, 2);
	EXPECT_NE(column.err.find("unknown type"), std::string::npos) << column.err;
	const ToolRun sort = RunTool({"mkquery", "-s", "nothing", "/boot/home/q", "a==1"});
	EXPECT_EQ(sort.status, 2);
	const ToolRun place = RunTool({"mkquery", "/boot/no/such/folder/q", "a==1"});
	EXPECT_EQ(place.status, 1);
	EXPECT_NE(place.err.find("No such file or directory"), std::string::npos) << place.err;
}

}	// namespace
