// The volume match score: how well a mounted volume agrees with a volume
// entry stored in a saved query, so that a query finds its volume again
// after a rename or a resize but not a stranger that merely shares a name.
#pragma once

#include <String.h>
#include <SupportDefs.h>
#include <fs_info.h>

#include <ctime>

struct StoredVolume {
	int32 creationDate = 0;
	int64 capacity = 0;
	BString deviceName;
	BString volumeName;
	BString fshName;
};

// Weights of each agreement; a volume matches above kVolumeMatchThreshold.
constexpr int32 kCreationDateWeight = 5;
constexpr int32 kCapacityWeight = 4;
constexpr int32 kDeviceNameWeight = 3;
constexpr int32 kVolumeNameWeight = 2;
constexpr int32 kFshNameWeight = 1;
constexpr int32 kVolumeMatchThreshold = 8;

int32 VolumeMatchScore(const StoredVolume& stored, time_t rootCreation, off_t capacity,
	const fs_info& info);
