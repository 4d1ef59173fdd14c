#!/usr/bin/env bash
# The dense regions against the single set, side by side in one run:
# wall-clock medians and peak resident memory of `densest` on
# soc-Slashdot0902 (single set, --decompose) and on R-MAT graph_gen rmat 22
# 8 1 (single set, --decompose, --levels 10, --top 10), the runs of each
# graph alternated, with the machine's load and cores quoted.
#   regions_bench.sh BUILD_DIR [SHARED_DATA_DIR] [RUNS]
# Needs GNU time (/usr/bin/time). The R-MAT graph is cached in
# BUILD_DIR/bench-graphs.
set -euo pipefail
build=${1:?usage: regions_bench.sh BUILD_DIR [SHARED_DATA_DIR] [RUNS]}
data=${2:-$(dirname "$0")/../../shared/data}
runs=${3:-3}
densest=$build/densest/densest
cache=$build/bench-graphs
mkdir -p "$cache"
rmat=$cache/rmat-22-8-1.txt
[ -s "$rmat" ] || "$build/tools/graph_gen" rmat 22 8 1 > "$rmat"

echo "cores $(nproc), load before: $(uptime | sed 's/.*load average: //')"
median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

# bench NAME FILE VARIANT... : each variant is a quoted option string ("" is
# the single set); prints median seconds and largest peak RSS per variant.
bench() {
    local name=$1 file=$2
    shift 2
    local variants=("$@") out
    out=$(mktemp -d)
    for ((r = 0; r < runs; ++r)); do
        for i in "${!variants[@]}"; do
            # shellcheck disable=SC2086
            /usr/bin/time -f "%e %M" -o "$out/$i.$r" "$densest" --quiet ${variants[$i]} "$file" > /dev/null
        done
    done
    local base=""
    for i in "${!variants[@]}"; do
        local seconds peak
        seconds=$(cat "$out/$i".* | awk '{print $1}' | median)
        peak=$(cat "$out/$i".* | awk '{print $2}' | sort -n | tail -1)
        [ -n "$base" ] || base=$seconds
        printf '%-18s %-14s median %7.2f s  (%5.2fx the single set)  peak %7.1f MB\n' "$name" \
            "${variants[$i]:-single set}" "$seconds" "$(echo "$seconds / $base" | bc -l)" "$(echo "$peak / 1024" | bc -l)"
    done
    rm -rf "$out"
}

if [ -s "$data/soc-Slashdot0902.txt" ]; then
    bench soc-Slashdot0902 "$data/soc-Slashdot0902.txt" "" "--decompose"
else
    echo "soc-Slashdot0902: no shared data folder at $data, skipped"
fi
bench "rmat 22 8 1" "$rmat" "" "--decompose" "--levels 10" "--top 10"
echo "vertices of rmat 22: $(head -1 "$rmat" | awk '{print $1}') (16 bytes each: $(echo "$(head -1 "$rmat" | awk '{print $1}') * 16 / 1048576" | bc) MB)"
echo "load after: $(uptime | sed 's/.*load average: //')"
