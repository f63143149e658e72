// How the query tool names an entry: its platform path, with the two bytes
// that would make a line of output ambiguous written as escapes.
#pragma once

#include <EntryRef.h>

#include <string>
#include <string_view>

namespace querytool {

// A newline becomes the two characters "\n" and a backslash "\\"; every other
// byte stays as it is, so each path is one line and reads back exactly.
std::string EscapedPath(std::string_view path);

// The entry's platform path as its folder is found now (by the folder's
// identity, not by a path kept from before); "" when the folder is unknown.
// No length limit applies: paths as long as the host allows are named.
std::string PathOf(const entry_ref& ref);

// PathOf for the matches of a listing, which come folder by folder: a match
// in the folder of the one before it shares that folder's look-up, made
// when the run of matches in it began.
class ListingPaths {
public:
	std::string PathOf(const entry_ref& ref);

private:
	dev_t fDevice = -1;
	ino_t fDirectory = 0;
	std::string fFolder;	// "" when the folder is unknown
};

}	// namespace querytool
