// Folders: walking in the host's order, the folder map behind refs, and
// making files, folders and links.

#include "../HostFiles.h"

#include <testsupport/TemporaryBoot.h>

#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <FolderMap.h>
#include <Path.h>
#include <FolderMap.h>
#include <SymLink.h>

#include <dirent.h>
#include <filesystem>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using storagetest::WriteFile;

class DirectoryTest : public testsupport::BootTest {
protected:
	std::vector<std::string> HostOrder(const std::string& hostPath)
	{
		std::vector<std::string> names;
		DIR* dir = opendir(hostPath.c_str());
		while (struct dirent* entry = readdir(dir)) {
			std::string name = entry->d_name;
			if (name != "." && name != "..")
				names.push_back(name);
		}
		closedir(dir);
		return names;
	}

	void MakeEntries()
	{
		std::filesystem::create_directories(fBoot.Host("home/sub"));
		for (const char* name : {"b", "a", "zeta", "m\xe9"})
			WriteFile(fBoot.Host("home/") + name);
		ASSERT_EQ(symlink("a", fBoot.Host("home/link").c_str()), 0);
	}
};

TEST_F(DirectoryTest, WalkGivesHostOrderWithoutDotsThenAnError)
{
	MakeEntries();
	BDirectory folder("/boot/home");
	ASSERT_EQ(folder.InitCheck(), B_OK);
	std::vector<std::string> seen;
	BEntry entry;
	status_t status;
	while ((status = folder.GetNextEntry(&entry)) == B_OK) {
		char name[B_FILE_NAME_LENGTH];
		ASSERT_EQ(entry.GetName(name), B_OK);
		seen.push_back(name);
	}
	EXPECT_EQ(status, B_ENTRY_NOT_FOUND);
	EXPECT_EQ(folder.GetNextEntry(&entry), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(seen, HostOrder(fBoot.Host("home")));
	EXPECT_EQ(folder.CountEntries(), int32(seen.size()));

	ASSERT_EQ(folder.Rewind(), B_OK);
	std::vector<std::string> refs;
	entry_ref ref;
	while ((status = folder.GetNextRef(&ref)) == B_OK) {
		refs.push_back(ref.name);
		BEntry fromRef(&ref);
		EXPECT_TRUE(fromRef.Exists()) << ref.name;
	}
	EXPECT_EQ(status, B_ENTRY_NOT_FOUND);
	EXPECT_EQ(refs, seen);
}

TEST_F(DirectoryTest, CountingDoesNotDisturbAWalk)
{
	MakeEntries();
	BDirectory folder("/boot/home");
	entry_ref first, second;
	ASSERT_EQ(folder.GetNextRef(&first), B_OK);
	EXPECT_EQ(folder.CountEntries(), 6);
	ASSERT_EQ(folder.GetNextRef(&second), B_OK);
	EXPECT_EQ(std::string(second.name), HostOrder(fBoot.Host("home"))[1]);
}

TEST_F(DirectoryTest, WalkWithTraverseFollowsLinks)
{
	MakeEntries();
	BDirectory folder("/boot/home");
	BEntry entry;
	bool sawLinkTarget = false;
	while (folder.GetNextEntry(&entry, true) == B_OK) {
		EXPECT_FALSE(entry.IsSymLink());
		BPath path(&entry);
		sawLinkTarget |= strcmp(path.Leaf(), "a") == 0;
	}
	EXPECT_TRUE(sawLinkTarget);
}

TEST_F(DirectoryTest, DirentsComeInRecordsThatFitTheBuffer)
{
	MakeEntries();
	BDirectory folder("/boot/home");
	alignas(struct dirent) char buffer[4096];
	std::vector<std::string> names;
	int32 count;
	while ((count = folder.GetNextDirents(reinterpret_cast<struct dirent*>(buffer),
			sizeof(buffer), 2)) > 0) {
		char* record = buffer;
		for (int32 i = 0; i < count; i++) {
			struct dirent* entry = reinterpret_cast<struct dirent*>(record);
			names.push_back(entry->d_name);
			record += entry->d_reclen;
		}
	}
	EXPECT_EQ(count, 0);
	EXPECT_EQ(names, HostOrder(fBoot.Host("home")));
}

TEST_F(DirectoryTest, NotAFolderOrMissingIsRefused)
{
	WriteFile(fBoot.Host("file"));
	BDirectory file("/boot/file");
	EXPECT_EQ(file.InitCheck(), B_NOT_A_DIRECTORY);
	BDirectory missing("/boot/missing");
	EXPECT_EQ(missing.InitCheck(), B_ENTRY_NOT_FOUND);
	BEntry entry;
	EXPECT_EQ(missing.GetNextEntry(&entry), B_ENTRY_NOT_FOUND);
}

TEST_F(DirectoryTest, CreateDirectoryMakesMissingParents)
{
	ASSERT_EQ(create_directory("/boot/home/config/settings/deep", 0755), B_OK);
	struct stat st;
	ASSERT_EQ(stat(fBoot.Host("home/config/settings/deep").c_str(), &st), 0);
	EXPECT_TRUE(S_ISDIR(st.st_mode));
	EXPECT_EQ(create_directory("/boot/home/config", 0755), B_OK);
	WriteFile(fBoot.Host("home/plain"));
	EXPECT_EQ(create_directory("/boot/home/plain", 0755), B_FILE_EXISTS);
	EXPECT_EQ(create_directory("/boot/home/plain/below", 0755), B_NOT_A_DIRECTORY);
	EXPECT_EQ(create_directory("", 0755), B_BAD_VALUE);
}

TEST_F(DirectoryTest, NodeRefFindsAFolderSeenBeforeAndFollowsItsMove)
{
	std::filesystem::create_directories(fBoot.Host("home/old/child"));
	BDirectory child("/boot/home/old/child");
	node_ref childNode;
	ASSERT_EQ(child.GetNodeRef(&childNode), B_OK);
	BDirectory old("/boot/home/old");
	node_ref oldNode;
	ASSERT_EQ(old.GetNodeRef(&oldNode), B_OK);

	BEntry entry("/boot/home/old");
	ASSERT_EQ(entry.Rename("new"), B_OK);
	BDirectory moved(&childNode);
	ASSERT_EQ(moved.InitCheck(), B_OK);
	BEntry self;
	ASSERT_EQ(moved.GetEntry(&self), B_OK);
	BPath path(&self);
	EXPECT_STREQ(path.Path(), "/boot/home/new/child");

	// A ref whose folder moved still resolves.
	entry_ref ref(childNode.device, childNode.node, "x");
	BPath refPath(&ref);
	EXPECT_STREQ(refPath.Path(), "/boot/home/new/child/x");
}

TEST_F(DirectoryTest, UnknownFolderInodeResolvesToEntryNotFound)
{
	node_ref unknown(1, 987654321);
	BDirectory folder(&unknown);
	EXPECT_EQ(folder.InitCheck(), B_ENTRY_NOT_FOUND);
	entry_ref ref(1, 987654321, "x");
	BEntry entry(&ref);
	EXPECT_EQ(entry.InitCheck(), B_ENTRY_NOT_FOUND);
}

TEST_F(DirectoryTest, FolderResolverIsAskedWhenTheMapMisses)
{
	std::filesystem::create_directories(fBoot.Host("hidden"));
	struct stat st;
	ASSERT_EQ(stat(fBoot.Host("hidden").c_str(), &st), 0);
	ino_t asked = 0;
	std::string answer = fBoot.Host("hidden");
	platform::SetFolderResolver([&](dev_t, ino_t node, std::string* path) {
		asked = node;
		*path = answer;
		return true;
	});
	node_ref hidden(1, st.st_ino);
	BDirectory folder(&hidden);
	platform::SetFolderResolver(nullptr);
	EXPECT_EQ(folder.InitCheck(), B_OK);
	EXPECT_EQ(asked, st.st_ino);
}

TEST_F(DirectoryTest, PathThatDoesNotHoldTheFolderIsNeitherKeptNorTrusted)
{
	std::filesystem::create_directories(fBoot.Host("one"));
	std::filesystem::create_directories(fBoot.Host("two"));
	struct stat st;
	ASSERT_EQ(stat(fBoot.Host("one").c_str(), &st), 0);
	platform::FolderMap map;
	map.Remember(1, st.st_ino, fBoot.Host("two"));
	std::string path;
	EXPECT_EQ(map.Lookup(1, st.st_ino, &path), B_ENTRY_NOT_FOUND);

	// Moved behind the map's back: not found until the map is told.
	map.Remember(1, st.st_ino, fBoot.Host("one"));
	ASSERT_EQ(rename(fBoot.Host("one").c_str(), fBoot.Host("three").c_str()), 0);
	EXPECT_EQ(map.Lookup(1, st.st_ino, &path), B_ENTRY_NOT_FOUND);
	map.Moved(1, st.st_ino, fBoot.Host("three"));
	ASSERT_EQ(map.Lookup(1, st.st_ino, &path), B_OK);
	EXPECT_EQ(path, fBoot.Host("three"));
}

TEST_F(DirectoryTest, MovedKeepsDescendantsCurrentAndSiblingsAlone)
{
	std::filesystem::create_directories(fBoot.Host("a/b/c"));
	std::filesystem::create_directories(fBoot.Host("ab"));
	auto inode = [](const std::string& path) {
		struct stat st;
		EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
		return st.st_ino;
	};
	ino_t a = inode(fBoot.Host("a")), c = inode(fBoot.Host("a/b/c")), ab = inode(fBoot.Host("ab"));
	platform::FolderMap map;
	map.Remember(1, a, fBoot.Host("a"));
	map.Remember(1, c, fBoot.Host("a/b/c"));
	map.Remember(1, ab, fBoot.Host("ab"));

	ASSERT_EQ(rename(fBoot.Host("a").c_str(), fBoot.Host("z").c_str()), 0);
	map.Moved(1, a, fBoot.Host("z"));
	std::string path;
	ASSERT_EQ(map.Lookup(1, c, &path), B_OK);
	EXPECT_EQ(path, fBoot.Host("z/b/c"));
	ASSERT_EQ(map.Lookup(1, ab, &path), B_OK);
	EXPECT_EQ(path, fBoot.Host("ab"));

	map.Forget(1, c);
	EXPECT_EQ(map.Lookup(1, c, &path), B_ENTRY_NOT_FOUND);
}

TEST_F(DirectoryTest, EveryFolderSeenStaysResolvableThroughRandomMoves)
{
	std::mt19937 random(20261222);
	std::vector<node_ref> folders;
	BDirectory boot("/boot");
	node_ref rootNode;
	ASSERT_EQ(boot.GetNodeRef(&rootNode), B_OK);
	folders.push_back(rootNode);
	for (int i = 0; i < 40; i++) {
		BDirectory parent(&folders[random() % folders.size()]);
		ASSERT_EQ(parent.InitCheck(), B_OK);
		BDirectory child;
		ASSERT_EQ(parent.CreateDirectory(("d" + std::to_string(i)).c_str(), &child), B_OK);
		node_ref node;
		ASSERT_EQ(child.GetNodeRef(&node), B_OK);
		folders.push_back(node);
	}
	for (int round = 0; round < 200; round++) {
		BDirectory moving(&folders[1 + random() % (folders.size() - 1)]);
		BDirectory target(&folders[random() % folders.size()]);
		ASSERT_EQ(moving.InitCheck(), B_OK);
		ASSERT_EQ(target.InitCheck(), B_OK);
		BEntry entry;
		ASSERT_EQ(moving.GetEntry(&entry), B_OK);
		std::string name = "m" + std::to_string(round);
		// A folder cannot go below itself; the host refuses and nothing moves.
		status_t status = random() % 2 == 0 ? entry.MoveTo(&target, name.c_str())
			: entry.Rename(name.c_str());
		EXPECT_TRUE(status == B_OK || status == B_BAD_VALUE) << strerror(status);
	}
	for (const node_ref& node : folders) {
		BDirectory folder(&node);
		EXPECT_EQ(folder.InitCheck(), B_OK) << node.node;
	}
}

TEST_F(DirectoryTest, CreatesFilesFoldersAndLinks)
{
	std::filesystem::create_directories(fBoot.Host("home"));
	BDirectory home("/boot/home");
	BFile file;
	ASSERT_EQ(home.CreateFile("new", &file), B_OK);
	EXPECT_EQ(file.Write("abc", 3), 3);
	EXPECT_EQ(home.CreateFile("new", nullptr, true), B_FILE_EXISTS);
	BDirectory sub;
	ASSERT_EQ(home.CreateDirectory("sub", &sub), B_OK);
	EXPECT_EQ(sub.CountEntries(), 0);
	EXPECT_EQ(home.CreateDirectory("sub", nullptr), B_FILE_EXISTS);

	BSymLink link;
	ASSERT_EQ(home.CreateSymLink("link", "/boot/home/new", &link), B_OK);
	char target[B_PATH_NAME_LENGTH];
	ASSERT_EQ(link.ReadLink(target, sizeof(target)), ssize_t(strlen("/boot/home/new")));
	EXPECT_STREQ(target, "/boot/home/new");
	EXPECT_TRUE(link.IsAbsolute());
	// Stored as the host path, so host tools follow it.
	char host[4096];
	ssize_t length = readlink(fBoot.Host("home/link").c_str(), host, sizeof(host) - 1);
	ASSERT_GT(length, 0);
	host[length] = '\0';
	EXPECT_EQ(std::string(host), fBoot.Host("home/new"));
	BEntry through("/boot/home/link", true);
	EXPECT_TRUE(through.IsFile());

	EXPECT_TRUE(home.Contains("new", B_FILE_NODE));
	EXPECT_FALSE(home.Contains("new", B_DIRECTORY_NODE));
	EXPECT_TRUE(home.Contains("link", B_SYMLINK_NODE));
	EXPECT_FALSE(home.Contains("missing"));
	BEntry found;
	EXPECT_EQ(home.FindEntry("sub", &found), B_OK);
	EXPECT_EQ(home.FindEntry("missing", &found), B_ENTRY_NOT_FOUND);
	EXPECT_FALSE(home.IsRootDirectory());
	BSymLink notALink("/boot/home/new");
	EXPECT_EQ(notALink.InitCheck(), B_BAD_VALUE);
}

TEST_F(DirectoryTest, PlatformUnlinkTakesPlatformPaths)
{
	WriteFile(fBoot.Host("doomed"));
	EXPECT_EQ(unlink("/boot/doomed"), 0);
	EXPECT_FALSE(std::filesystem::exists(fBoot.Host("doomed")));
	EXPECT_EQ(unlink("/boot/doomed"), -1);
	EXPECT_EQ(errno, ENOENT);
}

}	// namespace
