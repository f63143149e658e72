#include <VolumeRoster.h>

#include "VolumeTable.h"

BVolumeRoster::BVolumeRoster() = default;


BVolumeRoster::~BVolumeRoster() = default;


status_t
BVolumeRoster::GetNextVolume(BVolume* volume)
{
	if (volume == nullptr)
		return B_BAD_VALUE;
	std::vector<platform::VolumeInfo> volumes = platform::RosterVolumes();
	if (fNext < 0 || size_t(fNext) >= volumes.size())
		return B_BAD_VALUE;
	return volume->SetTo(volumes[size_t(fNext++)].device);
}


void
BVolumeRoster::Rewind()
{
	fNext = 0;
}


status_t
BVolumeRoster::GetBootVolume(BVolume* volume)
{
	if (volume == nullptr)
		return B_BAD_VALUE;
	return volume->SetTo(platform::kBootDevice);
}
