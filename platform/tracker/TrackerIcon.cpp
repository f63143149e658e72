// Icons of entries: the entry's own SVG, the theme's type icon, the sheet.

#include "TrackerIcon.h"

#include "DesktopIconPrivate.h"
#include "IconRendererPrivate.h"
#include "IconThemePrivate.h"

#include <AttributesXattr.h>
#include <Bitmap.h>
#include <Entry.h>
#include <HostPathMapping.h>
#include <Node.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace {

const char* const kIconAttribute = "BEOS:V:STD_ICON";
const char* const kTypeAttribute = "BEOS:TYPE";


std::unique_ptr<BBitmap>
BitmapFrom(const QImage& image, uint32 size)
{
	auto bitmap = std::make_unique<BBitmap>(BRect(0, 0, size - 1, size - 1), B_RGBA32);
	if (bitmap->InitCheck() != B_OK)
		return nullptr;
	QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
	if (pixels.width() != int(size) || pixels.height() != int(size))
		return nullptr;
	// Both sides are B, G, R, A bytes with straight alpha: rows copy as they are.
	size_t rowBytes = size_t(size) * 4;
	if (bitmap->BytesPerRow() < int32(rowBytes)
			|| bitmap->BitsLength() < bitmap->BytesPerRow() * int32(size))
		return nullptr;
	uint8* bits = static_cast<uint8*>(bitmap->Bits());
	for (uint32 y = 0; y < size; y++)
		memcpy(bits + size_t(y) * bitmap->BytesPerRow(), pixels.constScanLine(int(y)), rowBytes);
	return bitmap;
}


// Bitmaps drawn from theme files (and the sheet, under the empty path) are
// shared by every entry showing them, for the process's life.
class SharedIcons {
public:
	static SharedIcons& Default()
	{
		// Never destroyed: icons handed out stay valid while the process exits.
		static SharedIcons* icons = new SharedIcons;
		return *icons;
	}

	BBitmap* Get(const std::string& themeFile, uint32 size)
	{
		std::pair<std::string, uint32> key(themeFile, size);
		{
			std::lock_guard<std::mutex> guard(fLock);
			auto found = fBitmaps.find(key);
			if (found != fBitmaps.end())
				return found->second.get();
		}
		// Drawn outside the lock; two threads may draw the same icon at
		// once, the first stored wins and the other copy is dropped.
		QImage image;
		if (!themeFile.empty())
			image = platform::IconRenderer::LoadFile(themeFile, size);
		if (image.isNull())
			image = platform::IconRenderer::GenericIcon(size);
		std::unique_ptr<BBitmap> bitmap = BitmapFrom(image, size);
		if (bitmap == nullptr)
			return nullptr;
		std::lock_guard<std::mutex> guard(fLock);
		auto [slot, inserted] = fBitmaps.emplace(std::move(key), std::move(bitmap));
		return slot->second.get();
	}

private:
	std::mutex fLock;
	std::map<std::pair<std::string, uint32>, std::unique_ptr<BBitmap>> fBitmaps;
};


// An entry's own icon belongs to this thread until its next call.
thread_local std::unique_ptr<BBitmap> tOwnIcon;


BBitmap*
KeepOwnIcon(const QImage& image, uint32 size)
{
	std::unique_ptr<BBitmap> bitmap = BitmapFrom(image, size);
	if (bitmap == nullptr)
		return nullptr;
	tOwnIcon = std::move(bitmap);
	return tOwnIcon.get();
}


// The text of an attribute value: up to its first NUL.
std::string
TextOf(std::string value)
{
	size_t nul = value.find('\0');
	if (nul != std::string::npos)
		value.resize(nul);
	return value;
}


// Where an entry's attributes are read: through a path, or through a node
// already open on it.
struct AttributeSource {
	virtual ~AttributeSource() = default;
	// The whole value, or false where there is none.
	virtual bool Read(const char* name, std::string* value) const = 0;
};


struct PathAttributes : AttributeSource {
	explicit PathAttributes(const std::string& hostPath) : hostPath(hostPath) {}
	bool Read(const char* name, std::string* value) const override
	{
		return platform::ReadAttrData({hostPath, true}, name, value) == B_OK;
	}
	const std::string& hostPath;
};


struct NodeAttributes : AttributeSource {
	explicit NodeAttributes(const BNode& node) : node(node) {}
	bool Read(const char* name, std::string* value) const override
	{
		attr_info info;
		if (node.GetAttrInfo(name, &info) != B_OK || info.size < 0)
			return false;
		value->resize(size_t(info.size));
		return node.ReadAttr(name, info.type, 0, value->data(), value->size()) == info.size;
	}
	const BNode& node;
};


