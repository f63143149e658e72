#include "PrintedPath.h"

#include <HostRefs.h>
#include <PathNamespace.h>

namespace querytool {

std::string
EscapedPath(std::string_view path)
{
	std::string escaped;
	escaped.reserve(path.size());
	for (const char c : path) {
		if (c == '\n')
			escaped += "\\n";
		else if (c == '\\')
			escaped += "\\\\";
		else
			escaped += c;
	}
	return escaped;
}


std::string
PathOf(const entry_ref& ref)
{
	std::string hostPath;
	if (platform::HostPathForRef(ref, &hostPath) != B_OK)
		return std::string();
	return platform::PlatformPath(hostPath);
}

}	// namespace querytool
