#!/usr/bin/env python3
"""How soon densest answers a signal or its time limit.

    bench/stop_latency.py DENSEST GRAPH [--args '--gap 1e-9'] [--delays 0.5,1,2,3]
    bench/stop_latency.py DENSEST GRAPH --time-limits 1,3 [--args ...]

With --delays, each run gets SIGTERM that many seconds after it started and
the table shows how long it took from the signal to the end of the program,
the exit status and its stopped_by. With --time-limits, each run gets that
--time-limit and the table shows its whole wall-clock time and the read
time, so the overshoot past the limit is the difference.
"""
import argparse
import json
import signal
import subprocess
import time


def run(densest, graph, extra, delay=None, time_limit=None):
    command = [densest, "--json", "--quiet", *extra]
    if time_limit is not None:
        command += ["--time-limit", str(time_limit)]
    command.append(graph)
    start = time.monotonic()
    child = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    sent = None
    if delay is not None:
        try:
            child.wait(timeout=delay)
        except subprocess.TimeoutExpired:
            sent = time.monotonic()
            child.send_signal(signal.SIGTERM)
    out, _ = child.communicate()
    end = time.monotonic()
    summary = json.loads(out) if out.strip() else {}
    return {"status": child.returncode, "total": end - start, "after_signal": None if sent is None else end - sent,
            "stopped_by": summary.get("stopped_by"), "read": summary.get("read_seconds")}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("densest")
    parser.add_argument("graph")
    parser.add_argument("--args", default="")
    parser.add_argument("--delays", default="")
    parser.add_argument("--time-limits", default="")
    options = parser.parse_args()
    extra = options.args.split()
    for delay in filter(None, options.delays.split(",")):
        r = run(options.densest, options.graph, extra, delay=float(delay))
        late = "-" if r["after_signal"] is None else f"{r['after_signal']:.3f} s"
        print(f"SIGTERM at {float(delay):5.2f} s: ended {late} after it, exit {r['status']}, "
              f"stopped_by {r['stopped_by']}")
    for limit in filter(None, options.time_limits.split(",")):
        r = run(options.densest, options.graph, extra, time_limit=float(limit))
        read = r["read"] or 0.0
        print(f"--time-limit {limit}: {r['total']:.3f} s in all ({read:.3f} s reading), "
              f"{r['total'] - float(limit):+.3f} s past the limit, stopped_by {r['stopped_by']}")


if __name__ == "__main__":
    main()
