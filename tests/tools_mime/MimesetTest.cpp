// mimeset on real files of a private boot volume: the types the desktop's
// database gives them, what -f replaces, what -r walks and what it leaves
// alone, and the errors that do not stop it.

#include "ToolRun.h"

#include <testsupport/TemporaryBoot.h>

#include <Node.h>
#include <TypeConstants.h>
#include <fs_attr.h>

#include <filesystem>

#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A one-pixel PNG.
const std::string kPng(
	"\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1f\x15\xc4\x89"
	"\0\0\0\rIDATx\xda\x63\xf8\xcf\xc0\xf0\x1f\0\x05\0\x02\x01\xa5\xe1\xc1\xa5"
	"\0\0\0\0IEND\xae\x42\x60\x82", 70);
const std::string kSvg(
	"<?xml version=\"1.0\"?>\n"
	"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>\n");
const std::string kPdf("%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\n%%EOF\n");
const std::string kScript("#!/bin/sh\necho hello\n");

struct Sample {
	const char* name;
	const std::string* content;	// null: empty
	const char* type;			// "" : the file stays untyped
};

const std::string kText("Shopping: bread, fish, salt.\n");

// Each kind of file once by a name that tells and, where it matters, once
// by content alone.
const Sample kSamples[] = {
	{"notes.txt", &kText, "text/plain"},
	{"picture.png", &kPng, "image/png"},
	{"drawing.svg", &kSvg, "image/svg+xml"},
	{"paper.pdf", &kPdf, "application/pdf"},
	{"greet", &kScript, "application/x-shellscript"},
	{"empty", nullptr, ""},
	// A name that matches one type decides (as the desktop's file managers
	// see it); content decides where the name tells nothing.
	{"snapshot.jpg", &kPng, "image/jpeg"},
	{"snapshot", &kPng, "image/png"},
};


class MimesetTest : public testsupport::BootTest {
protected:
	ToolRun Mimeset(std::vector<std::string> arguments)
	{
		return RunTool(fBoot.Root(), "mimeset", std::move(arguments));
	}

	static void Write(const std::string& hostPath, const std::string& content)
	{
		FILE* file = fopen(hostPath.c_str(), "wb");
		ASSERT_NE(file, nullptr) << hostPath;
		ASSERT_EQ(fwrite(content.data(), 1, content.size(), file), content.size());
		fclose(file);
	}

	void WriteSamples()
	{
		for (const Sample& sample : kSamples)
			Write(fBoot.Host() + "/" + sample.name, sample.content != nullptr ? *sample.content : "");
	}

	// "BEOS:TYPE" as the kit reads it: "" when missing. A type that is
	// there must be a MIME string ending in its NUL.
	static std::string TypeOf(const std::string& path)
	{
		BNode node(path.c_str());
		EXPECT_EQ(node.InitCheck(), B_OK) << path;
		attr_info info;
		if (node.GetAttrInfo("BEOS:TYPE", &info) != B_OK)
			return "";
		EXPECT_EQ(info.type, B_MIME_STRING_TYPE) << path;
		std::string value(size_t(info.size), '\0');
		EXPECT_EQ(node.ReadAttr("BEOS:TYPE", 0, 0, value.data(), value.size()), info.size);
		EXPECT_TRUE(!value.empty() && value.back() == '\0') << path;
		return value.substr(0, value.find('\0'));
	}

	static void SetType(const std::string& path, const std::string& type)
	{
		BNode node(path.c_str());
		ASSERT_EQ(node.WriteAttr("BEOS:TYPE", B_MIME_STRING_TYPE, 0, type.c_str(),
			type.size() + 1), ssize_t(type.size() + 1)) << path;
	}
};


