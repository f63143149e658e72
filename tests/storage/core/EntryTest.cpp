// Entries, refs and paths: what saved queries, actions and result rows rely
// on to name files.

#include "../HostFiles.h"

#include <testsupport/TemporaryBoot.h>

#include <Directory.h>
#include <Entry.h>
#include <Node.h>
#include <Path.h>

#include <filesystem>
#include <map>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using storagetest::WriteFile;

class EntryTest : public testsupport::BootTest {
protected:
	void SetUp() override
	{
		std::filesystem::create_directories(fBoot.Host("home/docs"));
		WriteFile(fBoot.Host("home/docs/letter"), "hello");
		ASSERT_EQ(symlink(fBoot.Host("home/docs/letter").c_str(),
			fBoot.Host("home/link").c_str()), 0);
		ASSERT_EQ(symlink(fBoot.Host("home/gone").c_str(),
			fBoot.Host("home/dangling").c_str()), 0);
	}
};

TEST(EntryRefOrder, RefsSortByDeviceFolderThenNameAsMapKeys)
{
	std::map<entry_ref, int> map;
	map[entry_ref(2, 1, "a")] = 4;
	map[entry_ref(1, 9, "z")] = 3;
	map[entry_ref(1, 5, "b")] = 2;
	map[entry_ref(1, 5, "a")] = 1;
	map[entry_ref(1, 5, "a")] = 1;	// the same key again
	std::vector<int> order;
	for (const auto& [ref, value] : map)
		order.push_back(value);
	EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
	EXPECT_EQ(entry_ref(1, 5, "a"), entry_ref(1, 5, "a"));
	EXPECT_NE(entry_ref(1, 5, "a"), entry_ref(1, 5, "b"));
	EXPECT_LT(entry_ref(1, 5, nullptr), entry_ref(1, 5, ""));
}

TEST_F(EntryTest, PathsComeBackInThePlatformNamespace)
{
	BEntry entry("/boot/home/docs/letter");
	ASSERT_EQ(entry.InitCheck(), B_OK);
	EXPECT_TRUE(entry.Exists());
	BPath path;
	ASSERT_EQ(entry.GetPath(&path), B_OK);
	EXPECT_STREQ(path.Path(), "/boot/home/docs/letter");
	EXPECT_STREQ(path.Leaf(), "letter");

	// A host path inside the boot folder is the same entry.
	BEntry viaHost(fBoot.Host("home/docs/letter").c_str());
	EXPECT_EQ(viaHost, entry);
}

TEST_F(EntryTest, TraverseDecidesWhetherALinkOrItsTargetIsNamed)
{
	BEntry link("/boot/home/link", false);
	BEntry target("/boot/home/link", true);
	EXPECT_TRUE(link.IsSymLink());
	EXPECT_TRUE(target.IsFile());
	BPath path;
	ASSERT_EQ(target.GetPath(&path), B_OK);
	EXPECT_STREQ(path.Path(), "/boot/home/docs/letter");
	ASSERT_EQ(link.GetPath(&path), B_OK);
	EXPECT_STREQ(path.Path(), "/boot/home/link");
}

TEST_F(EntryTest, DanglingLinkExistsWithoutTraverse)
{
	BEntry link("/boot/home/dangling");
	ASSERT_EQ(link.InitCheck(), B_OK);
	EXPECT_TRUE(link.Exists());
	BEntry target("/boot/home/dangling", true);
	ASSERT_EQ(target.InitCheck(), B_OK);
	EXPECT_FALSE(target.Exists());
	BPath path(&target);
	EXPECT_STREQ(path.Path(), "/boot/home/gone");
}

TEST_F(EntryTest, MissingEntryInAnExistingFolderIsValidButDoesNotExist)
{
	BEntry entry("/boot/home/none");
	EXPECT_EQ(entry.InitCheck(), B_OK);
	EXPECT_FALSE(entry.Exists());
	BEntry orphan("/boot/nowhere/none");
	EXPECT_EQ(orphan.InitCheck(), B_ENTRY_NOT_FOUND);
	EXPECT_FALSE(orphan.Exists());
}

