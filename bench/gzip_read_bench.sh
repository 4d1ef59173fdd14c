#!/usr/bin/env bash
# Side-by-side timing of gzip reading: several builds of densest's reader
# (bench/read_graph) on the same gzip files, their runs alternating
# (reader A, reader B, ..., then again), so that the load of a shared
# machine falls on all of them alike. Prints, for each file and thread
# count, the median seconds of each reader, its speed in MB/s of text, and
# the load average before and after.
#
# usage: bench/gzip_read_bench.sh [--repeat R] [--threads T]... \
#            --reader NAME=PATH [--reader NAME=PATH]... FILE.gz...
#   --threads T   threads of the reader (repeatable; default: nproc)
#   --repeat R    runs of each reader (default 5)
#
# e.g. (a build of the parent commit in build-before, one without ISA-L in
# build-zlib):
#   bench/gzip_read_bench.sh --threads 15 --threads 4 \
#       --reader before=build-before/bench/read_graph \
#       --reader zlib=build-zlib/bench/read_graph --reader isal=build/bench/read_graph \
#       build/bench-graphs/rmat-22-8.txt.gz1 build/bench-graphs/rmat-22-8.txt.gz6
set -euo pipefail

repeat=5
threads=()
names=()
paths=()
files=()
while [[ $# -gt 0 ]]; do
    case "$1" in
        --repeat) repeat="$2"; shift 2 ;;
        --threads) threads+=("$2"); shift 2 ;;
        --reader) names+=("${2%%=*}"); paths+=("${2#*=}"); shift 2 ;;
        -*) echo "unknown option $1" >&2; exit 2 ;;
        *) files+=("$1"); shift ;;
    esac
done
[[ ${#threads[@]} -gt 0 ]] || threads=("$(nproc)")
[[ ${#names[@]} -gt 0 && ${#files[@]} -gt 0 ]] || { echo "give --reader NAME=PATH and gzip files" >&2; exit 2; }

# The median of the numbers on standard input.
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf "%-28s %7s %-8s %9s %8s  %s\n" file threads reader seconds MB/s runs
for file in "${files[@]}"; do
    cat "$file" >/dev/null  # into the page cache
    text_bytes=$(gzip -dc "$file" | wc -c)
    for t in "${threads[@]}"; do
        load_before=$(cut -d' ' -f1-3 /proc/loadavg)
        declare -A runs=()
        for ((r = 0; r < repeat; r++)); do
            for k in "${!names[@]}"; do
                s=$("${paths[$k]}" "$file" "$t" auto | awk '/^seconds/ { print $2 }')
                runs[$k]="${runs[$k]:-} $s"
            done
        done
        for k in "${!names[@]}"; do
            m=$(tr ' ' '\n' <<<"${runs[$k]}" | grep . | median)
            awk -v f="$(basename "$file")" -v t="$t" -v n="${names[$k]}" -v s="$m" -v b="$text_bytes" -v all="${runs[$k]}" \
                'BEGIN { printf "%-28s %7s %-8s %9.3f %8.0f  %s\n", f, t, n, s, b / s / 1e6, all }'
        done
        echo "  load average before $load_before, after $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores, median of $repeat"
        unset runs
    done
done
