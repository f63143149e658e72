// setmime --import into a private boot volume: every type the desktop knows
// with its description, what a user set kept, and the generic type's
// attribute information for the attributes desktop tools write.

#include "ToolRun.h"

#include <testsupport/TemporaryBoot.h>

#include <Message.h>
#include <Mime.h>
#include <TypeConstants.h>

#include <QMimeDatabase>

#include <cstring>

namespace {

class SetmimeImportTest : public testsupport::BootTest {
protected:
	ToolRun Setmime(std::vector<std::string> arguments)
	{
		return RunTool(fBoot.Root(), "setmime", std::move(arguments));
	}

	static std::string Description(const char* type)
	{
		char text[B_MIME_TYPE_LENGTH];
		if (BMimeType(type).GetShortDescription(text) != B_OK)
			return "(none)";
		return text;
	}

	static std::string LongDescription(const char* type)
	{
		char text[B_MIME_TYPE_LENGTH];
		if (BMimeType(type).GetLongDescription(text) != B_OK)
			return "(none)";
		return text;
	}

	static BMessage AttrInfo(const char* type)
	{
		BMessage info;
		(void)BMimeType(type).GetAttrInfo(&info);
		return info;
	}
};


TEST_F(SetmimeImportTest, InstallsEveryDesktopTypeWithItsDescription)
{
	ToolRun run = Setmime({"--import"});
	ASSERT_EQ(run.exitCode, 0) << run.err;

	int known = 0;
	for (const QMimeType& type : QMimeDatabase().allMimeTypes()) {
		std::string name = type.name().toStdString();
		if (!BMimeType::IsValid(name.c_str()))
			continue;
		EXPECT_TRUE(BMimeType(name.c_str()).IsInstalled()) << name;
		known++;
	}
	EXPECT_GT(known, 100);
	const std::pair<const char*, const char*> described[] = {
		{"image/png", "PNG image"},
		{"application/pdf", "PDF document"},
		{"image/svg+xml", "SVG image"},
		// Names are kept in lower case, whatever case the desktop uses.
		{"audio/AMR", "AMR audio"},
	};
	for (const auto& [type, description] : described)
		EXPECT_EQ(Description(type), description) << type;
}


TEST_F(SetmimeImportTest, WhatATypeHasAlreadyIsKept)
{
	ASSERT_EQ(Setmime({"image/png", "My pictures", "-L", "Holiday shots",
		"-a", "Media:Width", "Width", "int32", "true", "false", "60", "right"}).exitCode, 0);
	ASSERT_EQ(Setmime({"application/octet-stream", "Blob",
		"-a", "sum", "Checksum", "string", "true", "false", "90", "left"}).exitCode, 0);
	// Attribute information alone, with no description.
	BMessage plainInfo;
	plainInfo.AddString("attr:name", "Words");
	plainInfo.AddString("attr:public_name", "Words");
	plainInfo.AddInt32("attr:type", int32(B_INT32_TYPE));
	ASSERT_EQ(BMimeType("text/plain").SetAttrInfo(&plainInfo), B_OK);
	const BMessage pngInfo = AttrInfo("image/png");
	const BMessage genericInfo = AttrInfo("application/octet-stream");

	ToolRun first = Setmime({"--import"});
	ASSERT_EQ(first.exitCode, 0) << first.err;
	EXPECT_EQ(Description("image/png"), "My pictures");
	EXPECT_EQ(LongDescription("image/png"), "Holiday shots");
	EXPECT_TRUE(AttrInfo("image/png").HasSameData(pngInfo));
	EXPECT_EQ(Description("application/octet-stream"), "Blob");
	EXPECT_TRUE(AttrInfo("application/octet-stream").HasSameData(genericInfo));
	// Only the missing description is filled in.
	EXPECT_EQ(Description("text/plain"), "plain text document");
	EXPECT_TRUE(AttrInfo("text/plain").HasSameData(plainInfo));

	// A second import finds everything in place and changes nothing.
	ToolRun second = Setmime({"--import"});
	ASSERT_EQ(second.exitCode, 0) << second.err;
	EXPECT_EQ(second.out.rfind("0 types installed", 0), 0u) << second.out;
	EXPECT_EQ(Description("image/png"), "My pictures");
}


TEST_F(SetmimeImportTest, TheGenericTypeDescribesWhatDesktopToolsWrite)
{
	ASSERT_EQ(Setmime({"--import"}).exitCode, 0);
	struct Expected {
		const char* name;
		const char* publicName;
	};
	const Expected expected[] = {
		{"xdg.tags", "Tags"},
		{"xdg.comment", "Comment"},
		{"xdg.origin.url", "Origin"},
		{"baloo.rating", "Rating"},
	};
	BMessage info;
	ASSERT_EQ(BMimeType("application/octet-stream").GetAttrInfo(&info), B_OK);
	int32 count = 0;
	type_code fieldType;
	ASSERT_EQ(info.GetInfo("attr:name", &fieldType, &count), B_OK);
	ASSERT_EQ(count, int32(std::size(expected)));
	for (int32 i = 0; i < count; i++) {
		SCOPED_TRACE(expected[i].name);
		EXPECT_STREQ(info.GetString("attr:name", i, ""), expected[i].name);
		EXPECT_STREQ(info.GetString("attr:public_name", i, ""), expected[i].publicName);
		EXPECT_EQ(info.GetInt32("attr:type", i, 0), int32(B_STRING_TYPE));
		EXPECT_TRUE(info.GetBool("attr:viewable", i, false));
		// Wide enough for its title at least, and no wider than a window.
		EXPECT_GE(info.GetInt32("attr:width", i, 0), 40);
		EXPECT_LE(info.GetInt32("attr:width", i, 0), 400);
	}

	// A saved query names its type by the description, so the generic
	// type's must be its own.
	EXPECT_EQ(Description("application/octet-stream"), "Generic file");
	BMessage types;
	ASSERT_EQ(BMimeType::GetInstalledTypes(&types), B_OK);
	const char* type;
	for (int32 i = 0; types.FindString("types", i, &type) == B_OK; i++) {
		if (strcmp(type, "application/octet-stream") != 0) {
			EXPECT_NE(Description(type), "Generic file") << type;
		}
	}
}


TEST_F(SetmimeImportTest, ImportTakesNoFurtherArguments)
{
	ToolRun run = Setmime({"--import", "image/png"});
	EXPECT_EQ(run.exitCode, 2);
	EXPECT_NE(run.err.find("--import"), std::string::npos) << run.err;
	EXPECT_FALSE(BMimeType("image/png").IsInstalled());
}

}	// namespace
