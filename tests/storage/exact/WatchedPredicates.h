// The predicates the exactness tests watch, each beside its plain C++
// reading of what the host holds: an attribute equality, a name glob and a
// size comparison.
#pragma once

#include "../query/QueryOracle.h"

#include <string>

namespace exacttest {

inline storagetest::OraclePredicate
RedTag()
{
	return {"tag==\"red\"",
		[](const storagetest::ReferenceEntry& e) { return e.Text("tag") == "red"; }};
}


inline storagetest::OraclePredicate
Mp3Names()
{
	return {"name==\"*.mp3\"", [](const storagetest::ReferenceEntry& e) {
		return e.leaf.size() >= 4 && e.leaf.compare(e.leaf.size() - 4, 4, ".mp3") == 0; }};
}


// Only regular files have a size a query compares.
inline storagetest::OraclePredicate
LargerThan150()
{
	return {"size>150",
		[](const storagetest::ReferenceEntry& e) { return e.regular && e.size > 150; }};
}

}	// namespace exacttest
