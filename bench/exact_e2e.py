#!/usr/bin/env python3
"""Whole runs of densest's exact mode, beside a certified-gap run.

usage: exact_e2e.py [--densest PATH] [--baseline PATH] [--gap EPS]
                    [--repeat N] [--threads T] [GRAPH ...]

Runs `densest --json --quiet` (the exact mode) on each GRAPH (default: every
graph of ../shared/data/ground_truth.tsv), REPEAT times (default 3), and
`BASELINE --json --quiet --gap EPS` as many times when --baseline names a
densest binary (an older build, or the same one; default gap 1e-3). Wall
time is measured around each process; the phases come from the JSON
summary; the peak resident set size from wait4 of each run. Every exact run must say
"optimal": true, and where ground_truth.tsv knows the graph, its fraction
must be density_num / density_den. Prints a Markdown table of medians
(seconds; peak RSS in MB) and the machine's core count.
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "..", "shared", "data")


def known_optima():
    optima = {}
    path = os.path.join(DATA, "ground_truth.tsv")
    if not os.path.exists(path):
        return optima
    with open(path) as table:
        next(table)
        for line in table:
            fields = line.split("\t")
            optima[fields[0]] = (int(fields[3]), int(fields[4]))
    return optima


def run_once(command):
    """Wall seconds, the JSON summary and the peak RSS (MB) of one run."""
    with tempfile.TemporaryFile() as errors:
        start = time.monotonic()
        process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=errors)
        out = process.stdout.read()
        _, status, usage = os.wait4(process.pid, 0)
        wall = time.monotonic() - start
        process.returncode = os.waitstatus_to_exitcode(status)
        if process.returncode != 0:
            errors.seek(0)
            sys.exit("%s failed (%d): %s" % (" ".join(command), process.returncode, errors.read().decode()))
    return wall, json.loads(out), usage.ru_maxrss / 1024.0


def measure(command, repeat):
    """The run of median wall time among `repeat`."""
    runs = sorted((run_once(command) for _ in range(repeat)), key=lambda run: run[0])
    return runs[len(runs) // 2]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--densest", default=os.path.join(HERE, "..", "build-bench", "densest", "densest"))
    parser.add_argument("--baseline")
    parser.add_argument("--gap", default="1e-3")
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--threads", type=int)
    parser.add_argument("graphs", nargs="*")
    args = parser.parse_args()
    optima = known_optima()
    graphs = args.graphs or [os.path.join(DATA, name + ".txt") for name in optima]
    threads = ["--threads", str(args.threads)] if args.threads else []

    print("%d cores (os.cpu_count), load average %.1f %.1f %.1f" % ((os.cpu_count(),) + os.getloadavg()))
    header = "| graph | m | exact: wall | read | solve | reduce | cut | peak MB | core (k: vertices, edges) | rounds |"
    rule = "|---|---:|---:|---:|---:|---:|---:|---:|---|---:|"
    if args.baseline:
        header += " gap %s: wall | gap reached |" % args.gap
        rule += "---:|---|"
    print(header)
    print(rule)
    for path in graphs:
        name = os.path.splitext(os.path.basename(path))[0]
        wall, s, peak = measure([args.densest, "--json", "--quiet"] + threads + [path], args.repeat)
        if s["optimal"] is not True:
            sys.exit("%s: not proved optimal" % name)
        if name in optima and (s["density_num"], s["density_den"]) != optima[name]:
            sys.exit("%s: %d/%d, not the known %d/%d" % ((name, s["density_num"], s["density_den"]) + optima[name]))
        row = "| %s | %d | %.3f | %.3f | %.3f | %.3f | %.3f | %.0f | %d: %d, %d | %d |" % (
            name, s["m"], wall, s["read_seconds"], s["solve_seconds"], s["reduce_seconds"], s["cut_seconds"], peak,
            s["core_k"], s["core_vertices"], s["core_edges"], s["flow_rounds"])
        if args.baseline:
            base_wall, b, _peak = measure([args.baseline, "--json", "--quiet", "--gap", args.gap] + threads + [path],
                                      args.repeat)
            reached = "yes, %d it." % b["iterations"] if b["stopped_by"] == "gap" else "no (%.1e)" % b["gap"]
            row += " %.3f | %s |" % (base_wall, reached)
        print(row)
        sys.stdout.flush()
    return 0


if __name__ == "__main__":
    sys.exit(main())
