// The attribute and MIME tools, run as programs on a private boot volume.

#include "../HostFiles.h"

#include <testsupport/TemporaryBoot.h>
#include <testsupport/ToolRun.h>

#include <Message.h>
#include <MimeType.h>
#include <Node.h>
#include <TypeConstants.h>

#include <string>

#include <fcntl.h>

namespace {

using storagetest::WriteFile;

using testsupport::ToolRun;

class ToolsTest : public testsupport::BootTest {
protected:
	void SetUp() override
	{
		WriteFile(fBoot.Host("file"), "data");
	}

	ToolRun Tool(const std::string& tool, const std::vector<std::string>& arguments)
	{
		return testsupport::RunTool(std::string(HOLLISK_TOOLS_DIR) + "/" + tool, arguments,
			fBoot.Root());
	}
};

TEST_F(ToolsTest, AddedAttributesKeepTheirTypeAndValue)
{
	struct Case {
		const char* typeName;
		const char* value;
		type_code type;
		std::string bytes;
		const char* shown;
	};
	int32 answer = 42;
	int64 big = -5000000000LL;
	double half = 0.5;
	float quarter = 0.25f;
	int64 seconds = 1700000000;
	const Case cases[] = {
		{"string", "hello world", B_STRING_TYPE, std::string("hello world", 12), "hello world"},
		{"int", "42", B_INT32_TYPE, std::string((char*)&answer, 4), "42"},
		{"llong", "-5000000000", B_INT64_TYPE, std::string((char*)&big, 8), "-5000000000"},
		{"double", "0.5", B_DOUBLE_TYPE, std::string((char*)&half, 8), "0.5"},
		{"float", "0.25", B_FLOAT_TYPE, std::string((char*)&quarter, 4), "0.25"},
		{"bool", "true", B_BOOL_TYPE, std::string("\x01", 1), "true"},
		{"time", "1700000000", B_TIME_TYPE, std::string((char*)&seconds, 8), nullptr},
		{"mime", "text/plain", B_MIME_STRING_TYPE, std::string("text/plain", 11), "text/plain"},
		{"raw", "00ff10", B_RAW_TYPE, std::string("\x00\xff\x10", 3), "00ff10"},
	};
	BNode node("/boot/file");
	for (const Case& c : cases) {
		std::string name = std::string("a.") + c.typeName;
		ToolRun add = Tool("addattr", {"-t", c.typeName, name, c.value, "/boot/file"});
		ASSERT_EQ(add.exitCode, 0) << c.typeName << ": " << add.err;
		attr_info info;
		ASSERT_EQ(node.GetAttrInfo(name.c_str(), &info), B_OK) << c.typeName;
		EXPECT_EQ(info.type, c.type) << c.typeName;
		std::string read(size_t(info.size), '\0');
		ASSERT_EQ(node.ReadAttr(name.c_str(), 0, 0, read.data(), read.size()), info.size);
		EXPECT_EQ(read, c.bytes) << c.typeName;

		ToolRun cat = Tool("catattr", {name, "/boot/file"});
		ASSERT_EQ(cat.exitCode, 0) << cat.err;
		std::string prefix = "/boot/file : " + std::string(c.typeName == std::string("int")
			? "int32" : c.typeName == std::string("llong") ? "int64" : c.typeName) + " : ";
		EXPECT_EQ(cat.out.substr(0, prefix.size()), prefix) << cat.out;
		if (c.shown != nullptr) {
			EXPECT_EQ(cat.out, prefix + c.shown + "\n");
		}
	}
	ToolRun raw = Tool("catattr", {"-r", "a.raw", "/boot/file"});
	EXPECT_EQ(raw.out, std::string("\x00\xff\x10", 3));
}

TEST_F(ToolsTest, ListRemoveAndTheErrorsThatFollow)
{
	ASSERT_EQ(Tool("addattr", {"-t", "int32", "count", "7", "/boot/file"}).exitCode, 0);
	ASSERT_EQ(Tool("addattr", {"note", "text", "/boot/file"}).exitCode, 0);
	ToolRun list = Tool("listattr", {"/boot/file"});
	ASSERT_EQ(list.exitCode, 0);
	EXPECT_NE(list.out.find("count\n"), std::string::npos) << list.out;
	EXPECT_NE(list.out.find("note\n"), std::string::npos) << list.out;
	EXPECT_EQ(list.out.find("beos.type"), std::string::npos) << list.out;
	ToolRun longList = Tool("listattr", {"-l", "/boot/file"});
	EXPECT_NE(longList.out.find("int32             4  count"), std::string::npos)
		<< longList.out;

	ASSERT_EQ(Tool("rmattr", {"count", "/boot/file"}).exitCode, 0);
	ToolRun missing = Tool("catattr", {"count", "/boot/file"});
	EXPECT_EQ(missing.exitCode, 1);
	EXPECT_NE(missing.err.find(strerror(B_ENTRY_NOT_FOUND)), std::string::npos) << missing.err;
	ToolRun again = Tool("rmattr", {"count", "/boot/file"});
	EXPECT_EQ(again.exitCode, 1);
	ToolRun noFile = Tool("listattr", {"/boot/none"});
	EXPECT_EQ(noFile.exitCode, 1);
	EXPECT_NE(noFile.err.find("/boot/none"), std::string::npos);
}

TEST_F(ToolsTest, BadArgumentsPrintUsage)
{
	const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
		{"addattr", {}}, {"addattr", {"name", "value"}}, {"addattr", {"-x", "n", "v", "f"}},
		{"addattr", {"-t", "nosuchtype", "n", "v", "/boot/file"}},
		{"catattr", {"name"}}, {"listattr", {}}, {"rmattr", {"name"}},
		{"setmime", {}}, {"setmime", {"text/plain"}},
		{"setmime", {"text/plain", "Text", "-a", "too", "few"}},
	};
	for (const auto& [tool, arguments] : cases) {
		ToolRun run = Tool(tool, arguments);
		EXPECT_EQ(run.exitCode, 2) << tool;
		EXPECT_NE(run.err.find("usage:"), std::string::npos) << tool << ": " << run.err;
	}
	ToolRun badValue = Tool("addattr", {"-t", "int8", "n", "300", "/boot/file"});
	EXPECT_EQ(badValue.exitCode, 1);
	EXPECT_NE(badValue.err.find("300"), std::string::npos);
}