TEST_F(EntryTest, RefsRoundTripThroughEntriesAndPaths)
{
	entry_ref ref;
	ASSERT_EQ(get_ref_for_path("/boot/home/docs/letter", &ref), B_OK);
	EXPECT_EQ(ref.device, 1);
	EXPECT_STREQ(ref.name, "letter");
	struct stat folder;
	ASSERT_EQ(stat(fBoot.Host("home/docs").c_str(), &folder), 0);
	EXPECT_EQ(ref.directory, folder.st_ino);

	BEntry entry(&ref);
	EXPECT_TRUE(entry.IsFile());
	BPath path(&ref);
	EXPECT_STREQ(path.Path(), "/boot/home/docs/letter");
	entry_ref back;
	ASSERT_EQ(entry.GetRef(&back), B_OK);
	EXPECT_EQ(back, ref);
}

// A node and its path from one look-up of the ref agree with each made
// alone; the path is there even where no node opens.
TEST_F(EntryTest, ANodeOpenedWithItsPathAgreesWithEachMadeAlone)
{
	entry_ref letter, link, missing;
	ASSERT_EQ(get_ref_for_path("/boot/home/docs/letter", &letter), B_OK);
	ASSERT_EQ(get_ref_for_path("/boot/home/link", &link), B_OK);
	ASSERT_EQ(get_ref_for_path("/boot/home/docs/missing", &missing), B_OK);
	// A folder no volume has: neither a path nor a node.
	entry_ref nowhere(letter.device, 999999999, "x");
	for (const entry_ref* ref : {&letter, &link, &missing, &nowhere}) {
		SCOPED_TRACE(ref->name);
		BPath path;
		BNode node;
		const status_t status = node.SetTo(ref, &path);
		BNode alone(ref);
		EXPECT_EQ(status, alone.InitCheck());
		EXPECT_STREQ(path.Path(), BPath(ref).Path());
		node_ref opened, expected;
		if (status == B_OK) {
			ASSERT_EQ(node.GetNodeRef(&opened), B_OK);
			ASSERT_EQ(alone.GetNodeRef(&expected), B_OK);
			EXPECT_EQ(opened, expected);
		}
	}
	BPath path("/boot/home");
	BNode node;
	EXPECT_EQ(node.SetTo(nullptr, &path), B_BAD_VALUE);
	EXPECT_EQ(path.InitCheck(), B_BAD_VALUE);
	EXPECT_EQ(path.Path(), nullptr);
}


// The stat an opening found stays as it was; GetStat asks the host again.
TEST_F(EntryTest, TheStatAsOpenedIsTheOpeningsOwn)
{
	BNode node("/boot/home/docs/letter");
	ASSERT_EQ(node.InitCheck(), B_OK);
	WriteFile(fBoot.Host("home/docs/letter"), "hello, and more");
	struct stat opened, now;
	ASSERT_EQ(node.GetStatAsOpened(&opened), B_OK);
	ASSERT_EQ(node.GetStat(&now), B_OK);
	EXPECT_EQ(opened.st_size, 5);
	EXPECT_EQ(now.st_size, 15);
	EXPECT_EQ(opened.st_ino, now.st_ino);
	struct stat copied;
	ASSERT_EQ(BNode(node).GetStatAsOpened(&copied), B_OK);
	EXPECT_EQ(copied.st_size, 5);
	EXPECT_EQ(node.GetStatAsOpened(nullptr), B_BAD_VALUE);
	// The entry it was opened from goes with it, where that was no link.
	EXPECT_EQ(node.OpenedEntryHostPath(), fBoot.Host("home/docs/letter"));
	EXPECT_EQ(BNode(node).OpenedEntryHostPath(), fBoot.Host("home/docs/letter"));
	EXPECT_EQ(BNode("/boot/home/link").OpenedEntryHostPath(), "");
	node.Unset();
	EXPECT_EQ(node.GetStatAsOpened(&opened), B_NO_INIT);
	EXPECT_EQ(node.OpenedEntryHostPath(), "");
}


