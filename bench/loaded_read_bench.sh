#!/usr/bin/env bash
# Reading under load: starts L busy processes (`yes > /dev/null`), then
# times each reader (bench/read_graph of one build or another) on each
# file at each thread count, alternating them run by run, and prints the
# median of R runs of each, with the load and the cores before and after.
# The busy processes are ended at the end (also on Ctrl-C).
#
# usage: bench/loaded_read_bench.sh [--load L] [--repeat R] [--threads "8 15"]
#            [--env VAR=VALUE] --reader NAME=PATH... FILE:FORMAT...
#   e.g. bench/loaded_read_bench.sh --load 15 --reader before=build-before/bench/read_graph \
#            --reader after=build/bench/read_graph /tmp/r.txt:auto /tmp/r.bin:bin32
set -euo pipefail

load=15
repeat=5
threads="8 15"
env_setting=()
readers=()
inputs=()
while [[ $# -gt 0 ]]; do
    case "$1" in
        --load) load="$2"; shift 2 ;;
        --repeat) repeat="$2"; shift 2 ;;
        --threads) threads="$2"; shift 2 ;;
        --env) env_setting=("$2"); shift 2 ;;
        --reader) readers+=("$2"); shift 2 ;;
        *) inputs+=("$1"); shift ;;
    esac
done
[[ ${#readers[@]} -gt 0 && ${#inputs[@]} -gt 0 ]] || { echo "usage: see the top of $0" >&2; exit 2; }

busy=()
stop_busy() { for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap stop_busy EXIT
for ((i = 0; i < load; i++)); do
    yes >/dev/null &
    busy+=($!)
done
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

for input in "${inputs[@]}"; do cat "${input%:*}" >/dev/null; done  # into the page cache
echo "$load busy processes, $(nproc) cores, ${env_setting[*]:-default OpenMP settings}; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
declare -A runs
for ((r = 0; r < repeat; r++)); do
    for input in "${inputs[@]}"; do
        for t in $threads; do
            for reader in "${readers[@]}"; do
                s=$(env "${env_setting[@]}" "${reader#*=}" "${input%:*}" "$t" "${input##*:}" | awk '{ print $2 }')
                runs["$(basename "${input%:*}") $t ${reader%%=*}"]+="$s "
            done
        done
    done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
printf "%-28s %7s %-10s %9s  %s\n" file threads reader median runs
for key in "${!runs[@]}"; do
    read -r file t name <<<"$key"
    printf "%-28s %7s %-10s %9.3f  %s\n" "$file" "$t" "$name" "$(tr ' ' '\n' <<<"${runs[$key]}" | grep . | median)" "${runs[$key]}"
done | sort
