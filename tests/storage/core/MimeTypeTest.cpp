// The MIME database: installing types, descriptions, and the attribute
// information the result views build their columns from.

#include <testsupport/TemporaryBoot.h>

#include <Message.h>
#include <Mime.h>
#include <Node.h>
#include <TypeConstants.h>

#include <string>

namespace {

using MimeTypeTest = testsupport::BootTest;

BMessage
SampleAttrInfo()
{
	BMessage info;
	struct Attribute {
		const char* name;
		const char* publicName;
		int32 type;
		bool viewable;
		bool editable;
		int32 width;
		int32 alignment;
	};
	const Attribute attributes[] = {
		{"META:email", "E-mail", int32(B_STRING_TYPE), true, true, 120, 0},
		{"META:age", "Age", int32(B_INT32_TYPE), true, false, 40, 1},
		{"META:secret", "Secret", int32(B_RAW_TYPE), false, false, 0, 2},
	};
	for (const Attribute& a : attributes) {
		info.AddString("attr:name", a.name);
		info.AddString("attr:public_name", a.publicName);
		info.AddInt32("attr:type", a.type);
		info.AddBool("attr:viewable", a.viewable);
		info.AddBool("attr:editable", a.editable);
		info.AddInt32("attr:width", a.width);
		info.AddInt32("attr:alignment", a.alignment);
	}
	return info;
}

TEST_F(MimeTypeTest, AttrInfoArraysRoundTripThroughTheDatabase)
{
	BMimeType type("text/x-person");
	BMessage info = SampleAttrInfo();
	ASSERT_EQ(type.SetAttrInfo(&info), B_OK);
	EXPECT_TRUE(type.IsInstalled());

	BMessage read;
	read.AddString("stale", "gone");
	ASSERT_EQ(BMimeType("TEXT/X-Person").GetAttrInfo(&read), B_OK);
	EXPECT_TRUE(read.HasSameData(info));
	EXPECT_FALSE(read.HasString("stale"));
	const char* name = nullptr;
	ASSERT_EQ(read.FindString("attr:name", 1, &name), B_OK);
	EXPECT_STREQ(name, "META:age");
	int32 width = 0;
	ASSERT_EQ(read.FindInt32("attr:width", 0, &width), B_OK);
	EXPECT_EQ(width, 120);
	bool viewable = true;
	ASSERT_EQ(read.FindBool("attr:viewable", 2, &viewable), B_OK);
	EXPECT_FALSE(viewable);

	// Stored where the layout says, as a typed attribute.
	BNode node("/boot/home/config/settings/beos_mime/text/x-person");
	attr_info attr;
	ASSERT_EQ(node.GetAttrInfo("META:ATTR_INFO", &attr), B_OK);
	EXPECT_EQ(attr.type, B_MESSAGE_TYPE);
	BString stored;
	ASSERT_EQ(node.ReadAttrString("META:TYPE", &stored), B_OK);
	EXPECT_STREQ(stored.String(), "text/x-person");
}

TEST_F(MimeTypeTest, TypeWithoutAttrInfoLeavesTheMessageEmpty)
{
	BMimeType type("text/plain");
	ASSERT_EQ(type.Install(), B_OK);
	BMessage info;
	info.AddInt32("junk", 1);
	EXPECT_NE(type.GetAttrInfo(&info), B_OK);
	EXPECT_TRUE(info.IsEmpty());
	BMessage never;
	EXPECT_NE(BMimeType("text/never").GetAttrInfo(&never), B_OK);
	EXPECT_TRUE(never.IsEmpty());
}

TEST_F(MimeTypeTest, CorruptAttrInfoIsAnErrorNotACrash)
{
	BMimeType type("text/x-bad");
	ASSERT_EQ(type.Install(), B_OK);
	BNode node("/boot/home/config/settings/beos_mime/text/x-bad");
	ASSERT_EQ(node.WriteAttr("META:ATTR_INFO", B_MESSAGE_TYPE, 0, "HMsg\x01garbage", 12), 12);
	BMessage info;
	EXPECT_NE(type.GetAttrInfo(&info), B_OK);
	EXPECT_TRUE(info.IsEmpty());
}

TEST_F(MimeTypeTest, InstalledTypesAreListedSorted)
{
	for (const char* name : {"text/plain", "image/png", "text/html", "application/pdf",
			"image/jpeg"})
		ASSERT_EQ(BMimeType(name).Install(), B_OK) << name;
	EXPECT_EQ(BMimeType("text/plain").Install(), B_FILE_EXISTS);
	BMessage types;
	ASSERT_EQ(BMimeType::GetInstalledTypes(&types), B_OK);
	std::vector<std::string> listed;
	const char* type;
	for (int32 i = 0; types.FindString("types", i, &type) == B_OK; i++)
		listed.push_back(type);
	EXPECT_EQ(listed, (std::vector<std::string>{"application", "application/pdf", "image",
		"image/jpeg", "image/png", "text", "text/html", "text/plain"}));

	BMessage text;
	ASSERT_EQ(BMimeType::GetInstalledTypes("text", &text), B_OK);
	listed.clear();
	for (int32 i = 0; text.FindString("types", i, &type) == B_OK; i++)
		listed.push_back(type);
	EXPECT_EQ(listed, (std::vector<std::string>{"text/html", "text/plain"}));

	BMessage supers;
	ASSERT_EQ(BMimeType::GetInstalledSupertypes(&supers), B_OK);
	ASSERT_EQ(supers.FindString("super_types", 2, &type), B_OK);
	EXPECT_STREQ(type, "text");
}

TEST_F(MimeTypeTest, DescriptionsFitTheirBuffer)
{
	BMimeType type("Text/Plain");
	EXPECT_STREQ(type.Type(), "text/plain");
	ASSERT_EQ(type.SetShortDescription("Plain text"), B_OK);
	ASSERT_EQ(type.SetLongDescription("Text without markup"), B_OK);
	char buffer[B_MIME_TYPE_LENGTH];
	ASSERT_EQ(type.GetShortDescription(buffer), B_OK);
	EXPECT_STREQ(buffer, "Plain text");
	ASSERT_EQ(type.GetLongDescription(buffer), B_OK);
	EXPECT_STREQ(buffer, "Text without markup");
	std::string tooLong(B_MIME_TYPE_LENGTH, 'd');
	EXPECT_EQ(type.SetShortDescription(tooLong.c_str()), B_BAD_VALUE);
	ASSERT_EQ(type.GetShortDescription(buffer), B_OK);
	EXPECT_STREQ(buffer, "Plain text");
	EXPECT_NE(BMimeType("text/none").GetShortDescription(buffer), B_OK);
}

TEST_F(MimeTypeTest, NamesAreValidatedAndCompareWithoutCase)
{
	for (const char* bad : {"", "/", "text/", "/plain", "a/b/c", "text plain", "te(x)t",
			"text/pl\x01" "ain"})
		EXPECT_FALSE(BMimeType::IsValid(bad)) << bad;
	for (const char* good : {"text", "text/plain", "application/x-vnd.Be-TRAK",
			"image/svg+xml"})
		EXPECT_TRUE(BMimeType::IsValid(good)) << good;
	EXPECT_FALSE(BMimeType::IsValid(std::string(B_MIME_TYPE_LENGTH, 'a').c_str()));
	BMimeType upper("IMAGE/PNG");
	EXPECT_TRUE(upper == "image/png");
	BMimeType super;
	ASSERT_EQ(upper.GetSupertype(&super), B_OK);
	EXPECT_STREQ(super.Type(), "image");
	EXPECT_TRUE(super.IsSupertypeOnly());
	EXPECT_TRUE(super.Contains(&upper));
	EXPECT_FALSE(upper.Contains(&super));
	EXPECT_EQ(BMimeType("bad type").InitCheck(), B_BAD_VALUE);
}

TEST_F(MimeTypeTest, DeleteRemovesATypeAndASupertypeWithItsSubtypes)
{
	ASSERT_EQ(BMimeType("text/plain").Install(), B_OK);
	ASSERT_EQ(BMimeType("text/html").Install(), B_OK);
	BMimeType plain("text/plain");
	ASSERT_EQ(plain.Delete(), B_OK);
	EXPECT_FALSE(plain.IsInstalled());
	EXPECT_TRUE(BMimeType("text/html").IsInstalled());
	ASSERT_EQ(BMimeType("text").Delete(), B_OK);
	EXPECT_FALSE(BMimeType("text/html").IsInstalled());
	EXPECT_EQ(BMimeType("text").Delete(), B_ENTRY_NOT_FOUND);
}

}	// namespace
