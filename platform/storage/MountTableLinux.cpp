// The mount table from /proc/self/mountinfo.

#include "MountTable.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include <sys/sysmacros.h>

namespace platform {

namespace {

// mountinfo writes space, tab, newline and backslash as \ooo.
std::string
Unescape(const std::string& field)
{
	std::string result;
	for (size_t i = 0; i < field.size(); i++) {
		if (field[i] == '\\' && i + 3 < field.size()
			&& field[i + 1] >= '0' && field[i + 1] <= '3' && field[i + 2] >= '0'
			&& field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
			result += char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8
				+ (field[i + 3] - '0'));
			i += 3;
		} else
			result += field[i];
	}
	return result;
}

bool
IsUnder(std::string_view path, std::string_view root)
{
	if (root == "/")
		return !path.empty() && path[0] == '/';
	return path.size() >= root.size() && path.compare(0, root.size(), root) == 0
		&& (path.size() == root.size() || path[root.size()] == '/');
}

}	// namespace


void
MountTable::Refresh()
{
	fEntries.clear();
	fReadAt = std::chrono::steady_clock::now();
	std::ifstream input("/proc/self/mountinfo");
	std::string line;
	while (std::getline(input, line)) {
		std::istringstream fields(line);
		std::string id, parent, numbers, root, point, options, field;
		if (!(fields >> id >> parent >> numbers >> root >> point >> options))
			continue;
		while (fields >> field && field != "-") {
		}
		MountEntry entry;
		if (!(fields >> entry.fsType >> entry.source))
			continue;
		entry.mountPoint = Unescape(point);
		entry.source = Unescape(entry.source);
		unsigned major = 0, minor = 0;
		if (sscanf(numbers.c_str(), "%u:%u", &major, &minor) == 2)
			entry.device = makedev(major, minor);
		fEntries.push_back(std::move(entry));
	}
}


void
MountTable::RefreshIfOld()
{
	if (std::chrono::steady_clock::now() - fReadAt > std::chrono::seconds(2))
		Refresh();
}


const MountEntry*
MountTable::MountFor(std::string_view hostPath) const
{
	const MountEntry* best = nullptr;
	for (const MountEntry& entry : fEntries) {
		if (IsUnder(hostPath, entry.mountPoint)
			&& (best == nullptr || entry.mountPoint.size() >= best->mountPoint.size()))
			best = &entry;
	}
	return best;
}

}	// namespace platform
