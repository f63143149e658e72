// The storage kit's calls for tests that live outside its own sources.

#include <StorageTesting.h>

#include "index/IndexService.h"

namespace platform {

bool
HasNodeWatchesForTesting()
{
	return IndexService::Default().HasNodeWatches();
}

}	// namespace platform
