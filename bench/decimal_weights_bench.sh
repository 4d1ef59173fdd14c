#!/usr/bin/env bash
# Decimal weights beside integer ones, side by side in one run: `densest
# --weighted` on graph_gen --weighted rmat SCALE 8 1 (integer weights w in
# 1..1000) and on the same file with every weight written w / 1000 with
# three decimals ("0.079", "1.000"), the runs alternated; medians of the
# reading and of the solving as the summary's time line gives them, of the
# whole run, and the peak resident memory, with the machine's load and
# cores quoted. The weights' units are the same at a scale of 1000, so
# anything beyond the parsing should cost the same.
#   decimal_weights_bench.sh BUILD_DIR [SCALE] [RUNS]
# Needs GNU time (/usr/bin/time). The graphs are cached in
# BUILD_DIR/bench-graphs.
set -euo pipefail
build=${1:?usage: decimal_weights_bench.sh BUILD_DIR [SCALE] [RUNS]}
scale=${2:-22}
runs=${3:-3}
densest=$build/densest/densest
cache=$build/bench-graphs
mkdir -p "$cache"
integer=$cache/rmat-$scale-8-1-weighted.txt
decimal=$cache/rmat-$scale-8-1-decimal.txt
[ -s "$integer" ] || "$build/tools/graph_gen" --weighted rmat "$scale" 8 1 > "$integer"
[ -s "$decimal" ] ||
    awk 'NR == 1 {print; next} {printf "%s %s %d.%03d\n", $1, $2, int($3 / 1000), $3 % 1000}' "$integer" > "$decimal"

echo "cores $(nproc), load before: $(uptime | sed 's/.*load average: //')"
median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
out=$(mktemp -d)
for ((r = 0; r < runs; ++r)); do
    for kind in integer decimal; do
        file=$integer
        [ "$kind" = decimal ] && file=$decimal
        /usr/bin/time -f "%e %M" -o "$out/$kind.time.$r" "$densest" --format native --weighted "$file" 2> /dev/null |
            awk '/^time/ {print $2, $5}' > "$out/$kind.steps.$r"
    done
done
printf '%-8s %9s %9s %9s %10s\n' weights reading solving whole "peak MB"
for kind in integer decimal; do
    reading=$(cat "$out/$kind".steps.* | awk '{print $1}' | median)
    solving=$(cat "$out/$kind".steps.* | awk '{print $2}' | median)
    whole=$(cat "$out/$kind".time.* | awk '{print $1}' | median)
    peak=$(cat "$out/$kind".time.* | awk '{print $2}' | sort -n | tail -1)
    printf '%-8s %8.3fs %8.3fs %8.2fs %10d\n' "$kind" "$reading" "$solving" "$whole" $((peak / 1024))
done
echo "load after: $(uptime | sed 's/.*load average: //')"
rm -rf "$out"
