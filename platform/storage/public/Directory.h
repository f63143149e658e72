// BDirectory: an open folder; walks its entries in the host's order and
// makes files, folders and links in it.
#pragma once

#include <Node.h>

#include <dirent.h>

#include <memory>

class BFile;
class BSymLink;

class BDirectory : public BNode {
public:
	BDirectory();
	BDirectory(const entry_ref* ref);
	BDirectory(const node_ref* ref);
	BDirectory(const BEntry* entry);
	BDirectory(const char* path);
	BDirectory(const BDirectory* folder, const char* path);
	BDirectory(const BDirectory& other);
	~BDirectory() override;
	BDirectory& operator=(const BDirectory& other);

	// B_NOT_A_DIRECTORY when the node is something else.
	status_t SetTo(const entry_ref* ref);
	// Through the folder map: B_ENTRY_NOT_FOUND for a folder never seen.
	status_t SetTo(const node_ref* ref);
	status_t SetTo(const BEntry* entry);
	status_t SetTo(const char* path);
	status_t SetTo(const BDirectory* folder, const char* path);

	status_t GetEntry(BEntry* entry) const;
	bool IsRootDirectory() const;

	// A path relative to this folder, or absolute.
	status_t FindEntry(const char* path, BEntry* entry, bool traverse = false) const;
	bool Contains(const char* path, int32 nodeFlags = B_ANY_NODE) const;
	bool Contains(const BEntry* entry, int32 nodeFlags = B_ANY_NODE) const;

	// One entry per call in the host's order, never "." or "..";
	// B_ENTRY_NOT_FOUND after the last.
	status_t GetNextEntry(BEntry* entry, bool traverse = false);
	status_t GetNextRef(entry_ref* ref);
	// Fills up to count dirents into buffer (bufferSize bytes, each record
	// d_reclen long); the number filled, 0 at the end, or a negative status.
	int32 GetNextDirents(struct dirent* buffer, size_t bufferSize, int32 count = INT32_MAX);
	status_t Rewind();
	// Counts without disturbing the walk in progress.
	int32 CountEntries() const;

	status_t CreateFile(const char* path, BFile* file, bool failIfExists = false);
	status_t CreateDirectory(const char* path, BDirectory* folder);
	// An absolute platform target is stored as its host path, so host tools
	// follow the link too; BSymLink::ReadLink turns it back.
	status_t CreateSymLink(const char* path, const char* linkToPath, BSymLink* link);

protected:
	void Unsetting() override;

private:
	status_t CheckFolder();
	// The next name, skipping "." and ".."; nullptr at the end.
	const char* NextName(status_t* status);
	status_t HostPathFor(const char* path, std::string* hostPath) const;

	struct DirCloser {
		void operator()(DIR* dir) const { closedir(dir); }
	};
	std::unique_ptr<DIR, DirCloser> fDir;
	ino_t fInode = 0;
};

// Makes the folder and any missing parents; B_OK when it already exists.
status_t create_directory(const char* path, mode_t mode);
