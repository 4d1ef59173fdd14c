#!/usr/bin/env bash
# Builds fista_solver and runs it on a generated example: a sparse random
# graph of 1000 vertices and 3000 background edges with a planted community
# of 40 vertices in which 60% of the pairs are edges. The reported best
# density approaches the planted community's (printed on standard error
# first). Arguments: ITERATIONS and DENSITY_PERIOD (default 10 and 1).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/ensure_deps.sh"
cmake -S "$root" -B "$root/build" -DDSG_BUILD_TESTS=OFF -DDSG_BUILD_BENCH=OFF >/dev/null
cmake --build "$root/build" -j "$(nproc)" --target fista_solver graph_gen >/dev/null

graph=$(mktemp /tmp/dsg-example.XXXXXX)
trap 'rm -f "$graph"' EXIT
"$root/build/tools/graph_gen" planted 1000 3000 40 0.6 7 > "$graph"
"$root/build/fista_serial/fista_solver" "${1:-10}" "${2:-1}" < "$graph"
