// mimeset: gives files the type the desktop's MIME database sees in their
// name and content, as their "BEOS:TYPE" attribute.
//
//   mimeset [-r] [-f] path...
//
// Only regular files are typed. Folders, like links and special files, are
// told by what they are on disk everywhere else in the system (their icons
// come from that, and no tool types them), so none is written. Named on the
// command line, a link leads to what it points to (as with addattr); met
// inside a folder that -r walks, it is left alone, and never followed into
// another folder.

#include "mimeset/DesktopType.h"
#include "mimeset/TypeAttribute.h"

#include <Errors.h>
#include <HostPathMapping.h>
#include <Node.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

namespace {

int
Usage()
{
	fprintf(stderr,
		"usage: mimeset [-r] [-f] path...\n"
		"Writes each file's type (\"BEOS:TYPE\") as the desktop's MIME database sees it\n"
		"in the file's name and content, where the file has no type yet.\n"
		"  -r  also every file in the folders named, and in their folders\n"
		"      (links inside them are not followed)\n"
		"  -f  replace the type a file already has\n"
		"Folders, links and special files get no type; nor do files the database\n"
		"cannot tell from any other (empty ones, unknown bytes).\n");
	return 2;
}


class Typer {
public:
	Typer(bool recursive, bool force)
		:
		fRecursive(recursive),
		fForce(force)
	{
	}

	// One path as the user gave it: a platform path or a host path.
	void TypeArgument(const std::string& path)
	{
		std::string host = platform::HostPath(path);
		struct stat st;
		if (stat(host.c_str(), &st) != 0) {
			Fail(path, nullptr, platform::StatusFromErrno(errno));
			return;
		}
		if (S_ISREG(st.st_mode))
			TypeFile(path, host);
		else if (!S_ISDIR(st.st_mode))
			fprintf(stderr, "mimeset: %s: not a file, left without a type\n", path.c_str());
		else if (fRecursive)
			TypeFolder(path, host);
		else
			fprintf(stderr, "mimeset: %s: a folder; -r types the files in it\n", path.c_str());
	}

	bool Failed() const { return fFailed; }

private:
	void TypeFile(const std::string& shown, const std::string& host)
	{
		BNode node(host.c_str());
		if (status_t status = node.InitCheck(); status != B_OK) {
			Fail(shown, nullptr, status);
			return;
		}
		std::string current;
		if (status_t status = mimesettool::ReadType(node, &current); status != B_OK) {
			Fail(shown, "cannot read its type", status);
			return;
		}
		if (!current.empty() && !fForce)
			return;
		std::string type = mimesettool::DesktopTypeFor(host);
		// Rewriting the same type would only wake every live query over it.
		if (type.empty() || type == current)
			return;
		if (status_t status = mimesettool::WriteType(node, type); status != B_OK)
			Fail(shown, "cannot write its type", status);
	}

	// Folders are walked from a list rather than by recursion, so that no
	// depth of folders runs out of stack.
	void TypeFolder(const std::string& shown, const std::string& host)
	{
		std::vector<std::pair<std::string, std::string>> folders{{shown, host}};
		while (!folders.empty()) {
			auto [folderShown, folderHost] = folders.back();
			folders.pop_back();
			std::vector<std::string> names;
			if (!ListFolder(folderShown, folderHost, &names))
				continue;
			// Sub-folders go on the list in reverse, so they are walked in
			// name order after the files.
			std::vector<std::pair<std::string, std::string>> subfolders;
			for (const std::string& name : names) {
				std::string childShown = Join(folderShown, name);
				std::string childHost = Join(folderHost, name);
				struct stat st;
				if (lstat(childHost.c_str(), &st) != 0) {
					// Gone since the folder was listed: nothing to type.
					if (errno != ENOENT)
						Fail(childShown, nullptr, platform::StatusFromErrno(errno));
					continue;
				}
				if (S_ISREG(st.st_mode))
					TypeFile(childShown, childHost);
				else if (S_ISDIR(st.st_mode))
					subfolders.emplace_back(childShown, childHost);
			}
			folders.insert(folders.end(), subfolders.rbegin(), subfolders.rend());
		}
	}

	bool ListFolder(const std::string& shown, const std::string& host,
		std::vector<std::string>* names)
	{
		DIR* dir = opendir(host.c_str());
		if (dir == nullptr) {
			Fail(shown, "cannot list it", platform::StatusFromErrno(errno));
			return false;
		}
		while (struct dirent* entry = readdir(dir)) {
			if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
				names->emplace_back(entry->d_name);
		}
		closedir(dir);
		std::sort(names->begin(), names->end());
		return true;
	}

	static std::string Join(const std::string& folder, const std::string& name)
	{
		if (!folder.empty() && folder.back() == '/')
			return folder + name;
		return folder + "/" + name;
	}

	void Fail(const std::string& shown, const char* what, status_t status)
	{
		if (what != nullptr)
			fprintf(stderr, "mimeset: %s: %s: %s\n", shown.c_str(), what, strerror(status));
		else
			fprintf(stderr, "mimeset: %s: %s\n", shown.c_str(), strerror(status));
		fFailed = true;
	}

	const bool fRecursive;
	const bool fForce;
	bool fFailed = false;
};

}	// namespace


int
main(int argc, char** argv)
{
	bool recursive = false;
	bool force = false;
	int index = 1;
	for (; index < argc && argv[index][0] == '-' && argv[index][1] != '\0'; index++) {
		if (strcmp(argv[index], "--") == 0) {
			index++;
			break;
		}
		for (const char* flag = argv[index] + 1; *flag != '\0'; flag++) {
			if (*flag == 'r')
				recursive = true;
			else if (*flag == 'f')
				force = true;
			else
				return Usage();
		}
	}
	if (index == argc)
		return Usage();

	Typer typer(recursive, force);
	bool refused = false;
	for (; index < argc; index++) {
		if (argv[index][0] == '\0') {
			fprintf(stderr, "mimeset: an empty path names no file\n");
			refused = true;
			continue;
		}
		typer.TypeArgument(argv[index]);
	}
	return refused || typer.Failed() ? 1 : 0;
}
