// EntryReader: reads one host entry (never following a link) into an
// EntryRecord: inode, type, size, times, owner and its attributes with their
// type codes, straight from the extended attributes.
//
// An entry is named either by its whole host path, of any length, or by a
// leaf in an open folder: the walk reads a folder's entries relative to its
// descriptor, so the host resolves one name per call, not the whole path.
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
	// The entry leaf names in folder (a descriptor, O_PATH or not). An empty
	// leaf reads the folder itself. AT_FDCWD takes a leaf of any path the
	// host takes whole.
	[[nodiscard]] static status_t ReadAt(int folder, const char* leaf, bool readAttributes,
		EntryRecord* record);

	[[nodiscard]] static status_t ReadAttributesAt(int folder, const char* leaf,
		std::string* packed);

	// While one lives, the calling thread reads the entries of one folder
	// by their leaves alone even on a kernel without the attribute calls
	// relative to a folder (before Linux 6.13): the folder becomes the
	// thread's own working folder, where a /proc name for it would make the
	// host look up three more names in every call. For threads of their
	// own, as the thread's working folder stays apart from the process's.
	class FolderScope {
	public:
		explicit FolderScope(int folder);
		~FolderScope();
		FolderScope(const FolderScope&) = delete;
		FolderScope& operator=(const FolderScope&) = delete;
	};

	// false reads attributes as on a kernel without the calls relative to a
	// folder.
	static void UseAtCallsForTesting(bool use);
};

}	// namespace platform
