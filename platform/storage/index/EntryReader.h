// EntryReader: reads one host entry (never following a link) into an
// EntryRecord: inode, type, size, times, owner and its attributes with their
// type codes, straight from the extended attributes.
#pragma once

#include "EntryRecord.h"

#include <string>

namespace platform {

class EntryReader {
public:
	// B_ENTRY_NOT_FOUND when the entry is gone; readAttributes false leaves
	// record->attributes untouched.
	[[nodiscard]] static status_t Read(const std::string& hostPath, bool readAttributes,
		EntryRecord* record);
	[[nodiscard]] static status_t ReadAttributes(const std::string& hostPath,
		std::string* packed);
};

}	// namespace platform
