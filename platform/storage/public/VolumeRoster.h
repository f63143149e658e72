// BVolumeRoster: walks the volumes the platform offers, boot volume first.
#pragma once

#include <Volume.h>

class BVolumeRoster {
public:
	BVolumeRoster();
	~BVolumeRoster();

	// B_BAD_VALUE after the last volume.
	status_t GetNextVolume(BVolume* volume);
	void Rewind();
	status_t GetBootVolume(BVolume* volume);

private:
	int32 fNext = 0;
};
