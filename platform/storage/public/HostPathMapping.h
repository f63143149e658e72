// Platform paths and host paths, for tools that hand files to host programs
// (the desktop's MIME database, a file manager): "/boot/x" is the host
// folder $HOLLISK_BOOT/x, every other path is the host's own.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// "/boot/x" -> "<boot host root>/x"; any other path unchanged.
std::string HostPath(std::string_view platformPath);
// "<boot host root>/x" -> "/boot/x"; any other path unchanged.
std::string PlatformPath(std::string_view hostPath);

}	// namespace platform
