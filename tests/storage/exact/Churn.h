// Random changes to a small tree inside a volume by several threads at once:
// files made, rewritten and deleted, the tag attribute set and removed,
// files and folders renamed inside the volume, folders moved out of it and
// back, hard links, symlinks, and a file deleted with another made at once
// (so the host hands its inode to the new one). What the live query tests
// and the benchmark of how soon live sets are exact again both run.
#pragma once

#include "../query/QueryOracle.h"

#include <SupportDefs.h>

#include <chrono>
#include <string>
#include <vector>

namespace exacttest {

struct ChurnFigures {
	uint64 operations = 0;	// the ones the host carried out
	double seconds = 0;
};

class Churn {
public:
	// `outside` is a folder on the same file system, outside the volume.
	Churn(std::string volume, std::string outside, uint32 seed);

	// The starting tree: a few folders, a few dozen files, links.
	void MakeTree() const;
	// Runs `workers` threads for `duration`; returns when all have stopped.
	ChurnFigures Run(int workers, std::chrono::milliseconds duration) const;

private:
	std::string fVolume;
	std::string fOutside;
	uint32 fSeed;
};

// The live queries the churn is watched with: an attribute equality, a name
// glob and a size comparison.
std::vector<storagetest::OraclePredicate> ChurnPredicates();

}	// namespace exacttest
