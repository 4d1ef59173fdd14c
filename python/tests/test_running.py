"""How a run behaves: the settings act as the command line's options, Ctrl-C
and the time limit stop it with the best set so far, and other Python
threads run while it solves."""

import ast
import os
import signal
import threading
import time
from pathlib import Path

import numpy as np
import pytest

import densest
from conftest import K4_WITH_TAIL, ctrl_c_during, run_cli


@pytest.fixture(scope="module")
def large_graph():
    # A random graph of a million edges: about a tenth of a second per
    # iteration, so a run to gap 0 takes minutes unless it is stopped.
    rng = np.random.default_rng(1)
    return densest._core.graph_from_edge_array(rng.integers(0, 100_000, size=(1_000_000, 2)))


@pytest.mark.parametrize("solver", ["fista", "fista-parallel", "frankwolfe"])
def test_each_solver_runs_as_the_command_line(cli, fixture_file, solver):
    summary = run_cli(cli, fixture_file, "--solver", solver, "--gap", "1e-3")
    result = densest.densest_subgraph(densest.read(fixture_file), solver=solver, exact=False, gap=1e-3)
    assert result.vertices == summary["vertices"] == [10, 11, 12, 13]
    assert (result.density, result.upper_bound, result.gap) == (summary["density"], summary["upper_bound"],
                                                               summary["gap"])
    assert (result.iterations, result.stopped_by, result.threads) == (summary["iterations"], summary["stopped_by"],
                                                                      summary["threads"])


def test_the_thread_count_changes_nothing_but_itself(large_graph):
    one = densest.densest_subgraph(large_graph, exact=False, gap=1e-2, threads=1)
    four = densest.densest_subgraph(large_graph, exact=False, gap=1e-2, threads=4)
    assert (one.threads, four.threads) == (1, 4)
    for name in ["vertices", "fraction", "density", "upper_bound", "gap", "iterations", "stopped_by"]:
        assert getattr(one, name) == getattr(four, name), name


def test_the_time_limit_stops_with_the_best_set_so_far(large_graph):
    result = densest.densest_subgraph(large_graph, exact=False, gap=0, time_limit=0.3)
    assert result.stopped_by == "time"
    assert result.seconds >= 0.3
    assert result.iterations < 1000
    assert result.density == result.fraction[0] / result.fraction[1]
    assert result.density <= result.upper_bound and not result.optimal


def test_ctrl_c_raises_keyboard_interrupt_with_the_partial_result(large_graph):
    interrupt = threading.Timer(0.3, os.kill, (os.getpid(), signal.SIGINT))
    interrupt.start()
    try:
        with pytest.raises(KeyboardInterrupt) as raised:
            densest.densest_subgraph(large_graph, exact=False, gap=0, time_limit=120)
    finally:
        interrupt.cancel()
    partial = raised.value.partial_result
    assert isinstance(partial, densest.DensestResult)
    assert partial.stopped_by == "interrupt"
    assert 0 <= partial.iterations < 1000 and partial.seconds < 60
    assert partial.density == partial.fraction[0] / partial.fraction[1] and partial.vertices
    # The interpreter goes on as before.
    assert densest.densest_subgraph(K4_WITH_TAIL).fraction == (3, 2)


def test_ctrl_c_at_the_end_of_the_solve_keeps_the_finished_result():
    # The signal comes during the solve, at a stop check or after the last
    # one (ctrl_c_during). Either way the KeyboardInterrupt carries the
    # result: stopped there, or the finished one, proved optimal.
    rng = np.random.default_rng(5)
    graph = densest._core.graph_from_edge_array(rng.integers(0, 3000, size=(30_000, 2)))
    expected = densest.densest_subgraph(graph)
    endings = set()
    for ending in ctrl_c_during(lambda: densest.densest_subgraph(graph), "densest_subgraph"):
        if ending == "after the call":
            endings.add(ending)
            continue
        partial = ending.partial_result
        assert partial.stopped_by in ("interrupt", "optimal")
        assert partial.optimal == (partial.stopped_by == "optimal")
        if partial.optimal:
            assert (partial.fraction, partial.vertices) == (expected.fraction, expected.vertices)
        endings.add(partial.stopped_by)
    assert endings <= {"interrupt", "optimal", "after the call"}


def test_other_threads_run_while_it_solves(large_graph):
    window = {}

    def solve():
        window["start"] = time.monotonic()
        densest.densest_subgraph(large_graph, exact=False, gap=0, time_limit=1.0)
        window["end"] = time.monotonic()

    worker = threading.Thread(target=solve)
    worker.start()
    ticks = []
    while worker.is_alive():
        ticks.append(time.monotonic())
        time.sleep(0.001)
    worker.join()
    # With the lock held for the whole solve this thread would stand still
    # from its start to its end.
    middle = [t for t in ticks if window["start"] + 0.3 < t < window["end"] - 0.3]
    assert len(middle) > 10


def test_repr_shows_the_answer():
    text = repr(densest.densest_subgraph(K4_WITH_TAIL))
    assert text.startswith("DensestResult(density 3/2 = 1.5, ")
    assert "4 vertices ['a', 'b', 'c', 'd']" in text
    assert "stopped by" in text
    long = repr(densest.densest_subgraph([(v, u) for u in range(12) for v in range(u)]))
    assert "12 vertices [0, 1, 2, 3, 4, 5, 6, 7, ...]" in long


def test_the_stub_names_what_the_core_defines():
    stub = ast.parse((Path(densest.__file__).parent / "_core.pyi").read_text())
    stubbed = {node.name for node in stub.body if isinstance(node, (ast.FunctionDef, ast.ClassDef))}
    stubbed |= {node.target.id for node in stub.body if isinstance(node, ast.AnnAssign)}
    defined = {name for name in vars(densest._core) if not name.startswith("_") or name == "__version__"}
    assert stubbed == defined
    graph_stub = next(node for node in stub.body if isinstance(node, ast.ClassDef) and node.name == "Graph")
    members = {node.name for node in graph_stub.body if isinstance(node, ast.FunctionDef)}
    assert members == {name for name in vars(densest.Graph) if not name.startswith("_")}


def test_the_version_is_the_command_lines(cli):
    import subprocess

    printed = subprocess.run([cli, "--version"], capture_output=True, text=True, check=True).stdout
    assert printed == f"densest {densest.__version__}\n"
