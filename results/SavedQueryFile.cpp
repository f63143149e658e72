// The saved query file's attributes: the predicate and the volumes to search.

#include "QueryColumnListView.h"
#include "SavedQueryNames.h"
#include "VolumeMatch.h"

#include <Message.h>
#include <Node.h>
#include <NodeUtilities.h>
#include <Directory.h>
#include <VolumeRoster.h>
#include <fs_info.h>

#include <cstdlib>


namespace {

// The root folder's creation time; false when it cannot be read.
bool
RootCreationTime(const BVolume& volume, time_t* creation)
{
	BDirectory root;
	return volume.GetRootDirectory(&root) == B_OK && root.GetCreationTime(creation) == B_OK;
}


// Appends every persistent, query-capable volume for which matches says so,
// walking the roster from its start.
template<typename Matches>
void
AppendMatching(std::vector<BVolume>* volumes, Matches matches)
{
	BVolumeRoster roster;
	roster.Rewind();
	BVolume volume;
	while (roster.GetNextVolume(&volume) == B_OK) {
		// A RAM disk comes back with new facts on every start, so a stored
		// entry never names it.
		if (!volume.IsPersistent() || !volume.KnowsQuery())
			continue;
		if (matches(volume))
			volumes->push_back(volume);
	}
}

}	// namespace


status_t
QueryColumnListView::ExtractPredicate(entry_ref* ref, char** predicate, int32* length)
{
	if (predicate == nullptr)
		return B_ERROR;
	free(*predicate);
	*predicate = nullptr;
	if (ref == nullptr)
		return B_ERROR;
	*predicate = ReadAttribute(BNode(ref), kTrackerQueryPredicate, length);
	return *predicate != nullptr && length != nullptr ? B_OK : B_ERROR;
}


status_t
QueryColumnListView::ExtractVolumes(entry_ref* ref, std::vector<BVolume>* volumes)
{
	if (ref == nullptr || volumes == nullptr)
		return B_ERROR;

	int32 size = -1;
	char* flat = ReadAttribute(BNode(ref), kTrackerQueryVolume, &size);
	if (flat == nullptr) {
		// No volumes stored (or none readable): every volume that knows
		// queries, whether persistent or not.
		BVolumeRoster roster;
		roster.Rewind();
		BVolume volume;
		while (roster.GetNextVolume(&volume) == B_OK) {
			if (volume.KnowsQuery())
				volumes->push_back(volume);
		}
		return B_OK;
	}

	BMessage stored;
	if (stored.Unflatten(flat, size) != B_OK)
		stored.MakeEmpty();
	free(flat);

	for (int32 i = 0;; i++) {
		StoredVolume entry;
		if (stored.FindInt32("creationDate", i, &entry.creationDate) != B_OK)
			return B_OK;
		if (stored.FindInt64("capacity", i, &entry.capacity) != B_OK)
			return B_ERROR;

		bool named = stored.FindString("deviceName", i, &entry.deviceName) == B_OK;
		named = stored.FindString("volumeName", i, &entry.volumeName) == B_OK && named;
		named = stored.FindString("fshName", i, &entry.fshName) == B_OK && named;

		if (!named) {
			AppendMatching(volumes, [&entry](const BVolume& volume) {
				time_t creation;
				return RootCreationTime(volume, &creation)
					&& creation == time_t(entry.creationDate)
					&& volume.Capacity() == entry.capacity;
			});
		} else {
			AppendMatching(volumes, [&entry](const BVolume& volume) {
				time_t creation;
				fs_info info;
				if (!RootCreationTime(volume, &creation)
					|| fs_stat_dev(volume.Device(), &info) != B_OK)
					return false;
				return VolumeMatchScore(entry, creation, volume.Capacity(), info)
					> kVolumeMatchThreshold;
			});
		}
	}
}