TEST_F(MimesetTest, TypesFilesByNameAndContentAndOnlyWithForceReplacesATypeThere)
{
	WriteSamples();
	std::vector<std::string> paths;
	for (const Sample& sample : kSamples)
		paths.push_back(std::string("/boot/") + sample.name);

	ToolRun first = Mimeset(paths);
	ASSERT_EQ(first.exitCode, 0) << first.err;
	EXPECT_EQ(first.err, "");
	for (const Sample& sample : kSamples)
		EXPECT_EQ(TypeOf(std::string("/boot/") + sample.name), sample.type) << sample.name;

	// Every file carries another type now: without -f all of them keep it.
	for (const std::string& path : paths)
		SetType(path, "application/x-person");
	ASSERT_EQ(Mimeset(paths).exitCode, 0);
	for (const std::string& path : paths)
		EXPECT_EQ(TypeOf(path), "application/x-person") << path;

	// With -f each gets the desktop's type again; a file the desktop cannot
	// tell keeps the type it had rather than losing it.
	std::vector<std::string> forced{"-f"};
	forced.insert(forced.end(), paths.begin(), paths.end());
	ToolRun force = Mimeset(forced);
	ASSERT_EQ(force.exitCode, 0) << force.err;
	for (const Sample& sample : kSamples) {
		EXPECT_EQ(TypeOf(std::string("/boot/") + sample.name),
			sample.type[0] != '\0' ? sample.type : "application/x-person") << sample.name;
	}
}


TEST_F(MimesetTest, AnEmptyTypeCountsAsNone)
{
	Write(fBoot.Host() + "/notes.txt", kText);
	BNode node("/boot/notes.txt");
	ASSERT_EQ(node.WriteAttr("BEOS:TYPE", B_MIME_STRING_TYPE, 0, "", 1), 1);
	ToolRun run = Mimeset({"/boot/notes.txt"});
	ASSERT_EQ(run.exitCode, 0) << run.err;
	EXPECT_EQ(TypeOf("/boot/notes.txt"), "text/plain");
}


// A tree with what -r must type and what it must leave: nested and hidden
// files; links to a folder and to a file outside the tree; a FIFO, which
// must not even be opened.
class MimesetTreeTest : public MimesetTest {
protected:
	void SetUp() override
	{
		fTree = fBoot.Root() + "/tree";
		fOutside = fBoot.Root() + "/outside";
		for (const std::string& folder : {fTree + "/sub/deeper", fOutside})
			fs::create_directories(folder);
		Write(fTree + "/a.txt", kText);
		Write(fTree + "/.hidden.txt", kText);
		Write(fTree + "/sub/b.png", kPng);
		Write(fTree + "/sub/deeper/c.pdf", kPdf);
		Write(fOutside + "/x.txt", kText);
		Write(fOutside + "/y.svg", kSvg);
		fs::create_directory_symlink(fOutside, fTree + "/sub/elsewhere");
		fs::create_symlink(fOutside + "/y.svg", fTree + "/drawing-link.svg");
		ASSERT_EQ(mkfifo((fTree + "/pipe").c_str(), 0644), 0);
	}

	std::string fTree;
	std::string fOutside;
};


TEST_F(MimesetTreeTest, RecursionTypesTheTreesFilesAndFollowsNoLinks)
{
	ToolRun run = Mimeset({"-r", fTree});
	ASSERT_EQ(run.exitCode, 0) << run.err;
	EXPECT_EQ(run.err, "");
	EXPECT_EQ(TypeOf(fTree + "/a.txt"), "text/plain");
	EXPECT_EQ(TypeOf(fTree + "/.hidden.txt"), "text/plain");
	EXPECT_EQ(TypeOf(fTree + "/sub/b.png"), "image/png");
	EXPECT_EQ(TypeOf(fTree + "/sub/deeper/c.pdf"), "application/pdf");
	// Folders are told by what they are, as everywhere else in the system.
	EXPECT_EQ(TypeOf(fTree), "");
	EXPECT_EQ(TypeOf(fTree + "/sub"), "");
	// Nothing outside the tree changed through its links.
	EXPECT_EQ(TypeOf(fOutside + "/x.txt"), "");
	EXPECT_EQ(TypeOf(fOutside + "/y.svg"), "");
}


