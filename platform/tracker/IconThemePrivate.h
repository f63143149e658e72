// IconTheme: finds the freedesktop theme file that shows a type or a folder,
// by name, without QIcon (which is bound to the GUI thread and finds no
// theme unless a desktop session tells it one).
//
// Themes searched: Adwaita, then hicolor, under every icons folder of the
// XDG data folders. For each icon name in turn: the sized folders nearest to
// the size asked (the exact size, then larger ones, then smaller ones), then
// the scalable folder; only when no name has a full-colour icon, Adwaita's
// symbolic icons. Answers are cached; every method may be called from any
// thread at once.
#pragma once

#include <SupportDefs.h>

#include <map>
#include <mutex>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace platform {

class IconTheme {
public:
	// The theme over the host's XDG data folders.
	static IconTheme& Default();

	// A theme over the given icons folders (each holding theme folders).
	explicit IconTheme(std::vector<std::string> iconFolders);

	// The host path of the first icon found for names, or empty.
	std::string Find(const std::vector<std::string>& names, uint32 size);
	// The host path of the icon a desktop entry names (an application's, a
	// device's, any theme icon; a trailing ".png", ".svg" or ".xpm" is not
	// part of the name), else of the picture of that name in the data
	// folders' "pixmaps", or empty.
	std::string FindNamed(const std::string& name, uint32 size);

	// Icon names for a MIME type: its own, its generic one, then those of
	// the types it derives from. Unknown types get the conventional names
	// ("text/x-foo": "text-x-foo", then "text-x-generic").
	static std::vector<std::string> NamesForType(const std::string& mimeType);
	// Icon names for the file at hostPath, by its name and content.
	static std::vector<std::string> NamesForFile(const std::string& hostPath);
	static std::vector<std::string> FolderNames();

private:
	struct ThemeFolder {
		std::string path;
		bool symbolicResort;
		// Sized subfolders with their pixel size, e.g. ("16x16", 16).
		std::vector<std::pair<std::string, uint32>> sizedFolders;
	};

	using Contexts = std::span<const char* const>;

	static std::vector<std::string> LookUpNames(const std::string& mimeType);
	void LoadFoldersIfNeeded();
	void LoadFolders();
	std::string FindFullColour(const std::string& name, uint32 size,
		const Contexts& contexts) const;
	std::string FindSymbolic(const std::string& name, uint32 size,
		const Contexts& contexts) const;
	std::string FindPixmap(const std::string& name) const;
	std::vector<std::string> SizedFoldersFor(const ThemeFolder& theme, uint32 size) const;

	std::vector<std::string> fIconFolders;
	std::mutex fLock;
	bool fFoldersLoaded = false;
	std::vector<ThemeFolder> fThemes;
	std::map<std::pair<std::string, uint32>, std::string> fFound;
	std::map<std::pair<std::string, uint32>, std::string> fNamedFound;
};

}	// namespace platform
