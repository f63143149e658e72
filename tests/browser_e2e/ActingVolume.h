// ActingVolume: what the mail volume gets for the tests that act on results.
// Every action is a link to one program (the argument recorder), so that
// each launch leaves a record of the entry started and its files: a default
// for the unread mail query, one for e-mails and one for every file, and
// menu entries in each group. A note that is no e-mail lies among the unread
// messages, so that a selection mixes two types.
#pragma once

#include <testsupport/TemporaryBoot.h>

#include <BrowserTestSupport.h>

#include <string>

namespace browser_e2e {

constexpr const char* kActionsFolder = "/boot/home/config/settings/Morvane/Hollisk/Actions";

// Inside the Actions folder: a query's folder is the query's leaf, a type's
// is the type with "_" for "/", and the generic default has no trailing "_".
constexpr const char* kUnreadDefault = "Unread mail/_DEFAULT_";
constexpr const char* kReplyAction = "Unread mail/Reply";
constexpr const char* kMailDefault = "text_x-email/_DEFAULT_";
constexpr const char* kArchiveAction = "text_x-email/Archive";
constexpr const char* kReadAloudAction = "text_plain/Read aloud";
constexpr const char* kPrintAction = "Generic/Print";
constexpr const char* kGenericDefault = "Generic/_DEFAULT";

// The platform path of an action.
std::string ActionPath(const char* relative);

// The note: a plain text file in the mail folder, unread and to the user,
// so that the unread and the all mail queries match it.
std::string NotePath();

// Adds the actions, each a link to program, and the note to a mail volume
// made by MakeMailVolume; "" when done, else what failed.
std::string AddActions(const testsupport::TemporaryBoot& boot, const std::string& program);

}	// namespace browser_e2e
