#!/usr/bin/env bash
# Reading against its limit: times densest's reader (bench/read_graph) on a
# bin32 file and the scatter of the same records into their lists alone
# (bench/scatter_limit), alternating, and prints the median of each and
# their ratio, with the load before and after and the cores.
#
# usage: bench/scatter_ratio.sh FILE [--threads T] [--repeat R] [--build-dir DIR]
#   e.g. build/tools/graph_gen --binary rmat 24 8 1 > /tmp/r24.bin  (2^27 records)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
file="$1"; shift
build_dir="$root/build"
threads="$(nproc)"
repeat=5
while [[ $# -gt 0 ]]; do
    case "$1" in
        --threads) threads="$2"; shift 2 ;;
        --repeat) repeat="$2"; shift 2 ;;
        --build-dir) build_dir="$2"; shift 2 ;;
        *) echo "unknown option $1" >&2; exit 2 ;;
    esac
done
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

cat "$file" >/dev/null  # into the page cache
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores, $threads threads"
reads=()
scatters=()
for ((r = 0; r < repeat; r++)); do
    reads+=("$("$build_dir/bench/read_graph" "$file" "$threads" bin32 | awk '{ print $2 }')")
    scatters+=("$("$build_dir/bench/scatter_limit" "$file" "$threads" | awk '{ print $2 }')")
done
read_s=$(printf "%s\n" "${reads[@]}" | median)
scatter_s=$(printf "%s\n" "${scatters[@]}" | median)
echo "reading  $read_s s  (runs: ${reads[*]})"
echo "scatter  $scatter_s s  (runs: ${scatters[*]})"
awk -v a="$read_s" -v b="$scatter_s" 'BEGIN { printf "ratio    %.2f\n", a / b }'
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
