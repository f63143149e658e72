// Theme files found by hand; type names from QMimeDatabase, which may be
// asked from any thread.

#include "IconThemePrivate.h"

#include <QMimeDatabase>
#include <QMimeType>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

const char* const kThemes[] = {"Adwaita", "hicolor"};
// Where the icons of file types live.
const char* const kTypeContexts[] = {"mimetypes", "places", "legacy"};
// A desktop entry names any icon, most often an application's.
const char* const kNamedContexts[] = {"apps", "legacy", "mimetypes", "places", "devices",
	"categories"};
const char* const kPixmapExtensions[] = {".png", ".svg", ".xpm"};


bool
IsIconName(const std::string& name)
{
	return !name.empty() && name.find('/') == std::string::npos && name[0] != '.';
}


bool
IsFile(const std::string& path)
{
	struct stat info;
	return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}


// "16x16" -> 16; anything else (scaled "16x16@2", "scalable") -> 0.
uint32
FolderSize(const std::string& name)
{
	size_t x = name.find('x');
	if (x == std::string::npos || x == 0 || name.substr(0, x) != name.substr(x + 1))
		return 0;
	uint32 size = 0;
	for (size_t i = 0; i < x; i++) {
		if (name[i] < '0' || name[i] > '9' || size > 100000)
			return 0;
		size = size * 10 + uint32(name[i] - '0');
	}
	return size;
}


std::vector<std::string>
XdgIconFolders()
{
	std::vector<std::string> folders;
	const char* dataHome = getenv("XDG_DATA_HOME");
	const char* home = getenv("HOME");
	if (dataHome != nullptr && dataHome[0] == '/')
		folders.push_back(std::string(dataHome) + "/icons");
	else if (home != nullptr && home[0] == '/')
		folders.push_back(std::string(home) + "/.local/share/icons");

	const char* dataDirs = getenv("XDG_DATA_DIRS");
	std::string dirs = dataDirs != nullptr && dataDirs[0] != '\0'
		? dataDirs : "/usr/local/share:/usr/share";
	size_t start = 0;
	while (start <= dirs.size()) {
		size_t end = dirs.find(':', start);
		if (end == std::string::npos)
			end = dirs.size();
		std::string dir = dirs.substr(start, end - start);
		if (!dir.empty() && dir[0] == '/')
			folders.push_back(dir + "/icons");
		start = end + 1;
	}
	// The host's own theme stays the last resort whatever the environment says.
	if (std::find(folders.begin(), folders.end(), "/usr/share/icons") == folders.end())
		folders.push_back("/usr/share/icons");
	return folders;
}


// The platform's own types that no host theme names, with the themed icons
// nearest to what they stand for: a saved query looks like a search, not
// like a generic document.
struct PlatformTypeIcon {
	const char* type;
	std::vector<std::string> names;
};

const PlatformTypeIcon kPlatformTypeIcons[] = {
	{"application/x-vnd.be-query", {"system-search", "edit-find"}},
	{"application/x-person", {"x-office-address-book", "avatar-default"}},
};


void
AddNamesOf(const QMimeType& type, std::vector<std::string>* names)
{
	auto add = [names](const QString& name) {
		std::string text = name.toStdString();
		if (!text.empty() && std::find(names->begin(), names->end(), text) == names->end())
			names->push_back(text);
	};
	add(type.iconName());
	add(type.genericIconName());
}

}	// namespace


IconTheme&
IconTheme::Default()
{
	// Never destroyed: icons may be asked for while the process exits.
	static IconTheme* theme = new IconTheme(XdgIconFolders());
	return *theme;
}


IconTheme::IconTheme(std::vector<std::string> iconFolders)
	:
	fIconFolders(std::move(iconFolders))
{
}


