#!/usr/bin/env python3
"""The Python module against the densest program on the same R-MAT graph.

usage: python_module_bench.py [--build-dir DIR] [--scale S] [--edge-factor F]
                              [--memory-scale S] [--gap G] [--repeat N]
                              [--modes exact,gap] [--skip-speed] [--skip-memory]

Speed (default: scale 22, edge factor 8, so 2^25 edges), in two modes:
  exact  the defaults on both sides: `densest --json FILE` against
         `densest.densest_subgraph(edges)`, which prove the optimum;
  gap    the certified gap only: `densest --json --gap G FILE` against
         `densest.densest_subgraph(edges, exact=False, gap=G)`; both number
         the vertices by their ids and stop at the same certified gap, so
         they run the same iterations (printed).
The program reads the graph file (in the binary format when it reads one,
else the native text); the module gets the same edges as a uint32 NumPy
array of shape (m, 2) loaded with np.fromfile from `graph_gen --binary`
output. Runs alternate, each in its own process; medians are printed. The
module's call covers its whole work (numbering the array, making the graph
simple, building its lists, solving); the program's wall time covers
reading the file, the same conversion, solving and exiting, and its JSON
splits reading (conversion included) from solving.

Memory (default: scale 19, edge factor 8, so 2^22 edges; exact mode): a
process loads the edges as an int64 array, resets its peak resident set
size (5 written to /proc/self/clear_refs) and calls the module; printed are
its size just before the call (the array loaded) and the peak during it:
for the conversion alone (numbering the array read in place and making the
graph simple) and for the whole call; then the same call on the edges as a
Python list of pairs (a copy through Python objects), and the program's
peak on the file.

Needs the build folder's programs (densest, graph_gen) and its Python
package (build/python); run with the Python the module was built for
(/usr/bin/python3). Graphs are cached in BUILD_DIR/bench-graphs.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import time

from exact_e2e import run_once

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def status_kb(field):
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise RuntimeError(f"no {field} in /proc/self/status")


def start_peak_window():
    """Resets the process's peak resident set size to its current size
    (Linux: 5 written to clear_refs) and returns that size in KB, so that
    peak_in_window() sees only what comes after."""
    with open("/proc/self/clear_refs", "w") as refs:
        refs.write("5")
    return status_kb("VmRSS")


def peak_in_window():
    return status_kb("VmHWM")


def child(args):
    """One module run in this process; prints its measurements as JSON."""
    import numpy as np

    import densest

    started = time.monotonic()
    edges = np.fromfile(args.binary, dtype=np.uint32).reshape(-1, 2)
    if args.kind == "int64":
        edges = edges.astype(np.int64)
    elif args.kind == "pairs":
        edges = edges.tolist()
    loaded = time.monotonic()
    before = start_peak_window()
    if args.convert_only:
        densest._core.graph_from_edge_array(edges)
        print(json.dumps({"rss_before_call_kb": before, "peak_rss_kb": peak_in_window()}))
        return
    settings = {} if args.gap is None else {"exact": False, "gap": args.gap}
    result = densest.densest_subgraph(edges, **settings)
    done = time.monotonic()
    peak = peak_in_window()
    print(json.dumps({"load_seconds": loaded - started, "call_seconds": done - loaded,
                      "solve_seconds": result.seconds, "iterations": result.iterations,
                      "fraction": list(result.fraction), "optimal": result.optimal, "threads": result.threads,
                      "rss_before_call_kb": before, "peak_rss_kb": peak}))


def graph_files(build, scale, edge_factor):
    folder = os.path.join(build, "bench-graphs")
    os.makedirs(folder, exist_ok=True)
    stem = os.path.join(folder, f"rmat-s{scale}-e{edge_factor}")
    generator = os.path.join(build, "tools", "graph_gen")
    for path, flags in [(stem + ".txt", []), (stem + ".bin", ["--binary"])]:
        if not os.path.exists(path):
            with open(path + ".partial", "wb") as out:
                subprocess.run([generator, *flags, "rmat", str(scale), str(edge_factor), "1"], stdout=out, check=True)
            os.rename(path + ".partial", path)
    return stem + ".txt", stem + ".bin"


def cli_command(cli, text, binary, gap):
    """The program's command for a mode (gap None: exact), and the format it reads."""
    options = [] if gap is None else ["--gap", str(gap)]
    helped = subprocess.run([cli, "--help"], capture_output=True, text=True).stdout
    if "bin32" in helped:
        return [cli, "--json", "--silent", *options, "--format", "bin32", binary], "bin32"
    return [cli, "--json", "--silent", *options, text], "native text"


def module_command(binary, gap, kind, convert_only=False):
    command = [sys.executable, os.path.abspath(__file__), "--child", "--binary", binary, "--kind", kind]
    if gap is not None:
        command += ["--gap", str(gap)]
    return command + (["--convert-only"] if convert_only else [])


def median(runs, key):
    return statistics.median(run[key] for run in runs)


