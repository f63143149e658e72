// The storage benchmarks' tree of files on the host and the running of host
// programs over it, shared by the benchmarks of the index and of the host
// calls under it.
#pragma once

#include <string>

struct timeval;

namespace storagebench {

constexpr int kFilesPerFolder = 50;

// 2,000 folders of files (100,000 files); HOLLISK_BENCH_FILES asks for
// another number of files, in whole folders of 50 (1000000 for a home of a
// million files).
int Folders();
int Files();
// Files, their folders, the folders above those (one per 50) and the marker.
double Entries();
// The host path of the tree's file number n (0 to Files() - 1).
std::string BenchFile(const std::string& root, int n);
// The tree, made once per process: 100,000 files (or HOLLISK_BENCH_FILES) in
// folders of 50 with two or three attributes each; one in ten has Bench:tag
// "red". It is the boot volume from then on.
const std::string& Tree();

double Seconds(const struct timeval& time);
// User and system time of every thread of the process, and of the calling
// thread alone.
double ProcessCpuSeconds();
double ThreadCpuSeconds();
// Runs a program to its end on the first `cores` processors this process
// may use (0: all of them), its output discarded; false when it cannot run.
bool RunProgram(const char* const* argv, int cores, double* wallSeconds, double* cpuSeconds);

}	// namespace storagebench
