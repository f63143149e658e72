// BStatable: what every file-system object can say about its node (stat
// fields, node ref, flavour, times, volume), on top of one stat hook.
#pragma once

#include <EntryRef.h>
#include <SupportDefs.h>

#include <ctime>

#include <sys/stat.h>

class BVolume;

class BStatable {
public:
	virtual ~BStatable();

	virtual status_t GetStat(struct stat* st) const;
	status_t GetNodeRef(node_ref* ref) const;

	bool IsFile() const;
	bool IsDirectory() const;
	bool IsSymLink() const;

	status_t GetOwner(uid_t* owner) const;
	status_t GetGroup(gid_t* group) const;
	status_t GetPermissions(mode_t* permissions) const;
	status_t GetSize(off_t* size) const;
	status_t GetModificationTime(time_t* mtime) const;
	// The birth time where the host file system keeps one, else the ctime.
	status_t GetCreationTime(time_t* ctime) const;
	status_t GetAccessTime(time_t* atime) const;
	status_t GetVolume(BVolume* volume) const;

protected:
	// The node's stat, its birth time (0 when the host has none) and the id
	// of the volume it lives on.
	virtual status_t StatNode(struct stat* st, time_t* birthTime, dev_t* volume) const = 0;
};
