// SavedQueryOpener: what the file manager shows for a saved query. The host
// desktop's file manager knows nothing of queries and would show an empty
// file, so a saved query is opened as a folder of links to its current
// matches instead.
//
// A saved query is a regular file (a link to one counts) whose "BEOS:TYPE",
// up to its first NUL, is kSavedQueryType (MIME types compare without regard
// to case). Its predicate is "_trk/qrystr" up to its first NUL; it runs once,
// not live, on every volume that knows queries. A predicate that is missing,
// empty or does not parse finds nothing: the folder is then empty.
//
// The folder is the query's own (see MatchesFolderPrivate.h), named after
// the query's leaf. Each opening replaces the links the folder held with one
// per match: named after the match's leaf, made unique with " (2)", " (3)"...
// in the order of the matches' host paths, pointing at the match's host path.
#pragma once

#include <EntryRef.h>
#include <SupportDefs.h>

#include <string>
#include <vector>

namespace platform {

constexpr const char* kSavedQueryType = "application/x-vnd.Be-query";

bool IsSavedQuery(const entry_ref& ref);

// Fills the query's folder with its current matches; *folder receives the
// folder's host path. Errors are those of making the folder or its links.
[[nodiscard]] status_t OpenSavedQuery(const entry_ref& query, std::string* folder);

// The host paths of the entries the predicate matches on every query volume,
// sorted; none for a predicate that is empty or does not parse.
std::vector<std::string> CurrentMatches(const char* predicate);

}	// namespace platform
