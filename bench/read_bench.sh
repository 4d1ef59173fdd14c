#!/usr/bin/env bash
# Reading benchmark of densest: generates R-MAT graphs (edge factor 8,
# seed 1) with graph_gen, as bin32 and as text, compresses the text with
# gzip -1, and times densest's reader alone (bench/read_graph, which calls
# load_graph as densest does) on each, from a file in the page cache.
# Prints one line per graph and format: the file's size, the median of R
# runs in seconds, the reading speed in GB/s (of the text, for gzip), and
# the peak resident memory (GNU time) in MB and in bytes per edge record.
# The graphs are removed after each size unless --keep.
#
# usage: bench/read_bench.sh [--edges LOG2]... [--threads T] [--repeat R]
#                            [--build-dir DIR] [--graph-dir DIR] [--keep]
#                            [--formats "text bin32 gzip"]
#   --edges LOG2   2^LOG2 edge records on 2^(LOG2 - 3) vertices (repeatable;
#                  default 23 25 27)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$root/build"
graph_dir=""
edges=()
threads="$(nproc)"
repeat=3
keep=0
formats="text bin32 gzip"

while [[ $# -gt 0 ]]; do
    case "$1" in
        --edges) edges+=("$2"); shift 2 ;;
        --threads) threads="$2"; shift 2 ;;
        --repeat) repeat="$2"; shift 2 ;;
        --build-dir) build_dir="$2"; shift 2 ;;
        --graph-dir) graph_dir="$2"; shift 2 ;;
        --keep) keep=1; shift ;;
        --formats) formats="$2"; shift 2 ;;
        *) echo "unknown option $1" >&2; exit 2 ;;
    esac
done
[[ ${#edges[@]} -gt 0 ]] || edges=(23 25 27)
graph_dir="${graph_dir:-$build_dir/bench-graphs}"
mkdir -p "$graph_dir"

if [[ ! -x "$build_dir/bench/read_graph" || ! -x "$build_dir/tools/graph_gen" ]]; then
    cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build_dir" -j "$(nproc)" --target read_graph graph_gen >/dev/null
fi
reader="$build_dir/bench/read_graph"
generator="$build_dir/tools/graph_gen"

# The median of the numbers on standard input.
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf "%-6s %-6s %10s %9s %8s %10s %8s\n" edges format file_MB seconds GB/s peak_MB B/edge
for log2 in "${edges[@]}"; do
    scale=$((log2 - 3))
    base="$graph_dir/rmat-$scale-8"
    for format in $formats; do
        case "$format" in
            text) file="$base.txt"; [[ -s "$file" ]] || "$generator" rmat "$scale" 8 1 >"$file"; option=auto ;;
            bin32) file="$base.bin"; [[ -s "$file" ]] || "$generator" --binary rmat "$scale" 8 1 >"$file"; option=bin32 ;;
            gzip)
                file="$base.txt.gz"
                [[ -s "$file" ]] || { [[ -s "$base.txt" ]] || "$generator" rmat "$scale" 8 1 >"$base.txt"; gzip -1 -c "$base.txt" >"$file"; }
                option=auto ;;
            *) echo "unknown format $format" >&2; exit 2 ;;
        esac
        cat "$file" >/dev/null  # into the page cache
        seconds=()
        peak=0
        for ((r = 0; r < repeat; r++)); do
            out=$(/usr/bin/time -f "peak %M" "$reader" "$file" "$threads" "$option" 2>&1)
            seconds+=("$(awk '/^seconds/ { print $2 }' <<<"$out")")
            kb=$(awk '/^peak/ { print $2 }' <<<"$out")
            ((kb > peak)) && peak=$kb
            records=$(awk '/^seconds/ { print $10 }' <<<"$out")
        done
        s=$(printf "%s\n" "${seconds[@]}" | median)
        bytes=$(stat -c %s "$file")
        [[ "$format" == gzip ]] && bytes=$(stat -c %s "$base.txt" 2>/dev/null || gzip -l "$file" | awk 'NR == 2 { print $2 }')
        awk -v e="2^$log2" -v f="$format" -v mb="$(stat -c %s "$file")" -v s="$s" -v b="$bytes" -v kb="$peak" -v r="$records" \
            'BEGIN { printf "%-6s %-6s %10.0f %9.3f %8.2f %10.0f %8.1f\n", e, f, mb / 1e6, s, b / s / 1e9, kb / 1024, kb * 1024 / r }'
    done
    [[ $keep == 1 ]] || rm -f "$base.txt" "$base.bin" "$base.txt.gz"
done
echo "threads $threads, $(nproc) cores, median of $repeat runs; load average $(cut -d' ' -f1-3 /proc/loadavg)"
