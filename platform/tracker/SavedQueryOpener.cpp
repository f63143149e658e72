// Opening a saved query: its predicate run once on every query volume, the
// matches laid out as links in the query's own folder.

#include "SavedQueryOpenerPrivate.h"

#include "MatchesFolderPrivate.h"

#include <Descriptors.h>
#include <Errors.h>
#include <HostRefs.h>
#include <Node.h>
#include <Query.h>
#include <Volume.h>
#include <VolumeRoster.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <strings.h>

#include <sys/stat.h>

namespace platform {

namespace {

constexpr const char* kTypeAttribute = "BEOS:TYPE";
constexpr const char* kPredicateAttribute = "_trk/qrystr";


// The attribute's text up to its first NUL; empty when it is missing.
std::string
TextAttribute(const BNode& node, const char* name)
{
	attr_info info;
	if (node.GetAttrInfo(name, &info) != B_OK || info.size <= 0)
		return std::string();
	std::string bytes(size_t(info.size), '\0');
	ssize_t read = node.ReadAttr(name, info.type, 0, bytes.data(), bytes.size());
	if (read <= 0)
		return std::string();
	bytes.resize(size_t(read));
	return std::string(bytes.c_str());
}

}	// namespace


bool
IsSavedQuery(const entry_ref& ref)
{
	std::string hostPath;
	struct stat st;
	// The type is only read from a file: opening a fifo or a device to look
	// at its attributes could block or have effects.
	if (HostPathForRef(ref, &hostPath) != B_OK || stat(hostPath.c_str(), &st) != 0
		|| !S_ISREG(st.st_mode)) {
		return false;
	}
	BNode node(&ref);
	return node.InitCheck() == B_OK
		&& strcasecmp(TextAttribute(node, kTypeAttribute).c_str(), kSavedQueryType) == 0;
}


std::vector<std::string>
CurrentMatches(const char* predicate)
{
	std::vector<std::string> matches;
	if (predicate == nullptr || predicate[0] == '\0')
		return matches;
	BVolumeRoster roster;
	BVolume volume;
	while (roster.GetNextVolume(&volume) == B_OK) {
		if (!volume.KnowsQuery())
			continue;
		BQuery query;
		if (query.SetVolume(&volume) != B_OK || query.SetPredicate(predicate) != B_OK
			|| query.Fetch() != B_OK) {
			continue;
		}
		entry_ref match;
		while (query.GetNextRef(&match) == B_OK) {
			std::string hostPath;
			// A match removed since the fetch is simply not shown.
			if (HostPathForRef(match, &hostPath) == B_OK)
				matches.push_back(std::move(hostPath));
		}
	}
	std::sort(matches.begin(), matches.end());
	return matches;
}


status_t
OpenSavedQuery(const entry_ref& query, std::string* folder)
{
	std::string hostPath;
	if (status_t status = HostPathForRef(query, &hostPath); status != B_OK)
		return status;
	struct stat st;
	if (stat(hostPath.c_str(), &st) != 0)
		return StatusFromErrno(errno);

	UniqueFd matchesFolder;
	std::string path;
	if (status_t status = MakeMatchesFolder(st.st_dev, st.st_ino,
			query.name != nullptr ? query.name : "", &matchesFolder, &path); status != B_OK) {
		return status;
	}
	const std::string predicate = TextAttribute(BNode(&query), kPredicateAttribute);
	if (status_t status = ReplaceLinks(matchesFolder.Get(), CurrentMatches(predicate.c_str()));
			status != B_OK) {
		return status;
	}
	*folder = std::move(path);
	return B_OK;
}

}	// namespace platform
