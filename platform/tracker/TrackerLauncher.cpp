// Launching entries and the file manager's signature on the host desktop.

#include "TrackerLauncherPrivate.h"

#include "DesktopEntryPrivate.h"
#include "SavedQueryOpenerPrivate.h"
#include "SpawnProgramPrivate.h"

#include <Errors.h>
#include <HostRefs.h>
#include <Message.h>
#include <PathNamespace.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <strings.h>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::string
Opener()
{
	const char* opener = getenv("HOLLISK_OPENER");
	return opener != nullptr && opener[0] != '\0' ? opener : "xdg-open";
}


bool
EndsWith(const std::string& text, const char* suffix)
{
	size_t length = strlen(suffix);
	return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}


// The host paths of the message's "refs", each of which must name an
// existing entry (a link counts, whatever it points to).
status_t
HostPathsOfRefs(const BMessage* message, std::vector<std::string>* paths)
{
	paths->clear();
	if (message == nullptr)
		return B_OK;
	entry_ref ref;
	for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++) {
		std::string path;
		status_t status = HostPathForRef(ref, &path);
		if (status != B_OK)
			return B_ENTRY_NOT_FOUND;
		struct stat info;
		if (lstat(path.c_str(), &info) != 0)
			return B_ENTRY_NOT_FOUND;
		paths->push_back(std::move(path));
	}
	return B_OK;
}


// What the file manager opens for each of the message's refs, whose host
// paths are in paths already: a saved query becomes the folder of its
// current matches. Every folder is filled before anything starts, so a
// failure starts nothing.
status_t
FileManagerPaths(const BMessage* message, std::vector<std::string>* paths)
{
	entry_ref ref;
	for (int32 i = 0; message != nullptr && size_t(i) < paths->size()
			&& message->FindRef("refs", i, &ref) == B_OK; i++) {
		if (!IsSavedQuery(ref))
			continue;
		std::string folder;
		if (status_t status = OpenSavedQuery(ref, &folder); status != B_OK)
			return status;
		(*paths)[i] = std::move(folder);
	}
	return B_OK;
}


bool
IsFileManagerSignature(const char* signature)
{
	// MIME types compare without regard to case.
	return signature != nullptr
		&& strcasecmp(signature, TrackerLauncher::kFileManagerSignature) == 0;
}


bool
IsFileManagerEntry(const entry_ref* ref)
{
	std::string hostPath;
	return ref != nullptr && ref->name != nullptr && HostPathForRef(*ref, &hostPath) == B_OK
		&& PlatformPath(hostPath) == TrackerLauncher::kFileManagerPath;
}


std::vector<std::string>
Arguments(int argc, const char* const* args)
{
	std::vector<std::string> arguments;
	for (int i = 0; args != nullptr && i < argc; i++) {
		if (args[i] != nullptr)
			arguments.emplace_back(args[i]);
	}
	return arguments;
}


// What the program of a command is, for the status of a failed start.
enum class Program {
	kOpener,		// the desktop opener
	kNamed,			// named by a desktop entry's Exec line
	kEntry,			// the launched entry itself, which exists
};


status_t
SpawnStatus(status_t status, Program program)
{
	if (status == B_ENTRY_NOT_FOUND) {
		if (program == Program::kOpener) {
			static std::once_flag once;
			std::call_once(once, [] {
				fprintf(stderr, "BRoster::Launch: the desktop opener \"%s\" was not found "
					"(install xdg-utils, or name another program in HOLLISK_OPENER)\n",
					Opener().c_str());
			});
		}
		// For the entry itself: it is there, so its interpreter is missing.
		return program == Program::kEntry ? B_LAUNCH_FAILED_EXECUTABLE
			: B_LAUNCH_FAILED_APP_NOT_FOUND;
	}
	if (status == B_PERMISSION_DENIED || status == B_NOT_AN_EXECUTABLE)
		return B_LAUNCH_FAILED_EXECUTABLE;
	return status;
}


status_t
Start(const std::vector<ArgumentVector>& commands, Program program,
	const std::string& workingDirectory, team_id* team)
{
	bool first = true;
	for (const ArgumentVector& command : commands) {
		pid_t pid = -1;
		status_t status = SpawnProgram(command, workingDirectory, &pid);
		if (status != B_OK)
			return SpawnStatus(status, program);
		if (first && team != nullptr)
			*team = team_id(pid);
		first = false;
	}
	return B_OK;
}


// The file manager's part: every path opened on its own. Host paths are
// absolute, so a file named like an option is never taken for one.
status_t
OpenEach(const std::vector<std::string>& paths, team_id* team)
{
	std::vector<ArgumentVector> commands;
	std::string opener = Opener();
	for (const std::string& path : paths)
		commands.push_back({opener, path});
	return Start(commands, Program::kOpener, std::string(), team);
}


