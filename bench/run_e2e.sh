#!/usr/bin/env bash
# End-to-end benchmark: builds the programs (Release) if needed, generates
# R-MAT graphs (a = 0.57, b = 0.19, c = 0.19) with graph_gen, runs
#   fista_solver ITERATIONS DENSITY_PERIOD
#   fista_parallel_solver ITERATIONS DENSITY_PERIOD   (OMP_NUM_THREADS = all cores)
#   frankwolfe_solver ITERATIONS
# and the straightforward variants of the same three runs
# (straightforward_solver fista|parallel|frankwolfe), and prints a table of
# reading time, set-up time, core time per iteration, evaluation time per
# iteration, wall time, peak resident memory and thread count, then the
# ratios straightforward / fast. The outputs of each pair are compared with
# their time values masked: they must be identical.
#
# usage: bench/run_e2e.sh [--edges LOG2]... [--scale S] [--iterations N]
#                         [--density-period P] [--threads T] [--build-dir DIR]
#                         [--graph-dir DIR] [--fast-only] [--repeat R]
#   --edges LOG2   number of edges 2^LOG2 (repeatable; default 23). The graph
#                  has 2^S vertices (default S = 20) and edge factor
#                  2^(LOG2 - S): --edges 21, 23, 25 give edge factors 2, 8, 32.
#   --fast-only    skip the straightforward variants
#   --repeat R     run every program R times and report the run of median
#                  wall time (default 1)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$root/build-bench"
graph_dir=""
scale=20
edges=()
iterations=3
density_period=1
threads="$(nproc)"
straightforward=1
repeat=1

while [[ $# -gt 0 ]]; do
    case "$1" in
        --edges) edges+=("$2"); shift 2 ;;
        --scale) scale="$2"; shift 2 ;;
        --iterations) iterations="$2"; shift 2 ;;
        --density-period) density_period="$2"; shift 2 ;;
        --threads) threads="$2"; shift 2 ;;
        --build-dir) build_dir="$2"; shift 2 ;;
        --graph-dir) graph_dir="$2"; shift 2 ;;
        --fast-only) straightforward=0; shift ;;
        --repeat) repeat="$2"; shift 2 ;;
        -h|--help) sed -n '2,22p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "run_e2e.sh: unknown option $1" >&2; exit 2 ;;
    esac
