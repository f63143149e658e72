// BFile: a regular file opened for reading and/or writing, with the open
// modes of StorageDefs.h; a BPositionIO as well as a node.
#pragma once

#include <DataIO.h>
#include <Node.h>

class BDirectory;

class BFile : public BNode, public BPositionIO {
public:
	BFile();
	BFile(const entry_ref* ref, uint32 openMode);
	BFile(const BEntry* entry, uint32 openMode);
	BFile(const char* path, uint32 openMode);
	BFile(const BDirectory* folder, const char* path, uint32 openMode);
	BFile(const BFile& other);
	~BFile() override;
	BFile& operator=(const BFile& other);

	// B_IS_A_DIRECTORY for a folder; B_CREATE_FILE makes a file with mode 0644.
	status_t SetTo(const entry_ref* ref, uint32 openMode);
	status_t SetTo(const BEntry* entry, uint32 openMode);
	status_t SetTo(const char* path, uint32 openMode);
	status_t SetTo(const BDirectory* folder, const char* path, uint32 openMode);

	bool IsReadable() const;
	bool IsWritable() const;

	ssize_t Read(void* buffer, size_t size) override;
	ssize_t Write(const void* buffer, size_t size) override;
	ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
	ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
	off_t Seek(off_t position, uint32 seekMode) override;
	off_t Position() const override;
	status_t SetSize(off_t size) override;
	status_t GetSize(off_t* size) const override;

private:
	status_t CheckFile(uint32 openMode);

	uint32 fMode = 0;
};
