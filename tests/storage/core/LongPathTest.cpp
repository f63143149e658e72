// Entries deeper than B_PATH_NAME_LENGTH and than the host's PATH_MAX: the
// kit names, opens, lists, moves and tags them like any other, and says
// B_NAME_TOO_LONG where a caller's buffer cannot hold a path.

#include <testsupport/TemporaryBoot.h>

#include <AttributesXattr.h>
#include <Descriptors.h>
#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <Node.h>
#include <Path.h>
#include <AttributesXattr.h>
#include <Descriptors.h>
#include <VolumeTable.h>
#include <SymLink.h>
#include <TypeConstants.h>
#include <VolumeTable.h>
#include <fs_info.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

using platform::UniqueFd;

constexpr size_t kDepths[] = {1100, 5000};

// A chain of folders below /boot/home whose paths run past 6000 bytes, made
// name by name with mkdirat and openat, and the test's own way into it: the
// kit's answers are checked against what openat and the f*xattr calls see.
class DeepTree : public testsupport::BootTest {
protected:
	void SetUp() override
	{
		std::filesystem::create_directories(fBoot.Host("home"));
		UniqueFd folder(open(fBoot.Host("home").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
		ASSERT_TRUE(folder.IsValid());
		std::string path = "/boot/home";
		for (int level = 0; fBoot.Host().size() + path.size() < 6500; level++) {
			char prefix[32];
			snprintf(prefix, sizeof(prefix), "level-%02d-", level);
			std::string name = prefix + std::string(200 - strlen(prefix), 'a' + level % 26);
			ASSERT_EQ(mkdirat(folder.Get(), name.c_str(), 0755), 0) << strerror(errno);
			folder = UniqueFd(openat(folder.Get(), name.c_str(),
				O_PATH | O_DIRECTORY | O_CLOEXEC));
			ASSERT_TRUE(folder.IsValid());
			path += "/" + name;
			fLevels.push_back(path);
		}
	}

	// The platform path of the shallowest folder whose host path is at least
	// this long.
	std::string FolderDeeperThan(size_t bytes) const
	{
		for (const std::string& level : fLevels) {
			if (fBoot.Host(level).size() >= bytes)
				return level;
		}
		ADD_FAILURE() << "no folder " << bytes << " bytes deep";
		return "/boot/home";
	}

	// Opens a platform path below /boot one name at a time.
	UniqueFd OracleOpen(const std::string& platformPath, int flags) const
	{
		UniqueFd folder(open(fBoot.Host().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
		std::string_view rest = std::string_view(platformPath).substr(strlen("/boot/"));
		for (;;) {
			size_t slash = rest.find('/');
			std::string name(rest.substr(0, slash));
			if (slash == std::string_view::npos)
				return UniqueFd(openat(folder.Get(), name.c_str(), flags | O_CLOEXEC, 0644));
			folder = UniqueFd(openat(folder.Get(), name.c_str(),
				O_PATH | O_DIRECTORY | O_CLOEXEC));
			if (!folder.IsValid())
				return folder;
			rest.remove_prefix(slash + 1);
		}
	}

	bool OracleExists(const std::string& platformPath) const
	{
		return OracleOpen(platformPath, O_PATH | O_NOFOLLOW).IsValid();
	}

	void OracleWrite(const std::string& platformPath, const std::string& text,
		const char* attribute = nullptr, const std::string& value = "") const
	{
		UniqueFd fd = OracleOpen(platformPath, O_WRONLY | O_CREAT | O_TRUNC);
		ASSERT_TRUE(fd.IsValid()) << strerror(errno);
		ASSERT_EQ(write(fd.Get(), text.data(), text.size()), ssize_t(text.size()));
		if (attribute != nullptr) {
			ASSERT_EQ(fsetxattr(fd.Get(), attribute, value.data(), value.size(), 0), 0)
				<< strerror(errno);
		}
	}

	std::string OracleRead(const std::string& platformPath) const
	{
		UniqueFd fd = OracleOpen(platformPath, O_RDONLY);
		std::string text(256, '\0');
		ssize_t length = fd.IsValid() ? read(fd.Get(), text.data(), text.size()) : -1;
		return length < 0 ? "<unreadable>" : text.substr(0, size_t(length));
	}

	// The raw bytes of a host attribute, "<missing>" when there is none.
	std::string OracleAttr(const std::string& platformPath, const char* attribute) const
	{
		UniqueFd fd = OracleOpen(platformPath, O_RDONLY);
		std::string value(256, '\0');
		ssize_t length = fd.IsValid()
			? fgetxattr(fd.Get(), attribute, value.data(), value.size()) : -1;
		return length < 0 ? "<missing>" : value.substr(0, size_t(length));
	}

	std::vector<std::string> fLevels;	// platform paths, shallowest first
};

TEST_F(DeepTree, EntriesPathsAndRefsNameDeepFiles)
{
	for (size_t depth : kDepths) {
		SCOPED_TRACE(depth);
		std::string folder = FolderDeeperThan(depth);
		std::string file = folder + "/note";
		OracleWrite(file, "deep");

		BEntry entry(file.c_str());
		ASSERT_EQ(entry.InitCheck(), B_OK);
		EXPECT_TRUE(entry.Exists());
		EXPECT_TRUE(entry.IsFile());
		off_t size = -1;
		EXPECT_EQ(entry.GetSize(&size), B_OK);
		EXPECT_EQ(size, 4);

		entry_ref ref;
		ASSERT_EQ(entry.GetRef(&ref), B_OK);
		EXPECT_STREQ(ref.name, "note");
		BPath path(&ref);
		ASSERT_EQ(path.InitCheck(), B_OK);
		EXPECT_EQ(std::string(path.Path()), file);
		EXPECT_STREQ(path.Leaf(), "note");
		BPath parentPath;
		ASSERT_EQ(path.GetParent(&parentPath), B_OK);
		EXPECT_EQ(std::string(parentPath.Path()), folder);

		BEntry byRef(&ref);
		EXPECT_EQ(byRef, entry);
		EXPECT_EQ(dev_for_path(file.c_str()), platform::kBootDevice);
		entry_ref again;
		ASSERT_EQ(get_ref_for_path(file.c_str(), &again), B_OK);
		EXPECT_EQ(again, ref);

		BDirectory parent;
		ASSERT_EQ(entry.GetParent(&parent), B_OK);
		EXPECT_TRUE(parent.Contains("note", B_FILE_NODE));
		EXPECT_TRUE(parent.Contains(&entry));
		BPath fromFolder(&parent, "note");
		ASSERT_EQ(fromFolder.InitCheck(), B_OK);
		EXPECT_EQ(fromFolder, path);
	}
}

TEST_F(DeepTree, NodesAndFilesReadAndWriteThroughRefs)
{
	for (size_t depth : kDepths) {
		SCOPED_TRACE(depth);
		std::string folder = FolderDeeperThan(depth);
		std::string file = folder + "/song";
		OracleWrite(file, "la", "user.Mood", std::string("calm", 5));
		entry_ref ref;
		ASSERT_EQ(get_ref_for_path(file.c_str(), &ref), B_OK);

		BNode node(&ref);
		ASSERT_EQ(node.InitCheck(), B_OK);
		// An open file has no way up to its folder once the host cannot name
		// it: that is said, not guessed.
		const bool nameable = fBoot.Host(file).size() < PATH_MAX;
		std::string hostPath;
		EXPECT_EQ(node.CurrentHostPath(&hostPath), nameable ? B_OK : B_NAME_TOO_LONG);
		EXPECT_EQ(hostPath, nameable ? fBoot.Host(file) : std::string());
		BString mood;
		ASSERT_EQ(node.ReadAttrString("Mood", &mood), B_OK);
		EXPECT_STREQ(mood.String(), "calm");
		const int32 energy = 7;
		ASSERT_EQ(node.WriteAttr("Energy", B_INT32_TYPE, 0, &energy, sizeof(energy)),
			ssize_t(sizeof(energy)));
		EXPECT_EQ(OracleAttr(file, "user.Energy"),
			std::string(reinterpret_cast<const char*>(&energy), sizeof(energy)));
		EXPECT_EQ(OracleAttr(file, "user.beos.type.Energy").size(), 4u);
		attr_info info;
		ASSERT_EQ(node.GetAttrInfo("Energy", &info), B_OK);
		EXPECT_EQ(info.type, type_code(B_INT32_TYPE));
		std::set<std::string> names;
		char name[B_ATTR_NAME_LENGTH];
		while (node.GetNextAttrName(name) == B_OK)
			names.insert(name);
		EXPECT_EQ(names, (std::set<std::string>{"Energy", "Mood"}));
		ASSERT_EQ(node.RemoveAttr("Mood"), B_OK);
		EXPECT_EQ(OracleAttr(file, "user.Mood"), "<missing>");

		BFile opened(&ref, B_READ_WRITE | B_OPEN_AT_END);
		ASSERT_EQ(opened.InitCheck(), B_OK);
		EXPECT_EQ(opened.Write("!", 1), 1);
		EXPECT_EQ(OracleRead(file), "la!");

		// The attribute primitives take the whole host path too.
		std::string data;
		ASSERT_EQ(platform::ReadAttrData({fBoot.Host(file), true}, "Energy", &data), B_OK);
		EXPECT_EQ(data.size(), sizeof(energy));
		ASSERT_EQ(platform::WriteAttrData({fBoot.Host(file), true}, "Mood", B_STRING_TYPE, "sad"),
			B_OK);
		EXPECT_EQ(OracleAttr(file, "user.Mood"), "sad");

		// And a folder at that depth is a node like any other.
		BNode folderNode(folder.c_str());
		ASSERT_EQ(folderNode.InitCheck(), B_OK);
		BString tag("deep");
		ASSERT_EQ(folderNode.WriteAttrString("Tag", &tag), B_OK);
		EXPECT_EQ(OracleAttr(folder, "user.Tag"), std::string("deep", 5));
	}
}

TEST_F(DeepTree, FoldersListCreateAndMoveBeyondTheHostsLength)
{
	std::string folder = FolderDeeperThan(5000);
	BDirectory dir(folder.c_str());
	ASSERT_EQ(dir.InitCheck(), B_OK);

	BFile made;
	ASSERT_EQ(dir.CreateFile("made", &made), B_OK);
	EXPECT_EQ(made.Write("abc", 3), 3);
	EXPECT_EQ(OracleRead(folder + "/made"), "abc");
	BDirectory sub;
	ASSERT_EQ(dir.CreateDirectory("sub", &sub), B_OK);
	EXPECT_EQ(sub.CountEntries(), 0);
	BEntry subEntry;
	ASSERT_EQ(sub.GetEntry(&subEntry), B_OK);
	BPath subPath(&subEntry);
	EXPECT_EQ(std::string(subPath.Path() != nullptr ? subPath.Path() : ""), folder + "/sub");
	ASSERT_EQ(dir.CreateSymLink("link", "made", nullptr), B_OK);
	BEntry through((folder + "/link").c_str(), true);
	BPath throughPath(&through);
	EXPECT_EQ(std::string(throughPath.Path() != nullptr ? throughPath.Path() : ""),
		folder + "/made");

	// Refs of the listing resolve back to the entries.
	std::set<std::string> listed;
	entry_ref ref;
	while (dir.GetNextRef(&ref) == B_OK) {
		BPath path(&ref);
		ASSERT_EQ(path.InitCheck(), B_OK) << ref.name;
		EXPECT_EQ(std::string(path.Path()), folder + "/" + ref.name);
		listed.insert(ref.name);
	}
	EXPECT_EQ(listed.count("made") + listed.count("sub") + listed.count("link"), 3u);
	node_ref nodeRef;
	ASSERT_EQ(dir.GetNodeRef(&nodeRef), B_OK);
	BDirectory byNode(&nodeRef);
	ASSERT_EQ(byNode.InitCheck(), B_OK);
	EXPECT_EQ(byNode, dir);

	BEntry entry((folder + "/made").c_str());
	ASSERT_EQ(entry.Rename("renamed"), B_OK);
	EXPECT_FALSE(OracleExists(folder + "/made"));
	EXPECT_EQ(OracleRead(folder + "/renamed"), "abc");
	ASSERT_EQ(entry.MoveTo(&sub), B_OK);
	EXPECT_EQ(OracleRead(folder + "/sub/renamed"), "abc");
	ASSERT_EQ(entry.Remove(), B_OK);
	EXPECT_FALSE(OracleExists(folder + "/sub/renamed"));

	// The open folder follows a move of a folder far above it.
	std::string top = fLevels.front();
	ASSERT_EQ(rename(fBoot.Host(top).c_str(), fBoot.Host(top + "-moved").c_str()), 0);
	std::string moved = top + "-moved" + folder.substr(top.size());
	BEntry now;
	ASSERT_EQ(dir.GetEntry(&now), B_OK);
	BPath nowPath(&now);
	EXPECT_EQ(std::string(nowPath.Path() != nullptr ? nowPath.Path() : ""), moved);
	EXPECT_TRUE(BEntry(&dir, "link").Exists());
}

TEST_F(DeepTree, NormalizedPathsResolveLinksAndDotsAtAnyLength)
{
	std::string near = FolderDeeperThan(1100);
	std::string deep = FolderDeeperThan(5000);
	OracleWrite(deep + "/note", "x");
	// A short link into the tree: the path through it is shorter than the
	// host takes, its canonical form longer.
	ASSERT_EQ(symlink(near.substr(strlen("/boot/home/")).c_str(),
		fBoot.Host("/boot/home/shortcut").c_str()), 0);
	std::string viaLink = "/boot/home/shortcut" + deep.substr(near.size()) + "/note";
	ASSERT_LT(fBoot.Host(viaLink).size(), size_t(PATH_MAX));
	ASSERT_GE(fBoot.Host(deep).size(), size_t(PATH_MAX));

	std::string last = deep.substr(deep.rfind('/') + 1);
	const std::string cases[] = {
		viaLink,
		deep + "/../" + last + "/./note",
		deep + "//note",
	};
	for (const std::string& given : cases) {
		SCOPED_TRACE(given.substr(0, 40));
		BPath path(given.c_str(), nullptr, true);
		ASSERT_EQ(path.InitCheck(), B_OK);
		EXPECT_EQ(std::string(path.Path()), deep + "/note");
		BEntry entry(given.c_str());
		BPath entryPath(&entry);
		EXPECT_EQ(std::string(entryPath.Path() != nullptr ? entryPath.Path() : ""),
			deep + "/note");
		EXPECT_TRUE(entry.IsFile());
	}
}

TEST_F(DeepTree, TheWorkingFolderMayLieDeep)
{
	std::string deep = FolderDeeperThan(5000);
	UniqueFd saved(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
	UniqueFd target = OracleOpen(deep, O_PATH | O_DIRECTORY);
	ASSERT_TRUE(saved.IsValid() && target.IsValid());
	ASSERT_EQ(fchdir(target.Get()), 0);
	struct Restore {
		int fd;
		~Restore() { (void)fchdir(fd); }
	} restore{saved.Get()};

	BPath path("here");
	ASSERT_EQ(path.InitCheck(), B_OK);
	EXPECT_EQ(std::string(path.Path()), deep + "/here");
	EXPECT_EQ(create_directory("a/b", 0755), B_OK);
	EXPECT_TRUE(OracleExists(deep + "/a/b"));
	BEntry entry("a");
	BPath entryPath(&entry);
	EXPECT_EQ(std::string(entryPath.Path() != nullptr ? entryPath.Path() : ""), deep + "/a");
}

// The one call that copies a path into the caller's buffer: a link's target
// of more than B_PATH_NAME_LENGTH bytes does not fit the buffer callers size
// by it, and is refused rather than cut to a path that names something else.
TEST_F(DeepTree, FixedBuffersRefuseWhatTheyCannotHold)
{
	std::string near = FolderDeeperThan(1100);
	std::string relative = near.substr(strlen("/boot/home/"));
	BDirectory home("/boot/home");
	BSymLink link;
	ASSERT_EQ(home.CreateSymLink("far", relative.c_str(), &link), B_OK);
	struct Case {
		size_t size;
		ssize_t result;
	};
	const Case cases[] = {
		{B_PATH_NAME_LENGTH, B_NAME_TOO_LONG},
		{relative.size(), B_NAME_TOO_LONG},	// no room for the NUL
		{relative.size() + 1, ssize_t(relative.size())},
		{PATH_MAX, ssize_t(relative.size())},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.size);
		std::string buffer(c.size, '?');
		EXPECT_EQ(link.ReadLink(buffer.data(), buffer.size()), c.result);
		std::string text = buffer.c_str();
		EXPECT_EQ(text, c.result > 0 ? relative : "");
	}
	EXPECT_FALSE(link.IsAbsolute());

	BSymLink absolute;
	ASSERT_EQ(home.CreateSymLink("abs", near.c_str(), &absolute), B_OK);
	EXPECT_TRUE(absolute.IsAbsolute());
	std::string buffer(PATH_MAX, '\0');
	EXPECT_EQ(absolute.ReadLink(buffer.data(), buffer.size()), ssize_t(near.size()));
	EXPECT_EQ(std::string(buffer.c_str()), near);

	// A name longer than any the host takes is named, and found missing.
	BEntry huge((near + "/" + std::string(5000, 'n')).c_str());
	ASSERT_EQ(huge.InitCheck(), B_OK);
	EXPECT_FALSE(huge.Exists());
	char name[B_FILE_NAME_LENGTH];
	EXPECT_EQ(huge.GetName(name), B_NAME_TOO_LONG);
	BFile file(&huge, B_READ_WRITE | B_CREATE_FILE);
	EXPECT_EQ(file.InitCheck(), B_NAME_TOO_LONG);
}

}	// namespace
