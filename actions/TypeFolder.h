// The name of the folder, inside an Actions folder, that holds the actions of one file type.
#pragma once

#include <String.h>

// Returns the type with every "/" replaced by "_" when the type is a well-formed MIME type
// name (a token, one "/", a token; neither part "." nor ".."), and "" otherwise, so that a
// file's type can never lead outside the Actions folder: an empty name is the Actions folder
// itself.
[[nodiscard]] BString TypeFolderName(const char* type);
