#!/usr/bin/env python3
"""Runs one solver program on a graph file and measures where its time goes.

usage: e2e_measure.py GRAPH OUTPUT -- PROGRAM [ARGS...]

The program reads GRAPH on standard input; its standard output is saved in
OUTPUT. Every output line is time-stamped as it arrives (the programs flush
after every line), which splits the wall time into phases:

  read     the program's own "Time for reading input is" line
  core     the "Time=" lines (the iteration cores, as the program measures them)
  setup    arrival of "Iteration=1" minus arrival of the reading line minus
           the first core: learning rate, starting assignment, starting loads
           and the set-up evaluation
  eval     per iteration i: arrival of "Iteration=i+1" minus arrival of
           "Iteration=i" minus core i+1; for the last iteration, the end of the
           output minus arrival of its "Iteration=" line (this includes the
           process exit)

The program runs under /usr/bin/time -v when it exists, for the peak
resident set size; otherwise the peak comes from getrusage of the child,
which is the same number. Prints one line of key=value pairs.
"""

import os
import re
import resource
import statistics
import subprocess
import sys
import time


def main():
    if len(sys.argv) < 5 or sys.argv[3] != "--":
        sys.stderr.write(__doc__)
        return 2
    graph, output_path, command = sys.argv[1], sys.argv[2], sys.argv[4:]
    time_file = output_path + ".time"
    use_time = os.access("/usr/bin/time", os.X_OK)
    if use_time:
        command = ["/usr/bin/time", "-v", "-o", time_file] + command

    read_ms = None
    cores = []
    arrivals = {}
    read_line_at = None
    with open(graph, "rb") as graph_in, open(output_path, "wb") as out:
        start = time.monotonic()
        child = subprocess.Popen(command, stdin=graph_in, stdout=subprocess.PIPE)
        for line in child.stdout:
            now = time.monotonic()
            out.write(line)
            if line.startswith(b"Time for reading input is "):
                read_line_at = now
                read_ms = int(line.split()[5])
            elif line.startswith(b"Iteration="):
                arrivals[int(line[10:])] = now
            elif line.startswith(b"Time="):
                cores.append(int(re.match(rb"Time=(-?\d+)", line).group(1)))
        status = child.wait()
        end = time.monotonic()

    if status != 0:
        print(f"status={status}")
        return 1
    wall_ms = (end - start) * 1000.0
    iterations = len(cores)
    peak_kb = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    cpu_percent = "n/a"
    if use_time:
        with open(time_file) as f:
            for entry in f:
                key, _, value = entry.strip().rpartition(": ")
                if key == "Maximum resident set size (kbytes)":
                    peak_kb = int(value)
                elif key == "Percent of CPU this job got":
                    cpu_percent = value
        os.remove(time_file)

    fields = {
        "wall_ms": f"{wall_ms:.0f}",
        "read_ms": read_ms,
        "iterations": iterations,
        "peak_mb": f"{peak_kb / 1024:.0f}",
        "cpu": cpu_percent,
        "peak_from": "time-v" if use_time else "getrusage",
    }
    if iterations > 0 and read_line_at is not None and len(arrivals) == iterations:
        setup_ms = (arrivals[1] - read_line_at) * 1000.0 - cores[0]
        evals = []
        for i in range(1, iterations + 1):
            if i < iterations:
                evals.append((arrivals[i + 1] - arrivals[i]) * 1000.0 - cores[i])
            else:
                evals.append((end - arrivals[i]) * 1000.0)
        fields.update({
            "core_median_ms": f"{statistics.median(cores):g}",
            "cores_ms": ",".join(str(c) for c in cores),
            "setup_ms": f"{setup_ms:.0f}",
            "eval_mean_ms": f"{sum(evals) / iterations:.0f}",
            "evals_ms": ",".join(f"{e:.0f}" for e in evals),
            # the plain estimate: wall minus reading and cores, per iteration
            "rest_per_iteration_ms": f"{(wall_ms - read_ms - sum(cores)) / iterations:.0f}",
        })
    print(" ".join(f"{k}={v}" for k, v in fields.items()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
