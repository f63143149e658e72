#include "VolumeMatch.h"

#include <cstring>
#include <string_view>


namespace {

// The record's text fields end at their first NUL or at their size.
template<size_t N>
bool
SameText(const BString& stored, const char (&field)[N])
{
	return std::string_view(stored.String(), size_t(stored.Length()))
		== std::string_view(field, strnlen(field, N));
}

}	// namespace


int32
VolumeMatchScore(const StoredVolume& stored, time_t rootCreation, off_t capacity,
	const fs_info& info)
{
	int32 score = 0;
	// The stored date is the platform's 32-bit time; compare it as such.
	if (rootCreation == time_t(stored.creationDate))
		score += kCreationDateWeight;
	if (capacity == stored.capacity)
		score += kCapacityWeight;
	if (SameText(stored.deviceName, info.device_name))
		score += kDeviceNameWeight;
	if (SameText(stored.volumeName, info.volume_name))
		score += kVolumeNameWeight;
	if (SameText(stored.fshName, info.fsh_name))
		score += kFshNameWeight;
	return score;
}