// An entry made from a ref names what the same entry made from its path
// names, whatever is (or is not) behind it.
TEST_F(EntryTest, EntriesFromRefsAgreeWithEntriesFromPaths)
{
	for (const char* each : {"/boot/home/docs/letter", "/boot/home/docs", "/boot/home/link",
			"/boot/home/dangling", "/boot/home/docs/missing", "/boot", "/boot/home"}) {
		SCOPED_TRACE(each);
		BEntry byPath(each, false);
		entry_ref ref;
		ASSERT_EQ(byPath.GetRef(&ref), B_OK);
		BEntry byRef(&ref);
		ASSERT_EQ(byRef.InitCheck(), B_OK);
		BPath fromPath, fromRef;
		ASSERT_EQ(byPath.GetPath(&fromPath), B_OK);
		ASSERT_EQ(byRef.GetPath(&fromRef), B_OK);
		EXPECT_STREQ(fromRef.Path(), fromPath.Path());
		entry_ref back;
		ASSERT_EQ(byRef.GetRef(&back), B_OK);
		EXPECT_EQ(back, ref);
		EXPECT_EQ(byRef.Exists(), byPath.Exists());
		EXPECT_EQ(byRef.IsSymLink(), byPath.IsSymLink());
		EXPECT_EQ(byRef.IsDirectory(), byPath.IsDirectory());
	}
}


TEST_F(EntryTest, GetRefForPathDoesNotFollowTheFinalLink)
{
	entry_ref ref;
	ASSERT_EQ(get_ref_for_path("/boot/home/link", &ref), B_OK);
	EXPECT_STREQ(ref.name, "link");
	EXPECT_NE(get_ref_for_path("/boot/nowhere/x", &ref), B_OK);
	EXPECT_EQ(get_ref_for_path(nullptr, &ref), B_BAD_VALUE);
	EXPECT_EQ(get_ref_for_path("", &ref), B_BAD_VALUE);
}

TEST_F(EntryTest, BootRootIsNamedFromThePlatformRoot)
{
	BEntry boot("/boot");
	char name[B_FILE_NAME_LENGTH];
	ASSERT_EQ(boot.GetName(name), B_OK);
	EXPECT_STREQ(name, "boot");
	BEntry parent;
	ASSERT_EQ(boot.GetParent(&parent), B_OK);
	BPath path(&parent);
	EXPECT_STREQ(path.Path(), "/");
	entry_ref ref;
	ASSERT_EQ(boot.GetRef(&ref), B_OK);
	BPath again(&ref);
	EXPECT_STREQ(again.Path(), "/boot");
	node_ref node;
	ASSERT_EQ(boot.GetNodeRef(&node), B_OK);
	EXPECT_EQ(node.device, 1);
}

TEST_F(EntryTest, EntryFromFolderAndLeaf)
{
	BDirectory folder("/boot/home");
	ASSERT_EQ(folder.InitCheck(), B_OK);
	BEntry relative(&folder, "docs/letter");
	EXPECT_TRUE(relative.IsFile());
	BEntry throughLink(&folder, "link", true);
	EXPECT_EQ(throughLink, relative);
	BEntry absolute(&folder, "/boot/home/docs");
	EXPECT_TRUE(absolute.IsDirectory());
}

