// A file's "BEOS:TYPE" attribute as mimeset reads and writes it: a MIME
// string ending in its NUL, the way addattr -t mime writes one.
#pragma once

#include <SupportDefs.h>

#include <string>

class BNode;

namespace mimesettool {

constexpr const char* kTypeAttribute = "BEOS:TYPE";

// The type the node carries, up to its first NUL; "" (and B_OK) when it has
// none or an empty one, which the browser shows as no type either.
[[nodiscard]] status_t ReadType(const BNode& node, std::string* type);
// Replaces whatever type the node had.
[[nodiscard]] status_t WriteType(BNode& node, const std::string& type);

}	// namespace mimesettool
