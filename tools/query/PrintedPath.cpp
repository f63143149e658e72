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


std::string
ListingPaths::PathOf(const entry_ref& ref)
{
	if (ref.device != fDevice || ref.directory != fDirectory) {
		fDevice = ref.device;
		fDirectory = ref.directory;
		fFolder = querytool::PathOf(entry_ref(ref.device, ref.directory, "."));
	}
	if (fFolder.empty() || ref.name == nullptr || ref.name[0] == '\0')
		return std::string();
	return fFolder == "/" ? fFolder + ref.name : fFolder + "/" + ref.name;
}

}	// namespace querytool
