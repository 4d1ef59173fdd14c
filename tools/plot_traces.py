#!/usr/bin/env python3
"""Draw one or more densest --trace files as a convergence plot (PNG).

Each trace is a CSV with the header iteration,seconds,lower,upper,gap, as
written by `densest --trace FILE`. The plot has two panels: the lower and
upper bounds against the iteration number (or the time with --x seconds),
and the relative gap on a log scale, one colour per trace, so that solvers
and graphs can be compared at a glance. A gap of 0 (the exact mode's proof)
has no place on the log scale: a star on the gap panel's floor marks it.

Usage:
  plot_traces.py [-o OUT.png] [--x iteration|seconds] [--title TEXT]
                 TRACE.csv[=LABEL] [TRACE.csv[=LABEL] ...]

A label defaults to the file name without its folder and extension.
Needs matplotlib (Debian: apt-get install python3-matplotlib).
"""

import argparse
import csv
import math
import os
import sys

COLUMNS = ["iteration", "seconds", "lower", "upper", "gap"]


def read_trace(path):
    """The columns of a trace file as lists of numbers."""
    columns = {name: [] for name in COLUMNS}
    with open(path, newline="") as f:
        rows = csv.reader(f)
        header = next(rows, None)
        if header != COLUMNS:
            raise ValueError(f"{path}: expected the header {','.join(COLUMNS)}, found {header}")
        for number, row in enumerate(rows, 2):
            if len(row) != len(COLUMNS):
                raise ValueError(f"{path}: line {number}: expected {len(COLUMNS)} fields, found {len(row)}")
            try:
                values = [float(x) for x in row]
            except ValueError:
                raise ValueError(f"{path}: line {number}: a field is not a number: {row}") from None
            for name, value in zip(COLUMNS, values):
                columns[name].append(value)
    if not columns["iteration"]:
        raise ValueError(f"{path}: the trace has no lines")
    return columns


def split_label(argument):
    """TRACE.csv=LABEL -> (path, label); the label defaults to the file's stem."""
    path, sep, label = argument.partition("=")
    if not sep or not label:
        path = argument
        label = os.path.splitext(os.path.basename(argument))[0]
    return path, label


def main(argv):
    parser = argparse.ArgumentParser(description="Draw densest --trace files as a convergence plot (PNG).")
    parser.add_argument("traces", nargs="+", metavar="TRACE.csv[=LABEL]")
    parser.add_argument("-o", "--output", default="convergence.png", help="PNG to write (default convergence.png)")
    parser.add_argument("--x", choices=["iteration", "seconds"], default="iteration", help="horizontal axis")
    parser.add_argument("--title", default="densest: certified bounds", help="title of the plot")
    args = parser.parse_args(argv)

    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        print(f"plot_traces.py: matplotlib is not installed for {sys.executable} "
              "(on Debian: apt-get install python3-matplotlib, then run this script "
              "with /usr/bin/python3)", file=sys.stderr)
        return 1

    traces = []
    for argument in args.traces:
        path, label = split_label(argument)
        try:
            traces.append((label, read_trace(path)))
        except (OSError, ValueError) as error:
            print(f"plot_traces.py: {error}", file=sys.stderr)
            return 1

    figure, (bounds, gaps) = plt.subplots(2, 1, sharex=True, figsize=(9, 7), constrained_layout=True)
    colours = plt.rcParams["axes.prop_cycle"].by_key()["color"]
    for index, (label, trace) in enumerate(traces):
        colour = colours[index % len(colours)]
        x = trace[args.x]
        bounds.plot(x, trace["upper"], color=colour, label=f"{label}: upper")
        bounds.plot(x, trace["lower"], color=colour, linestyle="--", label=f"{label}: lower")
        # A gap of exactly 0 has no place on a log scale: it is the proof of
        # the optimum, marked by a star on the axis's floor where it came.
        gap = trace["gap"]
        gaps.plot(x, [g if g > 0 else math.nan for g in gap], color=colour, label=label)
        proved = next((k for k, g in enumerate(gap) if g == 0), None)
        if proved is not None:
            gaps.axvline(x[proved], color=colour, linestyle=":", alpha=0.7)
            gaps.plot([x[proved]], [0], transform=gaps.get_xaxis_transform(), marker="*", markersize=16,
                      color=colour, clip_on=False, linestyle="none", label=f"{label}: proved optimal (gap 0)")
    # The first bounds can be far off (Frank-Wolfe's start is half the
    # largest degree); the view is kept on where the traces end up, and the
    # gap panel shows the whole history.
    final_lower = min(trace["lower"][-1] for _, trace in traces)
    final_upper = max(trace["upper"][-1] for _, trace in traces)
    if math.isfinite(final_upper) and final_upper > 0:
        bounds.set_ylim(0.9 * final_lower, 1.2 * final_upper)
    bounds.set_ylabel("density")
    bounds.set_title(args.title)
    bounds.grid(True, alpha=0.3)
    bounds.legend(fontsize="small")
    gaps.set_yscale("log")
    gaps.set_ylabel("gap (upper - lower) / upper")
    gaps.set_xlabel("iteration" if args.x == "iteration" else "seconds")
    gaps.grid(True, which="both", alpha=0.3)
    gaps.legend(fontsize="small")
    figure.savefig(args.output, dpi=120)
    print(f"plot_traces.py: wrote {args.output}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
