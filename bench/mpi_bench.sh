#!/usr/bin/env bash
# densest-mpi beside densest, in one run: R-MAT graphs (edge factor 8,
# seed 1, 2^LOG2 records on 2^(LOG2 - 3) vertices) as bin32 and as text;
# for each, densest alone, densest-mpi on 1 rank and on RANKS ranks
# (threads split evenly), runs alternated, REPEAT of each. Prints per graph
# and program the median wall time, its ratio to densest's, the peak
# resident memory (densest: GNU time; densest-mpi: the largest rank's, from
# its note) and its ratio to densest's, and, for the ranks, the peeling's
# rounds and levels and the most bytes a rank sent in one round. Quotes
# `uptime` and the core count, since the machine may be shared. The graphs
# are removed at the end unless --keep. With --before BIN, another
# densest-mpi (an earlier build) runs on RANKS ranks too, alternated with
# the others, for a before-and-after in the same run.
#
# usage: bench/mpi_bench.sh [--edges LOG2]... [--ranks R] [--repeat N]
#                           [--build-dir DIR] [--graph-dir DIR] [--keep]
#                           [--formats "bin32 text"] [--before BIN]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$root/build"
graph_dir=""
edges=()
ranks=4
repeat=3
keep=0
formats="bin32 text"
before=""
while [[ $# -gt 0 ]]; do
    case "$1" in
        --edges) edges+=("$2"); shift 2 ;;
        --ranks) ranks="$2"; shift 2 ;;
        --repeat) repeat="$2"; shift 2 ;;
        --build-dir) build_dir="$2"; shift 2 ;;
        --graph-dir) graph_dir="$2"; shift 2 ;;
        --keep) keep=1; shift ;;
        --formats) formats="$2"; shift 2 ;;
        --before) before="$2"; shift 2 ;;
        *) echo "unknown option $1" >&2; exit 2 ;;
    esac
done
[[ ${#edges[@]} -gt 0 ]] || edges=(27)
graph_dir="${graph_dir:-$build_dir/bench-graphs}"
mkdir -p "$graph_dir"
densest="$build_dir/densest/densest"
mpi="$build_dir/densest/mpi/densest-mpi"
generator="$build_dir/tools/graph_gen"
cores="$(nproc)"
per_rank=$(( cores / ranks > 0 ? cores / ranks : 1 ))
mpirun_flags=(--oversubscribe --bind-to none)
[[ "$(id -u)" != 0 ]] || mpirun_flags+=(--allow-run-as-root)

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# One run: wall seconds and peak KiB (the largest rank's for densest-mpi),
# appended to $scratch/NAME; the note of densest-mpi kept in $scratch/NAME.note.
run_one() {
    local name="$1"; shift
    local start end
    start=$(date +%s.%N)
    /usr/bin/time -f "%M" -o "$scratch/time" "$@" >/dev/null 2>"$scratch/err"
    end=$(date +%s.%N)
    local peak
    if grep -q "densest-mpi: note" "$scratch/err"; then
        grep "densest-mpi: note" "$scratch/err" >"$scratch/$name.note"
        peak=$(sed 's/.*peak memory per rank: //; s/ MiB//g; s/,/\n/g' "$scratch/$name.note" | sort -g | tail -1)
        peak=$((peak * 1024))
    else
        peak=$(tail -1 "$scratch/time")
    fi
    echo "$(echo "$end - $start" | bc) $peak" >>"$scratch/$name"
}

echo "machine: $cores cores; $(uptime)"
echo "densest: all $cores threads; densest-mpi: 1 rank x $cores threads, and $ranks ranks x $per_rank threads (its default; rank 0 reads text on all $cores)"
printf "%-6s %-6s %-14s %9s %7s %9s %7s %8s %7s %14s\n" records format program seconds ratio peak_MB ratio rounds levels max_round_B
for log2 in "${edges[@]}"; do
    scale=$((log2 - 3))
    for format in $formats; do
        case "$format" in
            bin32) file="$graph_dir/rmat-$scale-8.bin"; [[ -s "$file" ]] || "$generator" --binary rmat "$scale" 8 1 >"$file"; option=(--format bin32) ;;
            text) file="$graph_dir/rmat-$scale-8.txt"; [[ -s "$file" ]] || "$generator" rmat "$scale" 8 1 >"$file"; option=() ;;
        esac
        rm -f "$scratch"/single "$scratch"/one "$scratch"/many "$scratch"/before
        programs="single one many"
        [[ -z $before ]] || programs="single one many before"
        for ((i = 0; i < repeat; ++i)); do
            run_one single "$densest" --quiet --threads "$cores" "${option[@]}" "$file"
            run_one one mpirun "${mpirun_flags[@]}" -np 1 "$mpi" --quiet --threads "$cores" "${option[@]}" "$file"
            run_one many mpirun "${mpirun_flags[@]}" -np "$ranks" "$mpi" --quiet "${option[@]}" "$file"
            [[ -z $before ]] || run_one before mpirun "${mpirun_flags[@]}" -np "$ranks" "$before" --quiet "${option[@]}" "$file"
        done
        base_t=$(cut -d' ' -f1 "$scratch/single" | median)
        base_m=$(cut -d' ' -f2 "$scratch/single" | median)
        for name in $programs; do
            t=$(cut -d' ' -f1 "$scratch/$name" | median)
            m=$(cut -d' ' -f2 "$scratch/$name" | median)
            rounds=-; levels=-; most=-
            if [[ $name == many || $name == before ]]; then
                rounds=$(sed 's/.*peeled in \([0-9]*\) rounds.*/\1/' "$scratch/$name.note")
                levels=$(sed 's/.* over \([0-9]*\) levels.*/\1/' "$scratch/$name.note")
                most=$(sed 's/.*at most \([0-9]*\) bytes in a round.*/\1/' "$scratch/$name.note")
            fi
            label=densest; [[ $name == one ]] && label="mpi 1 rank"; [[ $name == many ]] && label="mpi $ranks ranks"
            [[ $name == before ]] && label="before, $ranks"
            printf "2^%-4s %-6s %-14s %9.2f %7.2f %9.0f %7.2f %8s %7s %14s\n" "$log2" "$format" "$label" "$t" \
                "$(echo "$t / $base_t" | bc -l)" "$(echo "$m / 1024" | bc -l)" "$(echo "$m / $base_m" | bc -l)" \
                "$rounds" "$levels" "$most"
        done
        sed 's/^densest-mpi: note: /  note: /' "$scratch/many.note"
        [[ -z $before ]] || sed 's/^densest-mpi: note: /  before: /' "$scratch/before.note"
    done
    [[ $keep == 1 ]] || rm -f "$graph_dir/rmat-$scale-8.bin" "$graph_dir/rmat-$scale-8.txt"
done
echo "after: $(uptime)"
