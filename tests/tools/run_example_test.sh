#!/usr/bin/env bash
# Runs the quick start's example on the programs of a finished build and
# checks that its output shows densest's proved set and the file holding it,
# and that the file agrees with what was shown.
#   run_example_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build=$(cd "$2" && pwd)
output=$(bash "$source_dir/tools/run_example.sh" --prebuilt "$build" 2>&1)
set_file="$build/example/densest-set.txt"
fail() { echo "run_example.sh: $1" >&2; echo "$output" >&2; exit 1; }

grep -q '^optimal      proved by a minimum cut' <<<"$output" || fail "no proved optimum in the output"
grep -qxF "set written  $set_file" <<<"$output" || fail "the output does not name the set's file"
[ -s "$set_file" ] || fail "no set written to $set_file"
size=$(wc -l < "$set_file")
grep -q "^densest set  $size vertices" <<<"$output" || fail "the summary's set size is not the file's $size lines"
first=$(head -n 12 "$set_file" | paste -sd ' ' -)
grep -qxF "$first" <<<"$output" || fail "the first vertices shown are not the file's ($first)"
# The planted community is the densest part of this graph.
[ "$size" -eq 40 ] || fail "the densest set has $size vertices, not the planted 40"
# The solver's part follows, shortened: its last iteration without its loads.
grep -q '^Iteration=10$' <<<"$output" || fail "fista_solver's last iteration is not shown"
! grep -q '^b vector=' <<<"$output" || fail "the loads of fista_solver are shown"
[ "$(wc -l <<<"$output")" -lt 40 ] || fail "the output is longer than a screen"
echo "run_example.sh shows the proved set and its file $set_file"
