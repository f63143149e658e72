#include "PrintedPath.h"

#include <Path.h>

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
	const BPath path(&ref);
	return path.InitCheck() == B_OK ? std::string(path.Path()) : std::string();
}

}	// namespace querytool