TEST_F(EntryTest, PathAppendWithAnEmptyComponentAddsNothing)
{
	BPath path("/boot/home");
	ASSERT_EQ(path.Append(""), B_OK);
	EXPECT_STREQ(path.Path(), "/boot/home");
	ASSERT_EQ(path.Append("config/settings"), B_OK);
	EXPECT_STREQ(path.Path(), "/boot/home/config/settings");
	EXPECT_EQ(path.Append("/absolute"), B_BAD_VALUE);
	EXPECT_STREQ(path.Path(), "/boot/home/config/settings");
	BPath parent;
	ASSERT_EQ(path.GetParent(&parent), B_OK);
	EXPECT_STREQ(parent.Path(), "/boot/home/config");
	BPath root("/");
	EXPECT_EQ(root.GetParent(&parent), B_ENTRY_NOT_FOUND);
	EXPECT_STREQ(root.Leaf(), "");
}

TEST_F(EntryTest, PathIsNormalisedOnlyWhenAsked)
{
	BPath plain("/boot/home//docs/../docs/");
	EXPECT_STREQ(plain.Path(), "/boot/home/docs/../docs");
	BPath normal("/boot/home//docs/../docs/", nullptr, true);
	EXPECT_STREQ(normal.Path(), "/boot/home/docs");
	BPath throughLink("/boot/home/link", nullptr, true);
	EXPECT_STREQ(throughLink.Path(), "/boot/home/link");
	BPath missing("/boot/nowhere/x", nullptr, true);
	EXPECT_EQ(missing.InitCheck(), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(missing.Path(), nullptr);
	BPath folderAndLeaf("/boot/home", "docs");
	EXPECT_STREQ(folderAndLeaf.Path(), "/boot/home/docs");
}

TEST_F(EntryTest, RenameMoveAndRemoveFollowTheEntry)
{
	BEntry entry("/boot/home/docs/letter");
	ASSERT_EQ(entry.Rename("note"), B_OK);
	BPath path(&entry);
	EXPECT_STREQ(path.Path(), "/boot/home/docs/note");
	EXPECT_TRUE(entry.Exists());

	WriteFile(fBoot.Host("home/taken"));
	BDirectory home("/boot/home");
	EXPECT_EQ(entry.MoveTo(&home, "taken"), B_FILE_EXISTS);
	EXPECT_TRUE(std::filesystem::exists(fBoot.Host("home/docs/note")));
	ASSERT_EQ(entry.MoveTo(&home, "taken", true), B_OK);
	path.SetTo(&entry);
	EXPECT_STREQ(path.Path(), "/boot/home/taken");
	ASSERT_EQ(entry.MoveTo(&home), B_OK);	// same place, same name

	ASSERT_EQ(entry.Remove(), B_OK);
	EXPECT_FALSE(entry.Exists());
	EXPECT_FALSE(std::filesystem::exists(fBoot.Host("home/taken")));
	BEntry folder("/boot/home/docs");
	EXPECT_EQ(folder.Remove(), B_OK);
}

TEST_F(EntryTest, NonUtf8NamesSurvivePathsAndRefs)
{
	const std::string name = "caf\xe9-\xff\x01";
	WriteFile(fBoot.Host("home/") + name, "x");
	std::string platformPath = "/boot/home/" + name;
	entry_ref ref;
	ASSERT_EQ(get_ref_for_path(platformPath.c_str(), &ref), B_OK);
	EXPECT_EQ(std::string(ref.name), name);
	BEntry entry(&ref);
	EXPECT_TRUE(entry.IsFile());
	BPath path(&ref);
	EXPECT_EQ(std::string(path.Path()), platformPath);
	EXPECT_EQ(std::string(path.Leaf()), name);
}

TEST_F(EntryTest, UnsetAndUninitialisedEntriesReportNoInit)
{
	BEntry entry;
	EXPECT_EQ(entry.InitCheck(), B_NO_INIT);
	entry_ref ref;
	EXPECT_EQ(entry.GetRef(&ref), B_NO_INIT);
	EXPECT_FALSE(entry.Exists());
	entry.SetTo("/boot/home");
	entry.Unset();
	EXPECT_EQ(entry.InitCheck(), B_NO_INIT);
	BPath path;
	EXPECT_EQ(path.Path(), nullptr);
	EXPECT_EQ(path.Append("x"), B_NO_INIT);
}

}	// namespace