TEST_F(MimesetTreeTest, AFolderOrLinkNamedOnTheCommandLine)
{
	// Without -r a folder is passed over with a word why, and no error.
	ToolRun flat = Mimeset({fTree});
	EXPECT_EQ(flat.exitCode, 0) << flat.err;
	EXPECT_NE(flat.err.find(fTree), std::string::npos) << flat.err;
	EXPECT_NE(flat.err.find("-r"), std::string::npos) << flat.err;
	EXPECT_EQ(TypeOf(fTree + "/a.txt"), "");

	// A link named by the user leads to its target, as it does for addattr.
	ToolRun link = Mimeset({fTree + "/drawing-link.svg"});
	EXPECT_EQ(link.exitCode, 0) << link.err;
	EXPECT_EQ(TypeOf(fOutside + "/y.svg"), "image/svg+xml");

	ToolRun linkedFolder = Mimeset({"-r", fTree + "/sub/elsewhere"});
	EXPECT_EQ(linkedFolder.exitCode, 0) << linkedFolder.err;
	EXPECT_EQ(TypeOf(fOutside + "/x.txt"), "text/plain");
}


// Makes a file that this process cannot give attributes to: by its
// permission bits, or, for root, whom they do not stop, by the immutable
// flag, taken off again at the end.
class UnwritableFile {
public:
	explicit UnwritableFile(const std::string& path)
		:
		fPath(path)
	{
		if (geteuid() != 0) {
			fMade = chmod(path.c_str(), 0444) == 0;
			return;
		}
		fFd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
		int flags = 0;
		if (fFd >= 0 && ioctl(fFd, FS_IOC_GETFLAGS, &flags) == 0) {
			flags |= FS_IMMUTABLE_FL;
			fMade = ioctl(fFd, FS_IOC_SETFLAGS, &flags) == 0;
		}
	}

	~UnwritableFile()
	{
		if (fFd < 0)
			return;
		int flags = 0;
		if (fMade && ioctl(fFd, FS_IOC_GETFLAGS, &flags) == 0) {
			flags &= ~FS_IMMUTABLE_FL;
			(void)ioctl(fFd, FS_IOC_SETFLAGS, &flags);
		}
		close(fFd);
	}

	bool Made() const { return fMade; }

private:
	std::string fPath;
	int fFd = -1;
	bool fMade = false;
};


TEST_F(MimesetTest, MissingAndUnwritableFilesAreNamedAndTheRestStillTyped)
{
	Write(fBoot.Host() + "/before.txt", kText);
	Write(fBoot.Host() + "/locked.txt", kText);
	Write(fBoot.Host() + "/after.png", kPng);
	UnwritableFile locked(fBoot.Host() + "/locked.txt");
	if (!locked.Made())
		GTEST_SKIP() << "cannot make a file unwritable here";

	ToolRun run = Mimeset({"/boot/before.txt", "/boot/missing.txt", "/boot/locked.txt",
		"/boot/after.png"});
	EXPECT_EQ(run.exitCode, 1);
	EXPECT_NE(run.err.find("/boot/missing.txt: " + std::string(strerror(ENOENT))),
		std::string::npos) << run.err;
	EXPECT_NE(run.err.find("/boot/locked.txt: cannot write its type"), std::string::npos)
		<< run.err;
	EXPECT_EQ(run.err.find("before"), std::string::npos) << run.err;
	EXPECT_EQ(TypeOf("/boot/before.txt"), "text/plain");
	EXPECT_EQ(TypeOf("/boot/after.png"), "image/png");
	EXPECT_EQ(TypeOf("/boot/locked.txt"), "");
}


TEST_F(MimesetTest, BadArgumentsPrintUsage)
{
	for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
			{}, {"-r"}, {"-x", "/boot"}, {"-rq", "/boot"}}) {
		ToolRun run = Mimeset(arguments);
		EXPECT_EQ(run.exitCode, 2) << testing::PrintToString(arguments);
		EXPECT_NE(run.err.find("usage: mimeset"), std::string::npos);
	}
	ToolRun empty = Mimeset({""});
	EXPECT_EQ(empty.exitCode, 1);
}

}	// namespace