status_t
RunDesktopEntry(const std::string& hostPath, const std::vector<std::string>& files,
	team_id* team)
{
	DesktopEntry entry;
	status_t status = entry.SetToFile(hostPath);
	if (status == B_BAD_DATA)
		return B_LAUNCH_FAILED_EXECUTABLE;
	if (status != B_OK)
		return status;

	std::string type = entry.Value("Type");
	if (type == "Link") {
		std::string url = entry.Value("URL");
		// The opener would take a leading dash for one of its options.
		if (url.empty() || url[0] == '-')
			return B_LAUNCH_FAILED_EXECUTABLE;
		return Start({{Opener(), url}}, Program::kOpener, std::string(), team);
	}
	if (!type.empty() && type != "Application")
		return B_LAUNCH_FAILED_EXECUTABLE;

	std::vector<ArgumentVector> commands;
	if (entry.Commands(files, &commands) != B_OK)
		return B_LAUNCH_FAILED_EXECUTABLE;
	return Start(commands, Program::kNamed, entry.Value("Path"), team);
}

}	// namespace


status_t
TrackerLauncher::Launch(const char* signature, const BMessage* message, team_id* team)
{
	std::vector<std::string> paths;
	status_t status = HostPathsOfRefs(message, &paths);
	if (status == B_OK && IsFileManagerSignature(signature))
		status = FileManagerPaths(message, &paths);
	if (status != B_OK)
		return status;
	return LaunchBySignature(signature, paths, team);
}


status_t
TrackerLauncher::Launch(const entry_ref* ref, const BMessage* message, team_id* team)
{
	std::vector<std::string> paths;
	status_t status = HostPathsOfRefs(message, &paths);
	if (status == B_OK && IsFileManagerEntry(ref))
		status = FileManagerPaths(message, &paths);
	if (status != B_OK)
		return status;
	return LaunchEntry(ref, paths, team);
}


status_t
TrackerLauncher::Launch(const char* signature, int argc, const char* const* args,
	team_id* team)
{
	return LaunchBySignature(signature, Arguments(argc, args), team);
}


status_t
TrackerLauncher::Launch(const entry_ref* ref, int argc, const char* const* args,
	team_id* team)
{
	return LaunchEntry(ref, Arguments(argc, args), team);
}


status_t
TrackerLauncher::LaunchBySignature(const char* signature,
	const std::vector<std::string>& arguments, team_id* team)
{
	if (signature == nullptr || signature[0] == '\0')
		return B_BAD_VALUE;
	if (IsFileManagerSignature(signature))
		return OpenEach(arguments, team);
	return B_LAUNCH_FAILED_APP_NOT_FOUND;
}


status_t
TrackerLauncher::LaunchEntry(const entry_ref* ref, const std::vector<std::string>& arguments,
	team_id* team)
{
	if (ref == nullptr || ref->name == nullptr)
		return B_BAD_VALUE;
	std::string hostPath;
	if (HostPathForRef(*ref, &hostPath) != B_OK)
		return B_ENTRY_NOT_FOUND;
	if (PlatformPath(hostPath) == kFileManagerPath)
		return OpenEach(arguments, team);

	struct stat info;
	if (lstat(hostPath.c_str(), &info) != 0)
		return B_ENTRY_NOT_FOUND;
	if (S_ISLNK(info.st_mode) && stat(hostPath.c_str(), &info) != 0)
		return B_LAUNCH_FAILED_NO_RESOLVE_LINK;

	if (S_ISREG(info.st_mode)) {
		// An action is often a link named "_DEFAULT_": the target's name
		// tells a desktop entry. One is often marked executable too: it is
		// still read, not run.
		char* resolved = realpath(hostPath.c_str(), nullptr);
		std::string target = resolved != nullptr ? resolved : hostPath;
		free(resolved);
		if (EndsWith(target, ".desktop"))
			return RunDesktopEntry(target, arguments, team);
		if (access(hostPath.c_str(), X_OK) == 0) {
			ArgumentVector command{hostPath};
			command.insert(command.end(), arguments.begin(), arguments.end());
			return Start({command}, Program::kEntry, std::string(), team);
		}
	}
	return Start({{Opener(), hostPath}}, Program::kOpener, std::string(), team);
}


void
InstallTrackerLauncher()
{
	// Never destroyed: the roster may launch while the process exits.
	static TrackerLauncher* launcher = new TrackerLauncher;
	SetLauncher(launcher);
}

}	// namespace platform


// Referenced by the kit's link options, so the registration below is linked
// into every program that links the kit, whether it calls the kit or not.
extern "C" {
int hollisk_tracker_launcher_anchor = 0;
}

namespace {

struct Registration {
	Registration() { platform::InstallTrackerLauncher(); }
} sRegistration;

}	// namespace
