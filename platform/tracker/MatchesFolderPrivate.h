// MatchesFolder: the private folders that show a saved query's matches as
// links, and the names of those links.
//
// They live in "hollisk-queries" under $XDG_RUNTIME_DIR (when it is set and
// absolute), else under a folder made once per process with mkdtemp in /tmp.
// Every folder is made with mode 0700 and must belong to this user; links
// are made and removed relative to an open folder, never through a path
// another user could redirect. Each query has a folder of its own, keyed by
// its node, so two queries of the same leaf in different groups never share
// one; inside it the folder that is opened carries the query's leaf.
#pragma once

#include <Descriptors.h>
#include <SupportDefs.h>

#include <set>
#include <string>
#include <vector>

#include <sys/types.h>

namespace platform {

// A name that is safe as one entry of a folder: "/" becomes "_", and "",
// "." and ".." become "_", "_." and "_..".
std::string SafeEntryName(const std::string& name);

// For each of the leaves in order, a name neither taken nor given to an
// earlier leaf: the leaf itself, else the first free of "leaf (2)",
// "leaf (3)"...
std::vector<std::string> UniqueNames(const std::vector<std::string>& leaves,
	const std::set<std::string>& taken = {});

// The folder for the query with this host node and leaf, made when missing
// and opened into *folder; *path receives its host path.
[[nodiscard]] status_t MakeMatchesFolder(dev_t device, ino_t node, const std::string& leaf,
	UniqueFd* folder, std::string* path);

// Replaces the links in the open folder with one per target (host paths),
// each named after the target's leaf as UniqueNames gives it. What else the
// folder holds stays, and no link takes its name.
[[nodiscard]] status_t ReplaceLinks(int folder, const std::vector<std::string>& targets);

}	// namespace platform
