#!/usr/bin/env bash
# graph_gen --binary writes the same edges as the text output, as
# little-endian 32-bit pairs without a header, for every generator.
#   graph_gen_binary_test.sh GRAPH_GEN
set -euo pipefail
gen=$1
for arguments in "uniform 50 200 7" "rmat 8 4 3" "planted 100 300 10 0.5 2" "road 20 15 0.3 0.15 2"; do
    # shellcheck disable=SC2086
    text=$("$gen" $arguments 2>/dev/null | tail -n +2)
    # shellcheck disable=SC2086
    binary=$("$gen" --binary $arguments 2>/dev/null | od -An -v -w8 -tu4 --endian=little | awk '{print $1, $2}')
    if [ "$text" != "$binary" ]; then
        echo "graph_gen --binary $arguments differs from the text edges" >&2
        exit 1
    fi
    bytes=$("$gen" --binary $arguments 2>/dev/null | wc -c)
    edges=$(echo "$text" | wc -l)
    [ "$bytes" -eq $((8 * edges)) ] || { echo "$arguments: $bytes bytes for $edges edges" >&2; exit 1; }
done
echo "graph_gen --binary matches the text output"
