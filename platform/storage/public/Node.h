// BNode: an open file-system node (file, folder or link target) and its
// attributes; it stays on the node across renames and moves.
#pragma once

#include <EntryRef.h>
#include <Statable.h>
#include <StorageDefs.h>
#include <String.h>
#include <fs_attr.h>

#include <memory>
#include <string>
#include <vector>

class BEntry;
class BPath;

namespace platform {
struct AttrTarget;
class UniqueFd;
}

class BNode : public BStatable {
public:
	BNode();
	BNode(const entry_ref* ref);
	BNode(const BEntry* entry);
	BNode(const char* path);
	BNode(const BNode& other);
	~BNode() override;
	BNode& operator=(const BNode& other);

	status_t InitCheck() const;
	// Links are followed: the node is what the entry leads to.
	status_t SetTo(const entry_ref* ref);
	status_t SetTo(const BEntry* entry);
	status_t SetTo(const char* path);
	// SetTo(ref), and path set as BPath(ref) sets it: the ref's folder is
	// looked up once for both. The path is set whether or not the node opens.
	status_t SetTo(const entry_ref* ref, BPath* path);
	void Unset();

	// Bytes read (0 at or past the end), or a negative status. The type is
	// not checked: the value's bytes are what they are.
	ssize_t ReadAttr(const char* name, type_code type, off_t offset, void* buffer,
		size_t length) const;
	// Offset 0 replaces the value; a later offset keeps the bytes before it
	// (zero-filled up to it when the value was shorter) and after the end of
	// the write. The type becomes type. Bytes written, or a negative status,
	// in which case the old value and type are untouched.
	ssize_t WriteAttr(const char* name, type_code type, off_t offset, const void* buffer,
		size_t length);
	// B_ENTRY_NOT_FOUND when the attribute is missing. A small value is read
	// with its info, and a ReadAttr of the same attribute next (no other
	// attribute call between) returns those bytes: info and value agree.
	status_t GetAttrInfo(const char* name, attr_info* info) const;
	status_t RemoveAttr(const char* name);
	// Names one by one into a buffer of B_ATTR_NAME_LENGTH bytes;
	// B_ENTRY_NOT_FOUND after the last.
	status_t GetNextAttrName(char* buffer);
	status_t RewindAttrs();
	status_t ReadAttrString(const char* name, BString* result) const;
	status_t WriteAttrString(const char* name, const BString* data);

	status_t Sync();

	bool operator==(const BNode& other) const;
	bool operator!=(const BNode& other) const { return !(*this == other); }

	// The node's stat as opening it found it, without asking the host again:
	// for a reader that opened the node for one look at it.
	status_t GetStatAsOpened(struct stat* st) const;
	// The host path of the entry the node was opened from, where that entry
	// was a file or folder, no link: as the node was opened, the entry held
	// it. Empty where the node came another way.
	const std::string& OpenedEntryHostPath() const { return fOpenedEntry; }
	// Until the node is set again or written through, GetAttrInfo and
	// ReadAttr take one listing of its attributes, made now, as what it has:
	// a name it lacks is missing, and one without a type companion a string,
	// without asking the host; a value GetAttrInfo read is not read again.
	// Copies made meanwhile take the listing and the values too (a write
	// through one leaves the others' as they were). For a reader taking one
	// look at several attributes.
	status_t ListAttrsForReading();

	// The platform's view of the open node.
	int FileDescriptor() const { return fFd; }
	// The node's host path now (it follows moves).
	status_t CurrentHostPath(std::string* hostPath) const;

protected:
	status_t StatNode(struct stat* st, time_t* birthTime, dev_t* volume) const override;
	// Opens the node at a host path with these open flags (O_PATH and
	// O_NOFOLLOW are the subclasses' business) and takes it on.
	status_t SetToHost(const std::string& hostPath, int openFlags, bool followLink = true);
	// path, where given, is set as BPath(ref) would set it.
	status_t SetToRefWith(const entry_ref* ref, int openFlags, bool followLink = true,
		BPath* path = nullptr);
	status_t SetToEntryWith(const BEntry* entry, int openFlags, bool followLink = true);
	status_t SetToPathWith(const char* path, int openFlags, bool followLink = true);
	status_t SetToFdDuplicate(const BNode& other);
	virtual void Unsetting();

	status_t fStatus = B_NO_INIT;
	// Copies share the descriptor, as a dup would share its open file.
	int fFd = -1;
	dev_t fVolume = -1;
	// Link nodes carry no attributes.
	bool fIsLink = false;
	// O_PATH descriptors reach attributes only through their /proc path.
	bool fIsPathFd = false;

private:
	status_t OpenHost(const std::string& hostPath, int openFlags, bool followLink,
		bool pathIsCanonical);
	bool OpenRegularOrFolder(const std::string& hostPath, bool pathIsCanonical);
	void TakeOn(platform::UniqueFd fd, const struct stat& st, const std::string& hostPath,
		bool pathIsCanonical);
	platform::AttrTarget Target() const;
	void ForgetPeek() const { fPeeked = false; }

	std::shared_ptr<platform::UniqueFd> fOwnedFd;
	struct stat fOpenedStat = {};
	std::string fOpenedEntry;
	// The value GetAttrInfo read last, for the ReadAttr that follows it.
	mutable std::string fPeekName;
	mutable std::string fPeekData;
	mutable bool fPeeked = false;
	std::vector<std::string> fAttrNames;
	size_t fNextAttr = 0;
	bool fAttrsListed = false;
	// ListAttrsForReading's listing: the names, those with a type companion.
	struct ReadingListing {
		std::vector<std::string> names;
		std::vector<std::string> typed;
	};
	std::shared_ptr<const ReadingListing> fListing;
	// B_ENTRY_NOT_FOUND where the listing says name is missing, else B_OK.
	status_t CheckListed(const char* name) const;
	// Under a listing, the values GetAttrInfo read so far, which are not
	// read again; copies take them.
	struct ReadValue {
		std::string name;
		type_code type;
		std::string data;
	};
	mutable std::vector<ReadValue> fReadValues;
	const ReadValue* ReadValueNamed(const char* name) const;
	void ForgetListing();
};
