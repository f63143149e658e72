#include "ActingVolume.h"

#include "ChildProcess.h"
#include "MailVolume.h"

#include <testsupport/TemporaryBoot.h>

#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace browser_e2e {

namespace fs = std::filesystem;


std::string
ActionPath(const char* relative)
{
	return std::string(kActionsFolder) + "/" + relative;
}


std::string
NotePath()
{
	return MailPath("notes.txt");
}


std::string
AddActions(const testsupport::TemporaryBoot& boot, const std::string& program)
{
	for (const char* action : {kUnreadDefault, kReplyAction, kMailDefault, kArchiveAction,
			kReadAloudAction, kPrintAction, kGenericDefault}) {
		const fs::path host = boot.Host(ActionPath(action));
		std::error_code error;
		fs::create_directories(host.parent_path(), error);
		if (!error)
			fs::create_symlink(program, host, error);
		if (error)
			return host.string() + ": " + error.message();
	}

	const std::string note = boot.Host(NotePath());
	std::ofstream(note) << "Buy stamps.\n";
	const std::vector<std::vector<std::string>> commands{
		{Tool("addattr"), "-t", "mime", "BEOS:TYPE", "text/plain", note},
		{Tool("addattr"), "MAIL:status", "New", note},
		{Tool("addattr"), "MAIL:to", "you@example.com", note},
	};
	for (const std::vector<std::string>& command : commands) {
		std::string output;
		int status = RunProgram(command, &output);
		if (status != 0) {
			return CommandLine(command) + " (status " + std::to_string(status) + "): "
				+ output;
		}
	}
	return "";
}

}	// namespace browser_e2e
