// Attributes on host extended attributes: types, offsets, sizes and the
// host's limits.

#include "../HostFiles.h"

#include <testsupport/TemporaryBoot.h>

#include <AttributesXattr.h>
#include <Node.h>
#include <AttributesXattr.h>
#include <TypeConstants.h>

#include <cstring>
#include <filesystem>
#include <string>

#include <fcntl.h>

#include <spawn.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

extern char** environ;

namespace {

using storagetest::WriteFile;

class AttributeTest : public testsupport::BootTest {
protected:
	void SetUp() override
	{
		fFile = fBoot.Host("file");
		WriteFile(fFile, "content");
		ASSERT_EQ(fNode.SetTo("/boot/file"), B_OK);
	}

	std::string fFile;
	BNode fNode;
};

TEST_F(AttributeTest, TypeCodesAndValuesRoundTrip)
{
	struct Case {
		const char* name;
		type_code type;
		std::string value;
	};
	const Case cases[] = {
		{"text", B_STRING_TYPE, std::string("hello", 6)},
		{"int32", B_INT32_TYPE, std::string("\x01\x02\x03\x04", 4)},
		{"int64", B_INT64_TYPE, std::string("\x00\x01\x02\x03\x04\x05\x06\x07", 8)},
		{"time", B_TIME_TYPE, std::string("\x10\x00\x00\x00\x00\x00\x00\x00", 8)},
		{"double", B_DOUBLE_TYPE, std::string("\x00\x00\x00\x00\x00\x00\xf0\x3f", 8)},
		{"bool", B_BOOL_TYPE, std::string("\x01", 1)},
		{"mime", B_MIME_STRING_TYPE, std::string("text/plain", 11)},
		{"raw", B_RAW_TYPE, std::string("\x00\xff\x00", 3)},
		{"message", B_MESSAGE_TYPE, std::string("HMsg", 4)},
		{"empty", B_INT32_TYPE, std::string()},
	};
	for (const Case& c : cases) {
		ASSERT_EQ(fNode.WriteAttr(c.name, c.type, 0, c.value.data(), c.value.size()),
			ssize_t(c.value.size())) << c.name;
	}
	for (const Case& c : cases) {
		attr_info info;
		ASSERT_EQ(fNode.GetAttrInfo(c.name, &info), B_OK) << c.name;
		EXPECT_EQ(info.type, c.type) << c.name;
		EXPECT_EQ(info.size, off_t(c.value.size())) << c.name;
		std::string read(c.value.size() + 8, '?');
		ASSERT_EQ(fNode.ReadAttr(c.name, 0, 0, read.data(), read.size()),
			ssize_t(c.value.size())) << c.name;
		read.resize(c.value.size());
		EXPECT_EQ(read, c.value) << c.name;
	}
	// A string value carries no companion at all.
	EXPECT_LT(getxattr(fFile.c_str(), "user.beos.type.text", nullptr, 0), 0);
	// A typed one changed back to a string drops its companion.
	ASSERT_EQ(fNode.WriteAttr("int32", B_STRING_TYPE, 0, "x", 2), 2);
	attr_info info;
	ASSERT_EQ(fNode.GetAttrInfo("int32", &info), B_OK);
	EXPECT_EQ(info.type, B_STRING_TYPE);
	EXPECT_LT(getxattr(fFile.c_str(), "user.beos.type.int32", nullptr, 0), 0);
}

TEST_F(AttributeTest, MissingAttributeIsAnErrorEverywhere)
{
	attr_info info;
	EXPECT_EQ(fNode.GetAttrInfo("missing", &info), B_ENTRY_NOT_FOUND);
	char buffer[8];
	EXPECT_EQ(fNode.ReadAttr("missing", B_STRING_TYPE, 0, buffer, sizeof(buffer)),
		B_ENTRY_NOT_FOUND);
	EXPECT_EQ(fNode.RemoveAttr("missing"), B_ENTRY_NOT_FOUND);
	BString text;
	EXPECT_EQ(fNode.ReadAttrString("missing", &text), B_ENTRY_NOT_FOUND);
}

TEST_F(AttributeTest, OffsetsAreHonouredOnReadAndWrite)
{
	ASSERT_EQ(fNode.WriteAttr("a", B_RAW_TYPE, 0, "0123456789", 10), 10);
	char buffer[16] = {};
	EXPECT_EQ(fNode.ReadAttr("a", B_RAW_TYPE, 4, buffer, 3), 3);
	EXPECT_EQ(std::string(buffer, 3), "456");
	EXPECT_EQ(fNode.ReadAttr("a", B_RAW_TYPE, 8, buffer, 16), 2);
	EXPECT_EQ(std::string(buffer, 2), "89");
	EXPECT_EQ(fNode.ReadAttr("a", B_RAW_TYPE, 10, buffer, 16), 0);
	EXPECT_EQ(fNode.ReadAttr("a", B_RAW_TYPE, 99, buffer, 16), 0);
	EXPECT_EQ(fNode.ReadAttr("a", B_RAW_TYPE, -1, buffer, 16), B_BAD_VALUE);

	// Inside: the rest stays. Past the end: the gap is zero-filled.
	ASSERT_EQ(fNode.WriteAttr("a", B_RAW_TYPE, 2, "xy", 2), 2);
	ASSERT_EQ(fNode.ReadAttr("a", B_RAW_TYPE, 0, buffer, 16), 10);
	EXPECT_EQ(std::string(buffer, 10), "01xy456789");
	ASSERT_EQ(fNode.WriteAttr("a", B_RAW_TYPE, 12, "!", 1), 1);
	ASSERT_EQ(fNode.ReadAttr("a", B_RAW_TYPE, 0, buffer, 16), 13);
	EXPECT_EQ(std::string(buffer, 13), std::string("01xy456789\0\0!", 13));
	// Offset 0 replaces the whole value.
	ASSERT_EQ(fNode.WriteAttr("a", B_RAW_TYPE, 0, "new", 3), 3);
	attr_info info;
	ASSERT_EQ(fNode.GetAttrInfo("a", &info), B_OK);
	EXPECT_EQ(info.size, 3);
	// Writing at an offset into a missing attribute starts from zeros.
	ASSERT_EQ(fNode.WriteAttr("b", B_INT32_TYPE, 2, "zz", 2), 2);
	ASSERT_EQ(fNode.GetAttrInfo("b", &info), B_OK);
	EXPECT_EQ(info.size, 4);
	EXPECT_EQ(info.type, B_INT32_TYPE);
}

// GetAttrInfo reads a small value with its info: the ReadAttr right after
// it returns those bytes though another program rewrote the value between,
// so size and bytes agree. Any later read asks the host again.
TEST_F(AttributeTest, ReadRightAfterInfoAgreesWithItAndLaterReadsAskTheHost)
{
	auto rewrite = [&](const char* value) {
		ASSERT_EQ(setxattr(fFile.c_str(), "user.note", value, strlen(value) + 1, 0), 0);
	};
	ASSERT_EQ(fNode.WriteAttr("note", B_STRING_TYPE, 0, "first", 6), 6);
	attr_info info;
	char buffer[16] = {};
	ASSERT_EQ(fNode.GetAttrInfo("note", &info), B_OK);
	rewrite("second!");
	EXPECT_EQ(fNode.ReadAttr("note", info.type, 0, buffer, size_t(info.size)), 6);
	EXPECT_STREQ(buffer, "first");
	EXPECT_EQ(fNode.ReadAttr("note", B_STRING_TYPE, 0, buffer, sizeof(buffer)), 8);
	EXPECT_STREQ(buffer, "second!");

	// Another attribute asked for between: the read is the host's.
	ASSERT_EQ(fNode.GetAttrInfo("note", &info), B_OK);
	rewrite("third");
	EXPECT_EQ(fNode.GetAttrInfo("missing", &info), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(fNode.ReadAttr("note", B_STRING_TYPE, 0, buffer, sizeof(buffer)), 6);
	EXPECT_STREQ(buffer, "third");
	// A write through the node between: the read sees it.
	ASSERT_EQ(fNode.GetAttrInfo("note", &info), B_OK);
	ASSERT_EQ(fNode.WriteAttr("note", B_STRING_TYPE, 0, "fourth", 7), 7);
	EXPECT_EQ(fNode.ReadAttr("note", B_STRING_TYPE, 0, buffer, sizeof(buffer)), 7);
	EXPECT_STREQ(buffer, "fourth");

	// A value too large to come with its info reads whole afterwards, also
	// into a buffer shorter than it and from an offset.
	const std::string large(3000, 'L');
	ASSERT_EQ(fNode.WriteAttr("large", B_RAW_TYPE, 0, large.data(), large.size()),
		ssize_t(large.size()));
	ASSERT_EQ(fNode.GetAttrInfo("large", &info), B_OK);
	EXPECT_EQ(info.size, off_t(large.size()));
	EXPECT_EQ(info.type, B_RAW_TYPE);
	std::string read(large.size(), '\0');
	EXPECT_EQ(fNode.ReadAttr("large", B_RAW_TYPE, 0, read.data(), read.size()),
		ssize_t(large.size()));
	EXPECT_EQ(read, large);
	EXPECT_EQ(fNode.ReadAttr("large", B_RAW_TYPE, 2990, buffer, sizeof(buffer)), 10);
	EXPECT_EQ(fNode.ReadAttr("large", B_RAW_TYPE, 0, buffer, 4), 4);
}

// A node listed for reading answers from its listing until it is written
// through or set again; its copies answer from it too.
TEST_F(AttributeTest, AListingForReadingAnswersUntilTheNodeIsWrittenOrSetAgain)
{
	ASSERT_EQ(fNode.WriteAttr("text", B_STRING_TYPE, 0, "words", 6), 6);
	const int32 number = 7;
	ASSERT_EQ(fNode.WriteAttr("number", B_INT32_TYPE, 0, &number, 4), 4);
	ASSERT_EQ(fNode.ListAttrsForReading(), B_OK);
	// Another program adds one and retypes another after the listing.
	ASSERT_EQ(setxattr(fFile.c_str(), "user.later", "x", 2, 0), 0);
	ASSERT_EQ(setxattr(fFile.c_str(), "user.beos.type.text", "RAWT", 4, 0), 0);

	auto info = [](const BNode& node, const char* name, attr_info* found) {
		return node.GetAttrInfo(name, found);
	};
	attr_info found = {};
	ASSERT_EQ(info(fNode, "number", &found), B_OK);
	EXPECT_EQ(found.type, B_INT32_TYPE);
	EXPECT_EQ(found.size, 4);
	ASSERT_EQ(info(fNode, "text", &found), B_OK);
	EXPECT_EQ(found.type, B_STRING_TYPE);	// as listed: no companion then
	EXPECT_EQ(info(fNode, "later", &found), B_ENTRY_NOT_FOUND);
	char buffer[8] = {};
	EXPECT_EQ(fNode.ReadAttr("later", B_STRING_TYPE, 0, buffer, sizeof(buffer)),
		B_ENTRY_NOT_FOUND);
	BString text;
	EXPECT_EQ(fNode.ReadAttrString("later", &text), B_ENTRY_NOT_FOUND);
	// A value read once is not read again, by the node or its copies.
	ASSERT_EQ(fNode.ReadAttr("text", B_STRING_TYPE, 0, buffer, sizeof(buffer)), 6);
	ASSERT_EQ(setxattr(fFile.c_str(), "user.text", "other", 6, 0), 0);
	const BNode copy(fNode);
	for (const BNode* each : {static_cast<const BNode*>(&fNode), &copy}) {
		ASSERT_EQ(info(*each, "text", &found), B_OK);
		EXPECT_EQ(found.size, 6);
		EXPECT_EQ(each->ReadAttr("text", B_STRING_TYPE, 1, buffer, sizeof(buffer)), 5);
		EXPECT_STREQ(buffer, "ords");
		ASSERT_EQ(each->ReadAttrString("text", &text), B_OK);
		EXPECT_STREQ(text.String(), "words");
	}
	EXPECT_EQ(info(copy, "later", &found), B_ENTRY_NOT_FOUND);

	// Written through: the host is asked again.
	ASSERT_EQ(fNode.WriteAttr("other", B_STRING_TYPE, 0, "y", 2), 2);
	ASSERT_EQ(info(fNode, "later", &found), B_OK);
	ASSERT_EQ(fNode.ReadAttrString("text", &text), B_OK);
	EXPECT_STREQ(text.String(), "other");
	ASSERT_EQ(info(fNode, "text", &found), B_OK);
	EXPECT_EQ(found.type, B_RAW_TYPE);
	EXPECT_EQ(info(copy, "later", &found), B_ENTRY_NOT_FOUND);
	// Set again: likewise.
	BNode again(copy);
	ASSERT_EQ(again.SetTo("/boot/file"), B_OK);
	EXPECT_EQ(info(again, "later", &found), B_OK);
}


// Copies share the open node: each keeps it after the other is gone.
TEST_F(AttributeTest, CopiesOfANodeKeepItOpenWhenTheOriginalGoes)
{
	ASSERT_EQ(fNode.WriteAttr("kept", B_INT32_TYPE, 0, "abcd", 4), 4);
	BNode copy(fNode);
	BNode assigned;
	assigned = copy;
	fNode.Unset();
	copy.Unset();
	char buffer[4];
	EXPECT_EQ(assigned.ReadAttr("kept", B_INT32_TYPE, 0, buffer, 4), 4);
	EXPECT_EQ(fcntl(assigned.FileDescriptor(), F_GETFD), FD_CLOEXEC);
	EXPECT_EQ(fNode.InitCheck(), B_NO_INIT);
}

TEST_F(AttributeTest, ValueTooLargeForTheHostFailsAndKeepsTheOldValue)
{
	ASSERT_EQ(fNode.WriteAttr("big", B_INT32_TYPE, 0, "keep", 4), 4);
	for (size_t size : {size_t(1) << 20, size_t(70000)}) {
		std::string huge(size, 'x');
		ssize_t result = fNode.WriteAttr("big", B_RAW_TYPE, 0, huge.data(), huge.size());
		EXPECT_EQ(result, B_FILE_TOO_LARGE) << size;
		attr_info info;
		ASSERT_EQ(fNode.GetAttrInfo("big", &info), B_OK);
		EXPECT_EQ(info.size, 4);
		EXPECT_EQ(info.type, B_INT32_TYPE);
		char buffer[8];
		ASSERT_EQ(fNode.ReadAttr("big", 0, 0, buffer, sizeof(buffer)), 4);
		EXPECT_EQ(std::string(buffer, 4), "keep");
	}
}

TEST_F(AttributeTest, NamesOverTheHostLimitGiveNameTooLong)
{
	std::string fits(250, 'n');		// "user." + 250 = 255
	std::string tooLong(251, 'n');
	EXPECT_EQ(fNode.WriteAttr(fits.c_str(), B_STRING_TYPE, 0, "v", 2), 2);
	EXPECT_EQ(fNode.WriteAttr(tooLong.c_str(), B_STRING_TYPE, 0, "v", 2), B_NAME_TOO_LONG);
	// A typed value also needs room for its companion's longer name.
	EXPECT_EQ(fNode.WriteAttr(fits.c_str(), B_INT32_TYPE, 0, "vvvv", 4), B_NAME_TOO_LONG);
	attr_info info;
	EXPECT_EQ(fNode.GetAttrInfo(tooLong.c_str(), &info), B_NAME_TOO_LONG);
	ASSERT_EQ(fNode.GetAttrInfo(fits.c_str(), &info), B_OK);
	EXPECT_EQ(info.type, B_STRING_TYPE);
	EXPECT_EQ(fNode.WriteAttr("", B_STRING_TYPE, 0, "v", 2), B_BAD_VALUE);
}

TEST_F(AttributeTest, ListingHidesCompanionsAndOtherNamespaces)
{
	ASSERT_EQ(fNode.WriteAttr("typed", B_INT32_TYPE, 0, "1234", 4), 4);
	ASSERT_EQ(fNode.WriteAttr("plain", B_STRING_TYPE, 0, "x", 2), 2);
	std::vector<std::string> names;
	char name[B_ATTR_NAME_LENGTH];
	while (fNode.GetNextAttrName(name) == B_OK)
		names.push_back(name);
	std::sort(names.begin(), names.end());
	EXPECT_EQ(names, (std::vector<std::string>{"plain", "typed"}));
	EXPECT_EQ(fNode.GetNextAttrName(name), B_ENTRY_NOT_FOUND);

	ASSERT_EQ(fNode.RemoveAttr("typed"), B_OK);
	EXPECT_LT(getxattr(fFile.c_str(), "user.beos.type.typed", nullptr, 0), 0);
	ASSERT_EQ(fNode.RewindAttrs(), B_OK);
	names.clear();
	while (fNode.GetNextAttrName(name) == B_OK)
		names.push_back(name);
	EXPECT_EQ(names, (std::vector<std::string>{"plain"}));
}

TEST_F(AttributeTest, NonUtf8AttributeNamesWork)
{
	const std::string name = "tag-\xe9\xff";
	ASSERT_EQ(fNode.WriteAttr(name.c_str(), B_INT32_TYPE, 0, "abcd", 4), 4);
	attr_info info;
	ASSERT_EQ(fNode.GetAttrInfo(name.c_str(), &info), B_OK);
	EXPECT_EQ(info.type, B_INT32_TYPE);
	char listed[B_ATTR_NAME_LENGTH];
	ASSERT_EQ(fNode.GetNextAttrName(listed), B_OK);
	EXPECT_EQ(std::string(listed), name);
}

TEST_F(AttributeTest, AttributeSetByAnotherToolReadsAsAString)
{
	pid_t child;
	const char* argv[] = {"setfattr", "-n", "user.xdg.tags", "-v", "work", fFile.c_str(),
		nullptr};
	ASSERT_EQ(posix_spawnp(&child, "setfattr", nullptr, nullptr,
		const_cast<char* const*>(argv), environ), 0);
	int status = 0;
	ASSERT_EQ(waitpid(child, &status, 0), child);
	ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

	attr_info info;
	ASSERT_EQ(fNode.GetAttrInfo("xdg.tags", &info), B_OK);
	EXPECT_EQ(info.type, B_STRING_TYPE);
	EXPECT_EQ(info.size, 4);
	BString text;
	ASSERT_EQ(fNode.ReadAttrString("xdg.tags", &text), B_OK);
	EXPECT_STREQ(text.String(), "work");
}

TEST_F(AttributeTest, StringHelpersStoreTheTerminatingNul)
{
	BString value("hello");
	ASSERT_EQ(fNode.WriteAttrString("s", &value), B_OK);
	attr_info info;
	ASSERT_EQ(fNode.GetAttrInfo("s", &info), B_OK);
	EXPECT_EQ(info.size, 6);
	BString back;
	ASSERT_EQ(fNode.ReadAttrString("s", &back), B_OK);
	EXPECT_EQ(back, value);
}

TEST_F(AttributeTest, NodeKeepsItsAttributesAcrossARename)
{
	ASSERT_EQ(rename(fFile.c_str(), fBoot.Host("renamed").c_str()), 0);
	ASSERT_EQ(fNode.WriteAttr("after", B_STRING_TYPE, 0, "y", 2), 2);
	EXPECT_GT(getxattr(fBoot.Host("renamed").c_str(), "user.after", nullptr, 0), 0);
}

TEST_F(AttributeTest, FoldersCarryAttributesAndLinkTargetsAreUsed)
{
	std::filesystem::create_directories(fBoot.Host("folder"));
	BNode folder("/boot/folder");
	ASSERT_EQ(folder.WriteAttr("f", B_INT32_TYPE, 0, "1234", 4), 4);
	attr_info info;
	EXPECT_EQ(folder.GetAttrInfo("f", &info), B_OK);

	ASSERT_EQ(symlink(fFile.c_str(), fBoot.Host("link").c_str()), 0);
	BNode throughLink("/boot/link");
	ASSERT_EQ(throughLink.WriteAttr("via", B_STRING_TYPE, 0, "l", 2), 2);
	EXPECT_EQ(fNode.GetAttrInfo("via", &info), B_OK);
}

TEST_F(AttributeTest, LinkItselfCarriesNoAttributes)
{
	ASSERT_EQ(symlink(fFile.c_str(), fBoot.Host("link").c_str()), 0);
	platform::AttrTarget link{fBoot.Host("link"), false};
	EXPECT_EQ(platform::WriteAttrData(link, "x", B_STRING_TYPE, "v"), B_UNSUPPORTED);
	std::vector<std::string> names;
	EXPECT_EQ(platform::ListAttrNames(link, &names), B_OK);
	EXPECT_TRUE(names.empty());
	std::string data;
	EXPECT_EQ(platform::ReadAttrData(link, "x", &data), B_ENTRY_NOT_FOUND);
}

TEST_F(AttributeTest, UninitialisedNodeRefusesEverything)
{
	BNode node;
	attr_info info;
	char buffer[4];
	EXPECT_EQ(node.GetAttrInfo("a", &info), B_NO_INIT);
	EXPECT_EQ(node.ReadAttr("a", 0, 0, buffer, 4), B_NO_INIT);
	EXPECT_EQ(node.WriteAttr("a", 0, 0, buffer, 4), B_NO_INIT);
	BNode missing("/boot/missing");
	EXPECT_EQ(missing.InitCheck(), B_ENTRY_NOT_FOUND);
}

}	// namespace
