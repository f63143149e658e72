// MailVolume: the boot volume the end-to-end tests open, made the way a
// user would make it, by the platform's own tools in processes of their
// own: an e-mail file type with attribute information, four messages, an
// empty archive folder, and saved queries in a group and at the top level,
// one matching nothing.
#pragma once

#include <testsupport/TemporaryBoot.h>

#include <BrowserTestSupport.h>

#include <string>
#include <vector>

namespace browser_e2e {

constexpr const char* kMailFolder = "/boot/home/mail";
// Empty at first: where messages are moved to.
constexpr const char* kArchiveFolder = "/boot/home/archive";
constexpr const char* kUnreadQuery = "Mail/Unread mail";
constexpr const char* kFromAdaQuery = "Mail/From Ada";
constexpr const char* kAllMailQuery = "All mail";
constexpr const char* kNothingQuery = "Nothing";

// Message i of the volume ("message 1" to "message 4"): who sent it, what
// about, whether it is read, and its priority.
struct Message {
	const char* name;
	const char* from;
	const char* subject;
	const char* status;
	int priority;
};
const std::vector<Message>& Messages();

// The platform path of a file in the mail folder.
std::string MailPath(const std::string& name);
// The platform path of a saved query, relative to the saved-query folder.
std::string QueryPath(const std::string& relative);

// A tool of this build (addattr, setmime, mkquery, Hollisk), by name.
std::string Tool(const char* name);

// Makes the volume on boot; "" when done, else the command that failed and
// what it printed.
std::string MakeMailVolume(const testsupport::TemporaryBoot& boot);

}	// namespace browser_e2e