done
[[ ${#edges[@]} -eq 0 ]] && edges=(23)
[[ -z "$graph_dir" ]] && graph_dir="$build_dir/bench-graphs"

# --- build -----------------------------------------------------------------
if [[ ! -f "$build_dir/CMakeCache.txt" ]]; then
    cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
build_type="$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build_dir/CMakeCache.txt")"
if [[ "$build_type" != "Release" ]]; then
    echo "run_e2e.sh: $build_dir is a '$build_type' build; use a Release build folder (--build-dir)" >&2
    exit 2
fi
for option in DSG_SANITIZE DSG_TSAN; do
    if grep -q "^$option:BOOL=ON" "$build_dir/CMakeCache.txt"; then
        echo "run_e2e.sh: $build_dir is built with $option; use a plain Release build folder" >&2
        exit 2
    fi
done
targets=(fista_solver fista_parallel_solver frankwolfe_solver graph_gen)
[[ $straightforward -eq 1 ]] && targets+=(straightforward_solver)
cmake --build "$build_dir" -j "$(nproc)" --target "${targets[@]}" >/dev/null

# The programs at their places in this build folder (never a search, which
# could pick up another build nested inside it).
find_program() {
    [[ -x "$build_dir/$1" ]] || { echo "run_e2e.sh: $build_dir/$1 is missing" >&2; exit 1; }
    echo "$build_dir/$1"
}
fista="$(find_program fista_serial/fista_solver)"
parallel="$(find_program fista_parallel/fista_parallel_solver)"
frankwolfe="$(find_program frankwolfe/frankwolfe_solver)"
graph_gen="$(find_program tools/graph_gen)"
if [[ $straightforward -eq 1 ]]; then plain="$(find_program bench/straightforward_solver)"; fi

if [[ ! -x /usr/bin/time ]]; then
    echo "note: /usr/bin/time is missing; peak memory comes from getrusage of the child instead" >&2
fi

work="$(mktemp -d /tmp/dsg_e2e.XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$graph_dir"

# --- runs ------------------------------------------------------------------
rows=()      # table rows
results=()   # "label|key=value ..." for the ratio table
identity=()  # output comparisons

field() {  # field KEY "key=value ..."
    local pair
    for pair in $2; do
        [[ "${pair%%=*}" == "$1" ]] && { echo "${pair#*=}"; return; }
    done
    echo "-"
}

measure() {  # measure LABEL THREADS GRAPH OUTPUT COMMAND...
    local label="$1" run_threads="$2" graph="$3" output="$4"
    shift 4
    local line runs=() r
    for (( r = 0; r < repeat; ++r )); do
        runs+=("$(OMP_NUM_THREADS="$run_threads" python3 "$root/bench/e2e_measure.py" "$graph" "$output" -- "$@")")
    done
    # the run of median wall time
    line="$(printf '%s\n' "${runs[@]}" | awk '{ for (i = 1; i <= NF; ++i) if ($i ~ /^wall_ms=/) print substr($i, 9), $0 }' |
        sort -n | awk -v k=$(( (repeat + 1) / 2 )) 'NR == k { $1 = ""; sub(/^ /, ""); print }')"
    results+=("$label|$line")
    rows+=("$(printf '| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |' \
        "$label" "$edges_label" "$(field read_ms "$line")" "$(field setup_ms "$line")" \
        "$(field core_median_ms "$line")" "$(field eval_mean_ms "$line")" \
        "$(awk -v w="$(field wall_ms "$line")" 'BEGIN { printf "%.2f", w / 1000 }')" \
        "$(field peak_mb "$line")" "$(field cpu "$line")" "$run_threads")")
    echo "  $label: $line" >&2
}

same_output() {  # outputs equal apart from the time values
    diff -q <(sed -E 's/^(Time=|Time for reading input is )-?[0-9]+/\1T/' "$1") \
            <(sed -E 's/^(Time=|Time for reading input is )-?[0-9]+/\1T/' "$2") >/dev/null && echo identical || echo DIFFERENT
}

for log2 in "${edges[@]}"; do
    edge_factor=$(( 1 << (log2 - scale) ))
    edges_label="2^$log2"
    graph="$graph_dir/rmat-s$scale-e$edge_factor.txt"
    if [[ ! -f "$graph" ]]; then
        echo "generating $graph (graph_gen rmat $scale $edge_factor)" >&2
        "$graph_gen" rmat "$scale" "$edge_factor" >"$graph.partial"
        mv "$graph.partial" "$graph"
    fi
    cat "$graph" >/dev/null  # into the page cache, so no run pays for the disk
    echo "graph $graph: 2^$scale vertices, $edges_label edges" >&2

    measure fista_solver 1 "$graph" "$work/fista.$log2" "$fista" "$iterations" "$density_period"
    [[ $straightforward -eq 1 ]] && measure "straightforward fista" 1 "$graph" "$work/sf-fista.$log2" \
        "$plain" fista "$iterations" "$density_period"
    measure fista_parallel_solver "$threads" "$graph" "$work/parallel.$log2" "$parallel" "$iterations" "$density_period"
    [[ $straightforward -eq 1 ]] && measure "straightforward parallel" "$threads" "$graph" "$work/sf-parallel.$log2" \
        "$plain" parallel "$iterations" "$density_period"
    measure frankwolfe_solver 1 "$graph" "$work/frankwolfe.$log2" "$frankwolfe" "$iterations"
    [[ $straightforward -eq 1 ]] && measure "straightforward frankwolfe" 1 "$graph" "$work/sf-frankwolfe.$log2" \
        "$plain" frankwolfe "$iterations"

    if [[ $straightforward -eq 1 ]]; then
        for program in fista parallel frankwolfe; do
            identity+=("$edges_label $program: output $(same_output "$work/$program.$log2" "$work/sf-$program.$log2")")
        done
    fi
done

# --- tables ----------------------------------------------------------------
echo
echo "R-MAT a=0.57 b=0.19 c=0.19, 2^$scale vertices; $iterations iterations, density_period $density_period;" \
     "$(nproc) cores; times in ms unless marked"
echo
echo "| program | edges | read | set-up | core/iter (median) | eval/iter (mean) | wall (s) | peak RSS (MB) | CPU | threads |"
echo "|---|---|---|---|---|---|---|---|---|---|"
printf '%s\n' "${rows[@]}"

if [[ $straightforward -eq 1 ]]; then
    echo
    echo "Ratios straightforward / fast (higher is better for the fast code; peak RSS: fast / straightforward):"
    echo
    echo "| program | edges | read | set-up | core/iter | eval/iter | wall | peak RSS fast/straightforward |"
    echo "|---|---|---|---|---|---|---|---|"
    count=${#results[@]}
    for (( i = 0; i + 1 < count; i += 2 )); do
        fast_label="${results[i]%%|*}"
        fast="${results[i]#*|}"
        slow="${results[i+1]#*|}"
        log2="${edges[$(( i / 6 ))]}"
        ratio() {
            awk -v a="$(field "$1" "$slow")" -v b="$(field "$1" "$fast")" \
                'BEGIN { if (a == "-" || b == "-" || b + 0 <= 0) print "-"; else printf "%.2fx", a / b }'
        }
        memory="$(awk -v a="$(field peak_mb "$fast")" -v b="$(field peak_mb "$slow")" \
            'BEGIN { printf "%.2f", a / b }')"
        echo "| $fast_label | 2^$log2 | $(ratio read_ms) | $(ratio setup_ms) | $(ratio core_median_ms) |" \
             "$(ratio eval_mean_ms) | $(ratio wall_ms) | $memory |"
    done
    echo
    printf '%s\n' "${identity[@]}"
fi
echo
echo "read: the program's own reading-time line. core: median of its Time= lines."
echo "set-up and eval: from the arrival times of the output lines (bench/e2e_measure.py):"
echo "set-up = arrival of Iteration=1 - arrival of the reading line - core 1;"
echo "eval of iteration i = arrival of Iteration=i+1 - arrival of Iteration=i - core i+1"
echo "(the last one: end of output - arrival of its Iteration= line, process exit included)."
echo "A core of 0 ms means under 1 ms (the programs print whole milliseconds)."