std::string
IconTheme::Find(const std::vector<std::string>& names, uint32 size)
{
	std::string key;
	for (const std::string& name : names)
		key += name + '\n';
	LoadFoldersIfNeeded();
	{
		std::lock_guard<std::mutex> guard(fLock);
		auto found = fFound.find({key, size});
		if (found != fFound.end())
			return found->second;
	}

	// fThemes no longer changes, so the search runs without the lock.
	std::string path;
	for (const std::string& name : names) {
		path = FindFullColour(name, size, kTypeContexts);
		if (!path.empty())
			break;
	}
	for (size_t i = 0; path.empty() && i < names.size(); i++)
		path = FindSymbolic(names[i], size, kTypeContexts);

	std::lock_guard<std::mutex> guard(fLock);
	fFound.emplace(std::make_pair(key, size), path);
	return path;
}


std::string
IconTheme::FindNamed(const std::string& name, uint32 size)
{
	std::string base = name;
	for (const char* extension : kPixmapExtensions) {
		size_t length = strlen(extension);
		if (base.size() > length && base.compare(base.size() - length, length, extension) == 0) {
			base.resize(base.size() - length);
			break;
		}
	}
	if (!IsIconName(base))
		return std::string();
	LoadFoldersIfNeeded();
	{
		std::lock_guard<std::mutex> guard(fLock);
		auto found = fNamedFound.find({base, size});
		if (found != fNamedFound.end())
			return found->second;
	}

	std::string path = FindFullColour(base, size, kNamedContexts);
	if (path.empty())
		path = FindSymbolic(base, size, kNamedContexts);
	if (path.empty())
		path = FindPixmap(base);

	std::lock_guard<std::mutex> guard(fLock);
	fNamedFound.emplace(std::make_pair(base, size), path);
	return path;
}


void
IconTheme::LoadFoldersIfNeeded()
{
	std::lock_guard<std::mutex> guard(fLock);
	if (!fFoldersLoaded) {
		LoadFolders();
		fFoldersLoaded = true;
	}
}


void
IconTheme::LoadFolders()
{
	for (const char* themeName : kThemes) {
		for (const std::string& iconFolder : fIconFolders) {
			ThemeFolder theme;
			theme.path = iconFolder + "/" + themeName;
			theme.symbolicResort = std::string(themeName) == "Adwaita";
			DIR* dir = opendir(theme.path.c_str());
			if (dir == nullptr)
				continue;
			while (dirent* entry = readdir(dir)) {
				uint32 folderSize = FolderSize(entry->d_name);
				if (folderSize != 0)
					theme.sizedFolders.emplace_back(entry->d_name, folderSize);
			}
			closedir(dir);
			std::sort(theme.sizedFolders.begin(), theme.sizedFolders.end(),
				[](const auto& a, const auto& b) { return a.second < b.second; });
			fThemes.push_back(std::move(theme));
		}
	}
}


std::vector<std::string>
IconTheme::SizedFoldersFor(const ThemeFolder& theme, uint32 size) const
{
	// Exact, then the nearest larger (scaled down, crisp), then the nearest
	// smaller (scaled up, blurred).
	std::vector<std::string> ordered;
	for (const auto& [name, folderSize] : theme.sizedFolders) {
		if (folderSize >= size)
			ordered.push_back(name);
	}
	for (auto it = theme.sizedFolders.rbegin(); it != theme.sizedFolders.rend(); ++it) {
		if (it->second < size)
			ordered.push_back(it->first);
	}
	return ordered;
}


std::string
IconTheme::FindFullColour(const std::string& name, uint32 size,
	const Contexts& contexts) const
{
	if (!IsIconName(name))
		return std::string();
	for (const ThemeFolder& theme : fThemes) {
		for (const std::string& folder : SizedFoldersFor(theme, size)) {
			for (const char* context : contexts) {
				std::string base = theme.path + "/" + folder + "/" + context + "/" + name;
				if (IsFile(base + ".png"))
					return base + ".png";
				if (IsFile(base + ".svg"))
					return base + ".svg";
			}
		}
		for (const char* context : contexts) {
			std::string path = theme.path + "/scalable/" + context + "/" + name + ".svg";
			if (IsFile(path))
				return path;
		}
	}
	return std::string();
}


