// The default action of a file, looked up in real Actions folders: the
// saved query's default, then the type's, then the generic one, then the
// file manager; links taken as they are; and a type that is no well-formed
// MIME type never choosing a folder.
#include "CommandsTestSupport.h"

#include <testsupport/TemporaryBoot.h>

#include <Path.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace commands_test;

namespace {

class ActionLookup : public ::testing::Test {
protected:
	void SetUp() override
	{
		MakeResultQuery(fBoot);
		MakeFile(fBoot.Host(kFile));
		fView.reset(MakeView());
	}

	// What ActionFor gives for the file: a path inside the Actions folder,
	// or "file manager".
	std::string Lookup()
	{
		entry_ref file = RefFor(kFile);
		entry_ref action = fView->ActionFor(&file);
		BPath path(&action);
		if (path.Path() == nullptr)
			return "no path";
		const std::string text = path.Path();
		if (text == kFileManager)
			return "file manager";
		const std::string prefix = std::string(kActionsFolder) + "/";
		return text.compare(0, prefix.size(), prefix) == 0 ? text.substr(prefix.size())
			: text;
	}

	void SetType(const std::string& type)
	{
		WriteBytes(kFile, "BEOS:TYPE", type + std::string(1, '\0'));
	}

	// An empty file as an action: the lookup never looks inside.
	void MakeEntry(const std::string& platformPath)
	{
		MakeFile(fBoot.Host(platformPath));
	}

	void Remove(const std::string& platformPath)
	{
		ASSERT_TRUE(fs::remove(fBoot.Host(platformPath))) << platformPath;
	}

	static constexpr const char* kFile = "/boot/home/data/photo";

	testsupport::TemporaryBoot fBoot;
	std::unique_ptr<QueryColumnListView> fView;
};


TEST_F(ActionLookup, TheQuerysDefaultThenTheTypesThenTheGenericThenTheFileManager)
{
	SetType("image/jpeg");
	EXPECT_EQ(Lookup(), "file manager") << "no Actions folder at all";

	// Never chosen for this file: another query's folder (names match
	// exactly), the default of files without a type, and the generic
	// folder's "_DEFAULT_", which is not its default.
	for (const char* decoy : {"Tagged/_DEFAULT_", "_DEFAULT_", "Generic/_DEFAULT_",
			"image_png/_DEFAULT_"})
		MakeEntry(Action(decoy));
	EXPECT_EQ(Lookup(), "file manager");

	for (const char* candidate : {"tagged/_DEFAULT_", "image_jpeg/_DEFAULT_",
			"Generic/_DEFAULT"})
		MakeEntry(Action(candidate));
	EXPECT_EQ(Lookup(), "tagged/_DEFAULT_");
	Remove(Action("tagged/_DEFAULT_"));
	EXPECT_EQ(Lookup(), "image_jpeg/_DEFAULT_");
	Remove(Action("image_jpeg/_DEFAULT_"));
	EXPECT_EQ(Lookup(), "Generic/_DEFAULT");
	Remove(Action("Generic/_DEFAULT"));
	EXPECT_EQ(Lookup(), "file manager");
}


TEST_F(ActionLookup, ADanglingDefaultLinkIsStillTheAnswer)
{
	SetType("image/jpeg");
	MakeEntry(Action("image_jpeg/_DEFAULT_"));
	MakeFolders(fBoot.Host(Action("tagged")));
	fs::create_symlink(fBoot.Host("/boot/home/apps/gone"), fBoot.Host(Action("tagged/_DEFAULT_")));

	entry_ref file = RefFor(kFile);
	entry_ref action = fView->ActionFor(&file);
	// The link itself, not where it leads.
	EXPECT_STREQ(action.name, "_DEFAULT_");
	EXPECT_EQ(Lookup(), "tagged/_DEFAULT_");
}


TEST_F(ActionLookup, OnlyAWellFormedTypeChoosesATypeFolder)
{
	// Where each type would lead if it were taken as a folder name with
	// only its slashes replaced: the settings folder above Actions, the
	// Actions folder itself, a folder named after a control character.
	MakeEntry("/boot/home/config/settings/Morvane/Hollisk/_DEFAULT_");
	for (const char* entry : {"_DEFAULT_", "text_plain/_DEFAULT_",
			"application_x-vnd.Be-elfexecutable/_DEFAULT_", "text_../_DEFAULT_",
			"text_pl\x01" "ain/_DEFAULT_", "Generic/_DEFAULT"})
		MakeEntry(Action(entry));

	struct TypeCase {
		const char* type;	// null: the file has no type
		const char* expected;
	};
	const TypeCase cases[] = {
		{nullptr, "_DEFAULT_"},
		{"text/plain", "text_plain/_DEFAULT_"},
		// Case, dots and dashes stay as they are.
		{"application/x-vnd.Be-elfexecutable", "application_x-vnd.Be-elfexecutable/_DEFAULT_"},
		{"..", "_DEFAULT_"},
		{".", "_DEFAULT_"},
		{"text/..", "_DEFAULT_"},
		{"text/pl\x01" "ain", "_DEFAULT_"},
	};
	for (bool untypedDefault : {true, false}) {
		if (!untypedDefault)
			Remove(Action("_DEFAULT_"));
		for (const TypeCase& each : cases) {
			SCOPED_TRACE(each.type != nullptr ? each.type : "no type");
			if (each.type != nullptr)
				SetType(each.type);
			else
				BNode(kFile).RemoveAttr("BEOS:TYPE");
			// A type that counts as none leaves the later candidates.
			const std::string expected = !untypedDefault
				&& std::string(each.expected) == "_DEFAULT_" ? "Generic/_DEFAULT" : each.expected;
			EXPECT_EQ(Lookup(), expected);
		}
	}
}

}	// namespace
