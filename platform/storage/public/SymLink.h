// BSymLink: a link itself (not what it leads to): read its target.
#pragma once

#include <Node.h>

class BDirectory;

class BSymLink : public BNode {
public:
	BSymLink();
	BSymLink(const entry_ref* ref);
	BSymLink(const BEntry* entry);
	BSymLink(const char* path);
	~BSymLink() override;

	// B_BAD_VALUE when the node is not a link.
	status_t SetTo(const entry_ref* ref);
	status_t SetTo(const BEntry* entry);
	status_t SetTo(const char* path);

	// The target, as a platform path when absolute; bytes copied without the
	// NUL (the text is always terminated), or a negative status:
	// B_NAME_TOO_LONG, with "" in the buffer, when the target and its NUL do
	// not fit in size bytes.
	ssize_t ReadLink(char* buffer, size_t size) const;
	bool IsAbsolute() const;

private:
	status_t CheckLink();
};