std::string
IconTheme::FindSymbolic(const std::string& name, uint32 size, const Contexts& contexts) const
{
	if (!IsIconName(name))
		return std::string();
	for (const ThemeFolder& theme : fThemes) {
		if (!theme.symbolicResort)
			continue;
		for (const char* context : contexts) {
			std::string path = theme.path + "/scalable/" + context + "/" + name
				+ "-symbolic.svg";
			if (IsFile(path))
				return path;
		}
		for (const std::string& folder : SizedFoldersFor(theme, size)) {
			for (const char* context : contexts) {
				std::string path = theme.path + "/" + folder + "/" + context + "/" + name
					+ "-symbolic.symbolic.png";
				if (IsFile(path))
					return path;
			}
		}
	}
	return std::string();
}


std::string
IconTheme::FindPixmap(const std::string& name) const
{
	// The pictures of programs that install no theme icon: beside each
	// "icons" folder, its "pixmaps".
	const std::string iconsLeaf = "/icons";
	for (const std::string& folder : fIconFolders) {
		if (folder.size() <= iconsLeaf.size()
				|| folder.compare(folder.size() - iconsLeaf.size(), iconsLeaf.size(), iconsLeaf)
					!= 0)
			continue;
		std::string pixmaps = folder.substr(0, folder.size() - iconsLeaf.size()) + "/pixmaps/";
		for (const char* extension : kPixmapExtensions) {
			if (IsFile(pixmaps + name + extension))
				return pixmaps + name + extension;
		}
	}
	return std::string();
}


std::vector<std::string>
IconTheme::NamesForType(const std::string& mimeType)
{
	// Asked for every row of a result list, and the answers never change
	// while the process runs; few distinct types exist.
	static std::mutex lock;
	static std::map<std::string, std::vector<std::string>>* known
		= new std::map<std::string, std::vector<std::string>>;
	{
		std::lock_guard<std::mutex> guard(lock);
		auto found = known->find(mimeType);
		if (found != known->end())
			return found->second;
	}
	std::vector<std::string> names = LookUpNames(mimeType);
	std::lock_guard<std::mutex> guard(lock);
	known->emplace(mimeType, names);
	return names;
}


std::vector<std::string>
IconTheme::LookUpNames(const std::string& mimeType)
{
	std::vector<std::string> names;
	if (mimeType.empty())
		return names;
	QMimeDatabase database;
	QMimeType type = database.mimeTypeForName(QString::fromStdString(mimeType));
	if (type.isValid()) {
		AddNamesOf(type, &names);
		for (const QString& ancestor : type.allAncestors())
			AddNamesOf(database.mimeTypeForName(ancestor), &names);
		return names;
	}

	// A type the host does not know, such as the platform's own ones.
	std::string lower = mimeType;
	std::transform(lower.begin(), lower.end(), lower.begin(),
		[](unsigned char c) { return char(tolower(c)); });
	for (const PlatformTypeIcon& known : kPlatformTypeIcons) {
		if (lower == known.type)
			return {known.names.begin(), known.names.end()};
	}
	std::string name = lower;
	std::replace(name.begin(), name.end(), '/', '-');
	names.push_back(name);
	size_t slash = lower.find('/');
	if (slash != std::string::npos && slash > 0)
		names.push_back(lower.substr(0, slash) + "-x-generic");
	return names;
}


std::vector<std::string>
IconTheme::NamesForFile(const std::string& hostPath)
{
	std::vector<std::string> names;
	QMimeDatabase database;
	QMimeType type = database.mimeTypeForFile(QString::fromStdString(hostPath));
	if (!type.isValid())
		return names;
	names = NamesForType(type.name().toStdString());
	return names;
}


std::vector<std::string>
IconTheme::FolderNames()
{
	return {"folder", "inode-directory"};
}

}	// namespace platform
