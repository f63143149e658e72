// BEntry: one directory entry, named by its path (links followed or not),
// whether or not anything exists there; moves, renames and removes it.
#pragma once

#include <EntryRef.h>
#include <Statable.h>
#include <StorageDefs.h>

#include <string>

class BDirectory;
class BPath;

class BEntry : public BStatable {
public:
	BEntry();
	BEntry(const char* path, bool traverse = false);
	BEntry(const entry_ref* ref, bool traverse = false);
	BEntry(const BDirectory* folder, const char* path, bool traverse = false);
	BEntry(const BEntry& other);
	~BEntry() override;
	BEntry& operator=(const BEntry& other);

	status_t InitCheck() const;
	status_t SetTo(const char* path, bool traverse = false);
	status_t SetTo(const entry_ref* ref, bool traverse = false);
	status_t SetTo(const BDirectory* folder, const char* path, bool traverse = false);
	void Unset();

	// Whether something (a link counts, even when its target is gone) is there.
	bool Exists() const;

	status_t GetRef(entry_ref* ref) const;
	status_t GetPath(BPath* path) const;
	// Copies the leaf into a buffer of B_FILE_NAME_LENGTH bytes.
	status_t GetName(char* buffer) const;
	status_t GetParent(BEntry* entry) const;
	status_t GetParent(BDirectory* folder) const;

	// Removes a file, link or empty folder; the entry then names nothing.
	status_t Remove();
	// A relative path stays in the same folder; without clobber an existing
	// entry there gives B_FILE_EXISTS. The entry follows the move.
	status_t Rename(const char* path, bool clobber = false);
	status_t MoveTo(BDirectory* folder, const char* path = nullptr, bool clobber = false);

	bool operator==(const BEntry& other) const;
	bool operator!=(const BEntry& other) const { return !(*this == other); }

	// The host path, for the platform's own use.
	const std::string& HostPathForPlatform() const { return fHostPath; }

protected:
	status_t StatNode(struct stat* st, time_t* birthTime, dev_t* volume) const override;

private:
	friend class BDirectory;

	status_t SetToHost(const std::string& hostPath, bool traverse);
	status_t SetToCanonical(const std::string& folder, const std::string& leaf);
	// An entry of a folder being walked: the folder is canonical already.
	status_t SetToChild(const std::string& folder, const char* leaf, bool traverse);
	status_t MoveToHost(const std::string& target, bool clobber);

	status_t fStatus = B_NO_INIT;
	std::string fHostPath;	// canonical folder + leaf
	entry_ref fRef;
};

// A ref for a platform path, not following a final link; the entry itself
// need not exist, its folder must.
status_t get_ref_for_path(const char* path, entry_ref* ref);
