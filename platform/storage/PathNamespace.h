// The path namespace: how the platform's paths map to the host's. The
// platform path "/boot" is the host folder $HOLLISK_BOOT (default
// ${XDG_DATA_HOME:-$HOME/.local/share}/hollisk/boot, created at first use and
// made canonical with realpath). Every other absolute path is a host path,
// unchanged, so the host's own /boot is hidden behind the boot volume.
// Relative paths pass through unchanged (they mean the host's working folder
// on both sides).
//
// Threads: everything here may be called from any thread.
#pragma once

#include <HostPathMapping.h>

#include <string>
#include <string_view>

namespace platform {

// The canonical host folder of the boot volume (created if missing).
std::string BootHostRoot();

// "folder" + "/" + leaf, without doubling a slash.
std::string JoinPath(std::string_view folder, std::string_view leaf);

}	// namespace platform
