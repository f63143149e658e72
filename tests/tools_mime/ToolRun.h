// Runs one of this build's tools in the plain C locale, so that the
// desktop's type descriptions are the English ones whatever language the
// machine speaks.
#pragma once

#include <testsupport/ToolRun.h>

#include <string>
#include <vector>

using testsupport::ToolRun;

inline ToolRun
RunTool(const std::string& scratchFolder, const std::string& tool,
	const std::vector<std::string>& arguments)
{
	return testsupport::RunTool(std::string(HOLLISK_TOOLS_DIR) + "/" + tool, arguments,
		scratchFolder, {"LC_ALL=C", "LANGUAGE"});
}
