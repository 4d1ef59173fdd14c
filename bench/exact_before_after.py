#!/usr/bin/env python3
"""Whole exact runs of two densest builds on the same graphs, alternated.

usage: exact_before_after.py --before PATH --after PATH [--repeat N]
                             [--threads T] GRAPH ...

Runs `densest --json --quiet` (the exact mode) of each build on each GRAPH,
REPEAT times each (default 3), the two builds alternating run by run, and
prints a Markdown table of medians: the wall time around the process, the
proof (the JSON summary's reduce_seconds + cut_seconds: the core and its
cuts after the peeling) and the cuts made, with the ratio before / after.
Both builds must say "optimal": true with the same fraction and set size.
The load average (os.getloadavg) is printed before and after each graph,
and the core count once.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import time


def run_once(densest, graph, threads):
    command = [densest, "--json", "--quiet"] + (["--threads", str(threads)] if threads else []) + [graph]
    start = time.monotonic()
    done = subprocess.run(command, capture_output=True, check=False)
    wall = time.monotonic() - start
    if done.returncode != 0:
        sys.exit("%s failed (%d): %s" % (" ".join(command), done.returncode, done.stderr.decode()))
    summary = json.loads(done.stdout)
    if not summary["optimal"]:
        sys.exit("%s: not proved optimal" % " ".join(command))
    return wall, summary


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--before", required=True)
    parser.add_argument("--after", required=True)
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--threads", type=int)
    parser.add_argument("graphs", nargs="+")
    args = parser.parse_args()
    print("cores: %d" % os.cpu_count())
    print("| graph | n | m | optimum | cuts before / after | proof before | proof after | ratio | wall before | wall after | load |")
    print("|---|---:|---:|---|---|---:|---:|---:|---:|---:|---|")
    for graph in args.graphs:
        load_start = os.getloadavg()[0]
        runs = {"before": [], "after": []}
        for _ in range(args.repeat):
            for name in ("before", "after"):
                runs[name].append(run_once(getattr(args, name), graph, args.threads))
        answers = {(s["density_num"], s["density_den"], s["set_size"]) for runs_of in runs.values() for _, s in runs_of}
        if len(answers) != 1:
            sys.exit("%s: the builds disagree: %s" % (graph, answers))
        proof = {name: statistics.median(s["reduce_seconds"] + s["cut_seconds"] for _, s in r) for name, r in runs.items()}
        wall = {name: statistics.median(w for w, _ in r) for name, r in runs.items()}
        cuts = {name: runs[name][0][1]["flow_rounds"] for name in runs}
        s = runs["after"][0][1]
        print("| %s | %d | %d | %d/%d | %d / %d | %.3f | %.3f | %.1fx | %.2f | %.2f | %.1f to %.1f |" % (
            os.path.basename(graph), s["n"], s["m"], s["density_num"], s["density_den"], cuts["before"],
            cuts["after"], proof["before"], proof["after"], proof["before"] / max(proof["after"], 1e-9),
            wall["before"], wall["after"], load_start, os.getloadavg()[0]), flush=True)


if __name__ == "__main__":
    main()
