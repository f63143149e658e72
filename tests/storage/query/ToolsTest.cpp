// The query and mkquery tools, run as programs on a temporary boot volume.
#include "LiveTestSupport.h"

#include <Message.h>
#include <TypeConstants.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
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
		return WaitFor([&] {
			Drain(fOut, fOutput, 10);
			return fOutput.find(text) != std::string::npos;
		});
	}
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

	TempBoot fBoot;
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


TEST_F(ToolsTest, LiveQueryPrintsPlusAndMinusLinesFollowingRenames)
{
	WriteFile(fBoot.Host("home/first.log"));
	SetString(fBoot.Host("home/first.log"), "Test:tag", "red");
	WriteFile(fBoot.Host("home/old.log"));
	Child child({"query", "-l", "Test:tag==\"red\""});
	ASSERT_TRUE(child.ReadUntil("/boot/home/first.log\n")) << child.Output();
	SetString(fBoot.Host("home/old.log"), "Test:tag", "red");
	ASSERT_TRUE(child.ReadUntil("+ /boot/home/old.log\n")) << child.Output();
	rename(fBoot.Host("home/old.log").c_str(), fBoot.Host("home/new.log").c_str());
	// The rename sends no update; the removal then names the new path.
	SetString(fBoot.Host("home/new.log"), "Other", "x");
	SetString(fBoot.Host("home/new.log"), "Test:tag", "blue");
	ASSERT_TRUE(child.ReadUntil("- /boot/home/new.log\n")) << child.Output();
	child.Signal(SIGINT);
	EXPECT_EQ(child.Wait(), 0) << child.Errors();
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
