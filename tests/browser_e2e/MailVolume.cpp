#include "MailVolume.h"

#include "ChildProcess.h"

#include <testsupport/TemporaryBoot.h>

#include <QueryWindow.h>

#include <fstream>

namespace browser_e2e {

namespace {

// Runs each command in turn; "" when all succeeded.
std::string
RunAll(const std::vector<std::vector<std::string>>& commands)
{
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

}	// namespace


const std::vector<Message>&
Messages()
{
	static const std::vector<Message> sMessages{
		{"message 1", "Ada Lovelace <ada@example.com>", "Engines", "New", 3},
		{"message 2", "Grace Hopper <grace@example.com>", "Compilers", "New", 1},
		{"message 3", "Ada Lovelace <ada@example.com>", "Notes", "Read", 2},
		{"message 4", "Alan Turing <alan@example.com>", "Machines", "Read", 5},
	};
	return sMessages;
}


std::string
MailPath(const std::string& name)
{
	return std::string(kMailFolder) + "/" + name;
}


std::string
QueryPath(const std::string& relative)
{
	return std::string(kQueryDir) + "/" + relative;
}


std::string
Tool(const char* name)
{
	return std::string(HOLLISK_TOOL_DIR) + "/" + name;
}


std::string
MakeMailVolume(const testsupport::TemporaryBoot& boot)
{
	// The tools find the boot volume where this process does, through
	// HOLLISK_BOOT, which boot has set.
	std::vector<std::vector<std::string>> commands{
		{Tool("setmime"), "text/x-email", "E-mail",
			"-a", "MAIL:from", "From", "string", "true", "false", "150", "left",
			"-a", "MAIL:to", "To", "string", "true", "false", "120", "left",
			"-a", "MAIL:subject", "Subject", "string", "true", "false", "150", "left",
			"-a", "MAIL:status", "Status", "string", "true", "true", "60", "left",
			"-a", "MAIL:priority", "Priority", "int32", "true", "false", "50", "right"},
	};
	browser_test::MakeFolders(boot.Host(kMailFolder));
	browser_test::MakeFolders(boot.Host(kArchiveFolder));
	for (const Message& message : Messages()) {
		const std::string path = MailPath(message.name);
		std::ofstream(boot.Host(path)) << "From: " << message.from << "\nSubject: "
			<< message.subject << "\n\nSee you soon.\n";
		commands.push_back({Tool("addattr"), "-t", "mime", "BEOS:TYPE", "text/x-email",
			boot.Host(path)});
		commands.push_back({Tool("addattr"), "MAIL:from", message.from, boot.Host(path)});
		commands.push_back({Tool("addattr"), "MAIL:to", "you@example.com", boot.Host(path)});
		commands.push_back({Tool("addattr"), "MAIL:subject", message.subject,
			boot.Host(path)});
		commands.push_back({Tool("addattr"), "MAIL:status", message.status,
			boot.Host(path)});
		commands.push_back({Tool("addattr"), "-t", "int32", "MAIL:priority",
			std::to_string(message.priority), boot.Host(path)});
	}
	const std::pair<const char*, const char*> queries[] = {
		{kUnreadQuery, "MAIL:status == \"New\""},
		{kFromAdaQuery, "MAIL:from == \"Ada*\""},
		{kAllMailQuery, "MAIL:to == \"you@example.com\""},
		{kNothingQuery, "MAIL:subject == \"No such subject\""},
	};
	browser_test::MakeFolders(boot.Host(QueryPath("Mail")));
	for (const auto& [relative, predicate] : queries) {
		commands.push_back({Tool("mkquery"), "-t", "E-mail",
			boot.Host(QueryPath(relative)), predicate});
	}
	return RunAll(commands);
}

}	// namespace browser_e2e
