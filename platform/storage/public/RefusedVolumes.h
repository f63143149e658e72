// How the volume table took HOLLISK_VOLUMES: tools that search volumes end
// with a failure status when a volume asked for was refused (the reason is
// printed when the table is built).
#pragma once

#include <SupportDefs.h>

namespace platform {

// Items of HOLLISK_VOLUMES left out: not a folder, or a folder already a volume.
int32 CountRefusedVolumes();

}	// namespace platform