TEST_F(ToolsTest, NamesThatLookLikeOptionsPassAfterDoubleDash)
{
	ASSERT_EQ(Tool("addattr", {"--", "-dash", "v", "/boot/file"}).exitCode, 0);
	ToolRun cat = Tool("catattr", {"--", "-dash", "/boot/file"});
	EXPECT_EQ(cat.exitCode, 0) << cat.err;
	EXPECT_EQ(cat.out, "/boot/file : string : v\n");
	EXPECT_EQ(Tool("rmattr", {"--", "-dash", "/boot/file"}).exitCode, 0);
	EXPECT_EQ(Tool("catattr", {"--", "-dash", "/boot/file"}).exitCode, 1);
}

TEST_F(ToolsTest, TooLargeValueReportsThePlatformsError)
{
	// Over the host's hard limit of 64 KiB for any value on any file system.
	std::string text(65537, 'a');
	ToolRun run = Tool("addattr", {"big", text, "/boot/file"});
	EXPECT_EQ(run.exitCode, 1);
	EXPECT_NE(run.err.find(strerror(B_FILE_TOO_LARGE)), std::string::npos) << run.err;
}

TEST_F(ToolsTest, SetmimeInstallsDescriptionsAndAttributeInfo)
{
	ToolRun run = Tool("setmime", {"Text/X-Person", "Person", "-L", "A person's card",
		"-a", "META:email", "E-mail", "string", "true", "true", "120", "left",
		"-a", "META:age", "Age", "int32", "true", "false", "40", "right"});
	ASSERT_EQ(run.exitCode, 0) << run.err;
	BMimeType type("text/x-person");
	char description[B_MIME_TYPE_LENGTH];
	ASSERT_EQ(type.GetShortDescription(description), B_OK);
	EXPECT_STREQ(description, "Person");
	ASSERT_EQ(type.GetLongDescription(description), B_OK);
	EXPECT_STREQ(description, "A person's card");
	BMessage info;
	ASSERT_EQ(type.GetAttrInfo(&info), B_OK);
	const char* text;
	ASSERT_EQ(info.FindString("attr:name", 0, &text), B_OK);
	EXPECT_STREQ(text, "META:email");
	ASSERT_EQ(info.FindString("attr:public_name", 1, &text), B_OK);
	EXPECT_STREQ(text, "Age");
	EXPECT_EQ(info.GetInt32("attr:type", 1, 0), int32(B_INT32_TYPE));
	EXPECT_EQ(info.GetInt32("attr:width", 0, 0), 120);
	EXPECT_EQ(info.GetInt32("attr:alignment", 1, -1), 1);
	EXPECT_FALSE(info.GetBool("attr:editable", 1, true));
	EXPECT_TRUE(info.GetBool("attr:viewable", 0, false));

	ToolRun list = Tool("setmime", {"-l"});
	EXPECT_NE(list.out.find("text/x-person\tPerson\n"), std::string::npos) << list.out;
	ASSERT_EQ(Tool("setmime", {"-d", "text/x-person"}).exitCode, 0);
	EXPECT_FALSE(type.IsInstalled());
	ToolRun bad = Tool("setmime", {"not a type", "x"});
	EXPECT_EQ(bad.exitCode, 1);
}

}	// namespace
