#!/usr/bin/env python3
"""The Python module's call on a loaded graph, in two or more builds, alternated.

usage: module_before_after.py [--repeat N] NAME=PACKAGE_PARENT ... -- GRAPH ...

For each GRAPH, each build (its package parent: a build folder's python/,
or an install's site-packages) reads the graph with densest.read() and
times one densest.densest_subgraph() call on it (the exact mode, the
defaults), in a process of its own, REPEAT times (default 5), the builds
alternating run by run. Prints the medians and every run, the ratio of
each build's median to the first's, the load average before and after
each graph, and the core count. Every build must give the same fraction,
set size and "optimal". Run with the Python the module was built for
(/usr/bin/python3).
"""

import argparse
import json
import os
import statistics
import subprocess
import sys

CALL = r"""
import json, sys, time
import densest
graph = densest.read(sys.argv[1])
start = time.monotonic()
result = densest.densest_subgraph(graph)
seconds = time.monotonic() - start
print(json.dumps({"seconds": seconds, "answer": [list(result.fraction), len(result.vertices), result.optimal]}))
"""


def call_once(package_parent, graph):
    done = subprocess.run([sys.executable, "-c", CALL, graph], capture_output=True, text=True,
                          env=dict(os.environ, PYTHONPATH=package_parent))
    if done.returncode != 0:
        sys.exit("%s on %s failed: %s" % (package_parent, graph, done.stderr))
    return json.loads(done.stdout)


def main():
    arguments = sys.argv[1:]
    if "--" not in arguments:
        sys.exit(__doc__)
    split = arguments.index("--")
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("builds", nargs="+", help="NAME=PACKAGE_PARENT")
    args = parser.parse_args(arguments[:split])
    graphs = arguments[split + 1:]
    builds = dict(build.split("=", 1) for build in args.builds)
    print("cores: %d" % os.cpu_count())
    for graph in graphs:
        load_start = os.getloadavg()[0]
        seconds = {name: [] for name in builds}
        answers = set()
        for _ in range(args.repeat):
            for name, parent in builds.items():
                run = call_once(parent, graph)
                seconds[name].append(run["seconds"])
                answers.add(json.dumps(run["answer"]))
        if len(answers) != 1:
            sys.exit("%s: the builds disagree: %s" % (graph, answers))
        first = statistics.median(next(iter(seconds.values())))
        print("%s (load average %.1f to %.1f), answer %s" % (graph, load_start, os.getloadavg()[0], answers.pop()))
        for name, runs in seconds.items():
            median = statistics.median(runs)
            print("  %-10s median %.3f s  (%s)  %.2fx the first" %
                  (name, median, " ".join("%.3f" % s for s in sorted(runs)), median / first))


if __name__ == "__main__":
    main()
