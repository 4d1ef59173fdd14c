"""densest.read() on inputs that never end: a FIFO nobody opens for writing,
one whose writer says nothing, and one that never stops talking. Ctrl-C
ends the read with KeyboardInterrupt, and the reader's memory budget ends
an endless one with MemoryError; the interpreter goes on either way.

The read runs in a child interpreter, which gets SIGINT from here: as the
read can never end by itself, the outcome does not depend on when the
signal comes, and a reader that ignores it fails the test at the child's
time limit instead of hanging the suite."""

import os
import signal
import subprocess
import sys
import threading
import time

import pytest

import densest

CHILD_SECONDS = 60

# Reads the file, then says how the read ended and whether the interpreter
# still solves.
CHILD = """
import sys
import densest
budget = int(sys.argv[2]) if len(sys.argv) > 2 else None
try:
    densest.read(sys.argv[1], memory_budget=budget)
    print("returned")
except BaseException as error:
    print(type(error).__name__, str(error).replace("\\n", " "))
print(densest.densest_subgraph([(0, 1), (1, 2), (0, 2)]).fraction)
"""


@pytest.fixture
def fifo(tmp_path):
    path = tmp_path / "input"
    os.mkfifo(path)
    return path


class Writer:
    """Opens the FIFO for writing and writes `chunk` (nothing when empty),
    each time after `pause` seconds, until the reader goes or close()."""

    def __init__(self, path, chunk=b"", pause=0.0):
        self.stop = threading.Event()
        self.thread = threading.Thread(target=self._run, args=(path, chunk, pause), daemon=True)
        self.thread.start()

    def _run(self, path, chunk, pause):
        with open(path, "wb", buffering=0) as out:
            while not self.stop.is_set():
                if chunk:
                    try:
                        out.write(chunk)
                    except BrokenPipeError:
                        return
                self.stop.wait(pause if chunk else 0.05)

    def close(self):
        self.stop.set()
        self.thread.join(timeout=CHILD_SECONDS)


def read_in_child(path, budget=None, interrupt_after=None):
    """The child's two lines: how the read ended, and the triangle's fraction."""
    arguments = [sys.executable, "-c", CHILD, str(path)] + ([str(budget)] if budget is not None else [])
    child = subprocess.Popen(arguments, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if interrupt_after is not None:
        time.sleep(interrupt_after)
        child.send_signal(signal.SIGINT)
    try:
        out, err = child.communicate(timeout=CHILD_SECONDS)
    except subprocess.TimeoutExpired:
        child.kill()
        child.communicate()
        pytest.fail("the read went on after SIGINT (or its budget)")
    lines = out.splitlines()
    assert len(lines) == 2, (out, err)
    return lines


def test_ctrl_c_ends_an_open_that_waits_for_a_writer(fifo):
    ended, solved = read_in_child(fifo, interrupt_after=0.5)
    assert ended.startswith("KeyboardInterrupt")
    assert solved == "(1, 1)"


@pytest.mark.parametrize("chunk, pause", [(b"", 0.0), (b"1 2\n2 3\n" * 8192, 0.002)],
                         ids=["writer says nothing", "writer never stops"])
def test_ctrl_c_ends_a_read_that_never_ends(fifo, chunk, pause):
    writer = Writer(fifo, chunk, pause)
    try:
        ended, solved = read_in_child(fifo, budget=4 << 30, interrupt_after=0.5)
    finally:
        writer.close()
    assert ended.startswith("KeyboardInterrupt")
    assert solved == "(1, 1)"


def test_the_memory_budget_ends_an_endless_read_with_memory_error(fifo):
    writer = Writer(fifo, b"1 2\n" * 16384)
    try:
        ended, solved = read_in_child(fifo, budget=64 << 20)
    finally:
        writer.close()
    assert ended.startswith("MemoryError") and "memory budget" in ended, ended
    assert solved == "(1, 1)"


def test_a_budget_the_graph_fits_in_changes_nothing(tmp_path):
    path = tmp_path / "graph.txt"
    path.write_text("".join(f"{u} {v}\n" for u in range(40) for v in range(u + 1, 40)))
    graph = densest.read(path, memory_budget=256 << 20)
    assert (graph.n, graph.m) == (40, 780)


@pytest.mark.parametrize("budget", [0, -1, 1.5, "1G", True])
def test_a_memory_budget_must_be_a_positive_whole_number(tmp_path, budget):
    path = tmp_path / "graph.txt"
    path.write_text("0 1\n")
    with pytest.raises((ValueError, TypeError)):
        densest.read(path, memory_budget=budget)
