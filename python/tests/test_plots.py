"""The plot scripts of tools/: a found set drawn as a graph (small set) or
as an adjacency matrix (large set), and a convergence plot of an exact run,
each a valid PNG of a sensible size; and the set plot's one-line errors."""

import os
import struct
import subprocess
import sys

import pytest

from conftest import ROOT

TOOLS = ROOT / "tools"


@pytest.fixture(scope="module", autouse=True)
def matplotlib_or_skip():
    pytest.importorskip("matplotlib", reason=f"matplotlib is not installed for {sys.executable} "
                                             "(Debian: python3-matplotlib)")
    pytest.importorskip("networkx", reason=f"networkx is not installed for {sys.executable} "
                                           "(Debian: python3-networkx)")


def run_tool(script, *arguments):
    environment = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path))
    return subprocess.run([sys.executable, str(TOOLS / script), *map(str, arguments)], capture_output=True,
                          text=True, env=environment, stdin=subprocess.DEVNULL)


def png_size(path):
    """(width, height) of a PNG, checking its signature and header chunk."""
    data = path.read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    assert data[12:16] == b"IHDR" and data[-8:-4] == b"IEND"
    return struct.unpack(">II", data[16:24])


def densest_set(cli, graph, tmp_path):
    found = tmp_path / "set.txt"
    done = subprocess.run([cli, "--quiet", "--output", str(found), str(graph)], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    return found


def clique_in_sparse_graph(path, clique, others):
    # A clique on 0 .. clique-1, and a path through the other vertices with
    # one edge into the clique each: the clique is the densest set.
    edges = [(u, v) for u in range(clique) for v in range(u + 1, clique)]
    edges += [(v, v + 1) for v in range(clique, clique + others - 1)]
    edges += [(v, v % clique) for v in range(clique, clique + others)]
    path.write_text("".join(f"{u} {v}\n" for u, v in edges))
    return path


@pytest.mark.parametrize("clique, others", [(6, 20), (90, 300)], ids=["small set drawn", "large set as matrix"])
def test_the_set_plot_draws_a_png(cli, tmp_path, clique, others):
    graph = clique_in_sparse_graph(tmp_path / "graph.txt", clique, others)
    found = densest_set(cli, graph, tmp_path)
    assert len(found.read_text().split()) == clique
    image = tmp_path / "set.png"
    done = run_tool("plot_set.py", "-o", image, graph, found)
    assert done.returncode == 0, done.stderr
    width, height = png_size(image)
    assert 400 <= width <= 4000 and 400 <= height <= 4000
    assert image.stat().st_size > 10_000
    assert not (tmp_path / "set.png.part").exists()


def test_the_set_plot_reads_a_set_of_names(cli, tmp_path):
    graph = tmp_path / "named.txt"
    graph.write_text("alice,bob\nalice,carol\nbob,carol\ncarol,dave\n")
    found = densest_set(cli, graph, tmp_path)
    image = tmp_path / "named.png"
    done = run_tool("plot_set.py", "-o", image, graph, found)
    assert done.returncode == 0, done.stderr
    png_size(image)


@pytest.mark.parametrize("members, message", [
    ("0\n1\n99\n", "vertex 99 is not in"),
    ("0\nzero\n", "line 2: not a vertex id: 'zero'"),
    ("0\n1\n0\n", "a vertex is listed twice"),
    ("\n", "the set holds no vertices"),
])
def test_a_set_that_does_not_fit_the_graph_is_one_line_error(tmp_path, members, message):
    graph = clique_in_sparse_graph(tmp_path / "graph.txt", 5, 5)
    wrong = tmp_path / "wrong.txt"
    wrong.write_text(members)
    image = tmp_path / "wrong.png"
    done = run_tool("plot_set.py", "-o", image, graph, wrong)
    assert done.returncode == 1 and done.stdout == ""
    assert done.stderr.startswith("plot_set.py: ") and message in done.stderr and done.stderr.count("\n") == 1
    assert not image.exists()


def test_the_convergence_plot_of_an_exact_run_is_drawn(cli, tmp_path):
    graph = clique_in_sparse_graph(tmp_path / "graph.txt", 8, 30)
    trace = tmp_path / "trace.csv"
    done = subprocess.run([cli, "--quiet", "--trace", str(trace), str(graph)], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    assert trace.read_text().splitlines()[-1].endswith(",0")  # the proof: gap 0
    image = tmp_path / "convergence.png"
    done = run_tool("plot_traces.py", "-o", image, trace)
    assert done.returncode == 0, done.stderr
    width, height = png_size(image)
    assert width >= 400 and height >= 400