std::vector<std::string>
NamesFor(const std::string& hostPath, const struct stat& info,
	const AttributeSource& attributes)
{
	if (S_ISDIR(info.st_mode))
		return platform::IconTheme::FolderNames();
	std::string type;
	if (attributes.Read(kTypeAttribute, &type))
		type = TextOf(std::move(type));
	if (!type.empty())
		return platform::IconTheme::NamesForType(type);
	// Only regular files are read for their content: opening a FIFO or a
	// device to guess its type could block or have effects.
	if (S_ISREG(info.st_mode))
		return platform::IconTheme::NamesForFile(hostPath);
	if (S_ISFIFO(info.st_mode))
		return platform::IconTheme::NamesForType("inode/fifo");
	if (S_ISSOCK(info.st_mode))
		return platform::IconTheme::NamesForType("inode/socket");
	if (S_ISCHR(info.st_mode))
		return platform::IconTheme::NamesForType("inode/chardevice");
	if (S_ISBLK(info.st_mode))
		return platform::IconTheme::NamesForType("inode/blockdevice");
	return std::vector<std::string>();
}


// The icon of the entry at hostPath (a link's target's path), whose target
// info describes, with its attributes read from attributes.
BBitmap*
IconOf(const std::string& hostPath, const struct stat& info,
	const AttributeSource& attributes, uint32 size)
{
	SharedIcons& shared = SharedIcons::Default();
	std::string svg;
	if (attributes.Read(kIconAttribute, &svg)) {
		QImage image = platform::IconRenderer::RenderSvg(svg.data(), svg.size(), size);
		if (!image.isNull()) {
			if (BBitmap* own = KeepOwnIcon(image, size))
				return own;
		}
	}

	// A desktop entry shows the icon it names, as launching it runs the
	// program it names; without a usable one, the desktop entries' type icon.
	if (S_ISREG(info.st_mode) && platform::DesktopIconFinder::IsDesktopEntry(hostPath)) {
		platform::DesktopIcon named;
		if (platform::DesktopIconFinder::Find(hostPath, size, &named)) {
			if (!named.themeFile.empty())
				return shared.Get(named.themeFile, size);
			if (BBitmap* own = KeepOwnIcon(named.image, size))
				return own;
		}
	}

	return shared.Get(platform::IconTheme::Default().Find(
		NamesFor(hostPath, info, attributes), size), size);
}

}	// namespace


BBitmap*
Z::Tracker::GetTrackerIcon(const BEntry& entry, uint32 size)
{
	if (size == 0 || size > kMaxTrackerIconSize)
		return nullptr;
	SharedIcons& shared = SharedIcons::Default();
	if (entry.InitCheck() != B_OK)
		return shared.Get(std::string(), size);

	// Attributes, types and content are the target's: a link shows what it
	// points to, and a dangling one the sheet.
	std::string hostPath = entry.HostPathForPlatform();
	struct stat info;
	if (lstat(hostPath.c_str(), &info) != 0)
		return shared.Get(std::string(), size);
	// A link's type is guessed from its target's name, not its own.
	if (S_ISLNK(info.st_mode)) {
		if (stat(hostPath.c_str(), &info) != 0)
			return shared.Get(std::string(), size);
		if (char* resolved = realpath(hostPath.c_str(), nullptr)) {
			hostPath = resolved;
			free(resolved);
		}
	}
	return IconOf(hostPath, info, PathAttributes(hostPath), size);
}


BBitmap*
Z::Tracker::GetTrackerIcon(const BNode& node, const char* path, uint32 size)
{
	if (size == 0 || size > kMaxTrackerIconSize)
		return nullptr;
	if (path == nullptr)
		return SharedIcons::Default().Get(std::string(), size);
	// The node stands for the entry where the entry is no link and holds
	// it: as it was opened from there, or as the host says now; otherwise
	// the entry's own way.
	const std::string hostPath = platform::HostPath(path);
	struct stat entryInfo, opened;
	if (node.InitCheck() != B_OK || node.GetStatAsOpened(&opened) != B_OK)
		return GetTrackerIcon(BEntry(path, false), size);
	if (node.OpenedEntryHostPath() == hostPath)
		return IconOf(hostPath, opened, NodeAttributes(node), size);
	if (lstat(hostPath.c_str(), &entryInfo) != 0 || S_ISLNK(entryInfo.st_mode)
		|| opened.st_ino != entryInfo.st_ino || opened.st_dev != entryInfo.st_dev)
		return GetTrackerIcon(BEntry(path, false), size);
	return IconOf(hostPath, entryInfo, NodeAttributes(node), size);
}
