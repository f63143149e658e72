// BPath: an absolute platform path as text ("/boot/home/..."), built from a
// path, a ref, an entry or a folder and a leaf; normalised only when asked.
#pragma once

#include <EntryRef.h>
#include <StorageDefs.h>

#include <string>

class BDirectory;
class BEntry;

class BPath {
public:
	BPath();
	BPath(const char* path, const char* leaf = nullptr, bool normalize = false);
	BPath(const BDirectory* folder, const char* leaf, bool normalize = false);
	BPath(const entry_ref* ref);
	BPath(const BEntry* entry);
	BPath(const BPath& other) = default;
	~BPath();
	BPath& operator=(const BPath& other) = default;
	BPath& operator=(const char* path);

	status_t InitCheck() const;
	// A relative path is taken from the working folder. Without normalize the
	// text stays as given, less doubled and trailing slashes; with it, links
	// in the folder part, "." and ".." are resolved, and the folder must exist.
	status_t SetTo(const char* path, const char* leaf = nullptr, bool normalize = false);
	status_t SetTo(const BDirectory* folder, const char* leaf = nullptr,
		bool normalize = false);
	status_t SetTo(const entry_ref* ref);
	status_t SetTo(const BEntry* entry);
	void Unset();

	// Adds a relative path below this one; an empty component adds nothing.
	status_t Append(const char* path, bool normalize = false);

	// nullptr while not initialised.
	const char* Path() const;
	// The last component; "" for "/", nullptr while not initialised.
	const char* Leaf() const;
	// B_ENTRY_NOT_FOUND for "/".
	status_t GetParent(BPath* parent) const;

	bool operator==(const BPath& other) const;
	bool operator==(const char* path) const;
	bool operator!=(const BPath& other) const { return !(*this == other); }
	bool operator!=(const char* path) const { return !(*this == path); }

private:
	status_t fStatus = B_NO_INIT;
	std::string fPath;
};
