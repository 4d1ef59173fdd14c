"""Shared fixtures of the module's tests: the command line to compare with,
the shared real graphs, and a small graph with a known answer.

Run by CTest (python/tests/run_pytest.sh) with PYTHONPATH at the build
folder's package and DENSEST_CLI at the built program; run by hand from the
source tree, they fall back to build/python and build/densest/densest.
"""

import json
import os
import signal
import subprocess
import sys
import threading
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]

try:
    import densest  # noqa: F401
except ImportError:
    sys.path.insert(0, str(ROOT / "build" / "python"))


def cli_path():
    path = os.environ.get("DENSEST_CLI") or str(ROOT / "build" / "densest" / "densest")
    return path if os.access(path, os.X_OK) else None


def shared_data_dir():
    path = Path(os.environ.get("DSG_SHARED_DATA_DIR") or ROOT.parent / "shared" / "data")
    return path if (path / "ground_truth.tsv").is_file() else None


def ground_truth():
    """The exact optimum of every shared graph: name -> (numerator, denominator)."""
    folder = shared_data_dir()
    if folder is None:
        return {}
    lines = (folder / "ground_truth.tsv").read_text().splitlines()
    columns = lines[0].split("\t")
    rows = [dict(zip(columns, line.split("\t"))) for line in lines[1:] if line.strip()]
    return {row["name"]: (int(row["density_num"]), int(row["density_den"])) for row in rows}


def shared_graph_names():
    return list(ground_truth())


def found_or_skip(value, why):
    if value is None:
        pytest.skip(why)
    return value


@pytest.fixture(scope="session")
def cli():
    return found_or_skip(cli_path(), "the densest program is not built (set DENSEST_CLI or build build/densest/densest)")


@pytest.fixture(scope="session")
def shared_data():
    return found_or_skip(shared_data_dir(), "the shared data folder ../shared/data is absent")


def run_cli(cli, path, *options):
    """The command line's JSON summary for a run on `path`."""
    done = subprocess.run([cli, "--json", "--silent", *options, str(path)], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    return json.loads(done.stdout)


def cli_error(cli, path, *options):
    """The command line's one-line error for `path`, without the program name."""
    done = subprocess.run([cli, "--silent", *options, str(path)], capture_output=True, text=True)
    assert done.returncode == 1, done.stdout
    prefix = "densest: "
    assert done.stderr.startswith(prefix)
    return done.stderr[len(prefix):].rstrip("\n")


# A K4 on a, b, c, d (6 edges) with a tail d - e - f: the densest set is the
# K4, 6 edges on 4 vertices, 3/2.
#
#   a---b
#   |\ /|
#   | X |
#   |/ \|
#   c---d---e---f
K4_WITH_TAIL = [("a", "b"), ("a", "c"), ("a", "d"), ("b", "c"), ("b", "d"), ("c", "d"), ("d", "e"), ("e", "f")]
K4_SET = ["a", "b", "c", "d"]


@pytest.fixture(scope="session")
def fixture_file(tmp_path_factory):
    # The K4 with a tail as an edge list of ids 10 (a) to 15 (f).
    path = tmp_path_factory.mktemp("graph") / "k4_with_tail.txt"
    path.write_text("".join(f"{10 + 'abcdef'.index(u)} {10 + 'abcdef'.index(v)}\n" for u, v in K4_WITH_TAIL))
    return path


def ctrl_c_during(call, name, tries=20):
    """What `tries` calls of call() end with when a thread sends SIGINT as
    soon as it gets the interpreter lock, which the main thread (with a long
    switch interval) gives up only inside the call's solve: the signal comes
    during the solve (of a few milliseconds), at a stop check or after the
    last one. Each ending is the KeyboardInterrupt the call raised (from
    inside the function `name`), or "after the call" when the signal came
    once it had returned."""
    endings = []
    interval = sys.getswitchinterval()
    sys.setswitchinterval(100)
    try:
        for _ in range(tries):
            ready = threading.Event()

            def send():
                ready.wait()
                os.kill(os.getpid(), signal.SIGINT)

            sender = threading.Thread(target=send)
            sender.start()
            ready.set()
            try:
                call()
            except KeyboardInterrupt as stopped:
                frames = []
                trace = stopped.__traceback__
                while trace is not None:
                    frames.append(trace.tb_frame.f_code.co_name)
                    trace = trace.tb_next
                assert name in frames
                endings.append(stopped)
            try:
                sender.join()
            except KeyboardInterrupt:
                endings.append("after the call")
    finally:
        sys.setswitchinterval(interval)
    return endings
