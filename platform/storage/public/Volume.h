// BVolume: one volume (the boot volume, a listed host folder, or the host
// mount a path lies on) and its facts.
#pragma once

#include <StorageDefs.h>
#include <SupportDefs.h>

#include <sys/types.h>

class BDirectory;

class BVolume {
public:
	BVolume();
	explicit BVolume(dev_t device);
	BVolume(const BVolume& other) = default;
	~BVolume();
	BVolume& operator=(const BVolume& other) = default;

	status_t InitCheck() const;
	// B_BAD_VALUE for an unknown device.
	status_t SetTo(dev_t device);
	void Unset();

	dev_t Device() const;
	status_t GetRootDirectory(BDirectory* folder) const;
	// Bytes, from the host's statvfs; a negative status when that fails.
	off_t Capacity() const;
	off_t FreeBytes() const;
	off_t BlockSize() const;
	// The platform root's leaf, into a buffer of B_FILE_NAME_LENGTH bytes.
	status_t GetName(char* name) const;

	bool IsRemovable() const;
	bool IsReadOnly() const;
	bool IsPersistent() const;
	bool IsShared() const;
	bool KnowsMime() const;
	bool KnowsAttr() const;
	bool KnowsQuery() const;

	bool operator==(const BVolume& other) const;
	bool operator!=(const BVolume& other) const { return !(*this == other); }

private:
	uint32 Flags() const;

	status_t fStatus = B_NO_INIT;
	dev_t fDevice = -1;
};
