#!/usr/bin/env bash
# Builds densest and fista_solver and runs both on a generated example: a
# sparse random graph of 1000 vertices and 3000 background edges with a
# planted community of 40 vertices in which 60% of the pairs are edges.
# densest prints the proved densest set and writes it to
# BUILD/example/densest-set.txt; then fista_solver runs on the same graph
# and only the first and last lines of its output are shown.
#
#   tools/run_example.sh [--prebuilt BUILD] [ITERATIONS [DENSITY_PERIOD]]
#
# ITERATIONS and DENSITY_PERIOD are fista_solver's (default 10 and 1).
# --prebuilt BUILD uses the programs already built in the folder BUILD and
# neither installs nor builds anything.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
prebuilt=0
if [ "${1:-}" = --prebuilt ]; then
    [ $# -ge 2 ] || { echo "usage: run_example.sh [--prebuilt BUILD] [ITERATIONS [DENSITY_PERIOD]]" >&2; exit 2; }
    build=$(cd "$2" && pwd)
    prebuilt=1
    shift 2
fi
if [ "$prebuilt" = 0 ]; then
    bash "$root/tools/ensure_deps.sh"
    echo "building densest, fista_solver and graph_gen in $build ..."
    # A fresh build folder skips the tests and benchmarks; an existing one
    # keeps its settings.
    settings=()
    [ -e "$build/CMakeCache.txt" ] || settings=(-DDSG_BUILD_TESTS=OFF -DDSG_BUILD_BENCH=OFF)
    cmake -S "$root" -B "$build" "${settings[@]}" >/dev/null
    cmake --build "$build" -j "$(nproc)" --target densest fista_solver graph_gen >/dev/null
fi

example="$build/example"
mkdir -p "$example"
graph="$example/planted.txt"
set_file="$example/densest-set.txt"
echo
echo "== the example graph: $graph"
planted=$("$build/tools/graph_gen" planted 1000 3000 40 0.6 7 2>&1 > "$graph")
echo "1000 vertices, 3000 random background edges, and a $planted"

echo
echo "== densest --output $set_file $graph"
"$build/densest/densest" --quiet --output "$set_file" "$graph"
echo
echo "The densest set, $(wc -l < "$set_file") vertices, one id a line in $set_file; its first ones:"
head -n 12 "$set_file" | paste -sd ' ' -

lines() { grep -v '^b vector=' | cut -c 1-100; }
echo
echo "== fista_solver ${1:-10} ${2:-1} < $graph"
echo "   (the start and the last iteration of its output; the 'b vector=' lines, 1000 loads each, left out)"
fista_output=$("$build/fista_serial/fista_solver" "${1:-10}" "${2:-1}" < "$graph")
printf '%s\n' "$fista_output" | lines | head -n 7
echo "..."
printf '%s\n' "$fista_output" | lines | tail -n 5
