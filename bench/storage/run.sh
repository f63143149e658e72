#!/bin/sh
# Runs the storage benchmarks and prints the figures that matter as ratios.
# usage: bench/storage/run.sh [build folder]   (default: build)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
bench=$build/bench/storage_bench
if [ ! -x "$bench" ]; then
	echo "run.sh: $bench not built (cmake --build $build --target storage_bench)" >&2
	exit 1
fi
json=$(mktemp)
trap 'rm -f "$json"' EXIT
"$bench" --benchmark_format=json >"$json"
python3 - "$json" <<'PY'
import json, sys
runs = {r["name"].split("/")[0]: r for r in json.load(open(sys.argv[1]))["benchmarks"]}
def ms(name):
    r = runs[name]
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[r.get("time_unit", "ns")]
    return r["real_time"] * scale
first, second, getfattr = ms("BM_InitialFetch"), ms("BM_SecondFetch"), ms("BM_GetfattrTree")
memory = runs["BM_IndexMemory"]
latency = runs["BM_LiveLatency"]
load = runs["BM_TwentyLiveQueriesUnderChange"]
print(f"initial fetch, 100,000 files:   {first:8.1f} ms")
print(f"getfattr -R over the same tree: {getfattr:8.1f} ms   -> fetch is {getfattr / first:.1f}x faster (goal > 1)")
print(f"second fetch:                   {second:8.2f} ms   -> {first / second:.0f}x faster than the first (goal >= 20)")
print(f"live latency setxattr -> update: median {latency['median_ms']:.3f} ms (goal < 5), p99 {latency['p99_ms']:.3f} ms (goal < 50)")
print(f"index memory: {memory['bytes_per_entry']:.0f} bytes per entry, of which "
      f"{memory['value_bytes_per_entry']:.0f} attribute names and values (goal < 300 + attributes)")
print(f"20 live queries, 1,000 changes/s: index thread {100 * load['index_cpu_share']:.1f}% of one core "
      f"(goal < 100%), {int(load['overflows'])} overflows (goal 0), {int(load['updates'])} updates")
PY