def speed(args, mode):
    gap = None if mode == "exact" else args.gap
    text, binary = graph_files(args.build_dir, args.scale, args.edge_factor)
    cli = os.path.join(args.build_dir, "densest", "densest")
    command, cli_format = cli_command(cli, text, binary, gap)
    cli_runs, module_runs = [], []
    for _ in range(args.repeat):
        wall, summary, rss = run_once(command)
        # The exact mode times its steps apart: peeling, pruning to the core, cuts.
        solve = summary["solve_seconds"] + summary["reduce_seconds"] + summary["cut_seconds"]
        cli_runs.append({"wall": wall, "rss": rss, "read": summary["read_seconds"], "solve": solve,
                         "iterations": summary["iterations"], "threads": summary["threads"],
                         "fraction": [summary["density_num"], summary["density_den"]],
                         "optimal": summary["optimal"]})
        wall, measured, rss = run_once(module_command(binary, gap, "uint32"))
        measured.update({"wall": wall, "rss": rss})
        module_runs.append(measured)
    same = all(run["fraction"] == cli_runs[0]["fraction"] for run in cli_runs + module_runs)
    iterations = sorted({run["iterations"] for run in cli_runs + module_runs})
    print(f"\nspeed, {'exact (the defaults)' if gap is None else f'certified gap {gap}'}: R-MAT scale {args.scale}, "
          f"edge factor {args.edge_factor}, {os.cpu_count()} cores, load average {os.getloadavg()[0]:.1f}, "
          f"{args.repeat} runs each; density {cli_runs[0]['fraction'][0]}/{cli_runs[0]['fraction'][1]} "
          f"({'the same' if same else 'DIFFERENT'} in every run), optimal {cli_runs[0]['optimal']}, "
          f"iterations {iterations}, threads {cli_runs[0]['threads']} (program) / {module_runs[0]['threads']} (module)")
    print(f"  program, {cli_format}: wall {median(cli_runs, 'wall'):.2f} s (read and convert "
          f"{median(cli_runs, 'read'):.2f} s, solve {median(cli_runs, 'solve'):.2f} s), "
          f"peak RSS {median(cli_runs, 'rss'):.0f} MB")
    call, solve = median(module_runs, "call_seconds"), median(module_runs, "solve_seconds")
    print(f"  module, uint32 array: call {call:.2f} s (convert {call - solve:.2f} s, solve {solve:.2f} s), "
          f"np.fromfile {median(module_runs, 'load_seconds'):.2f} s, process wall {median(module_runs, 'wall'):.2f} s, "
          f"peak RSS {median(module_runs, 'rss'):.0f} MB")
    print(f"  module call / program wall: {call / median(cli_runs, 'wall'):.3f}")


def memory(args):
    text, binary = graph_files(args.build_dir, args.memory_scale, args.edge_factor)
    cli = os.path.join(args.build_dir, "densest", "densest")
    runs = [("an int64 array, the conversion only", "int64", True),
            ("an int64 array, the whole call", "int64", False),
            ("a list of pairs (Python objects), the whole call", "pairs", False)]
    rows = []
    for what, kind, convert_only in runs:
        rows.append((what, run_once(module_command(binary, None, kind, convert_only))[1]))
    cli_rss = run_once(cli_command(cli, text, binary, None)[0])[2]
    edges = os.path.getsize(binary) // 8
    print(f"\nmemory, exact: R-MAT scale {args.memory_scale}, edge factor {args.edge_factor} ({edges} records); "
          f"the int64 array is {edges * 16 / 2**20:.0f} MB")
    for what, measured in rows:
        before, peak = measured["rss_before_call_kb"] / 1024, measured["peak_rss_kb"] / 1024
        print(f"  module on {what}: {before:.0f} MB before the call, peak {peak:.0f} MB (+{peak - before:.0f} MB)")
    print(f"  program on the file: peak {cli_rss:.0f} MB")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build-dir", default=os.path.join(ROOT, "build"))
    parser.add_argument("--scale", type=int, default=22)
    parser.add_argument("--edge-factor", type=int, default=8)
    parser.add_argument("--memory-scale", type=int, default=19)
    parser.add_argument("--gap", type=float, default=None, help="the gap mode's target (default 0.3)")
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--modes", default="exact,gap")
    parser.add_argument("--skip-speed", action="store_true")
    parser.add_argument("--skip-memory", action="store_true")
    parser.add_argument("--child", action="store_true", help=argparse.SUPPRESS)
    parser.add_argument("--binary", help=argparse.SUPPRESS)
    parser.add_argument("--kind", default="uint32", help=argparse.SUPPRESS)
    parser.add_argument("--convert-only", action="store_true", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.child:
        return child(args)
    if args.gap is None:
        args.gap = 0.3
    args.build_dir = os.path.abspath(args.build_dir)
    # The module runs from the build folder, in the children this starts.
    os.environ["PYTHONPATH"] = os.path.join(args.build_dir, "python") + os.pathsep + os.environ.get("PYTHONPATH", "")
    if not args.skip_speed:
        for mode in args.modes.split(","):
            speed(args, mode)
    if not args.skip_memory:
        memory(args)


if __name__ == "__main__":
    main()
