// The file type the desktop's MIME database sees in a file: the bridge from
// mimeset to Qt's QMimeDatabase, the one part of the tool that needs Qt.
#pragma once

#include <string>

namespace mimesettool {

// The type by the file's name, and by its content where the name says
// nothing or matches several types (QMimeDatabase::MatchDefault), in the
// lower case the MIME database keeps names in. "" when the database cannot
// tell more than "empty" or "some bytes": such a file is left untyped, so
// that a later run types it once it has content or the database learns its
// format.
std::string DesktopTypeFor(const std::string& hostPath);

}	// namespace mimesettool
