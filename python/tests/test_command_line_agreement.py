"""The module and the command line on the shared real graphs: every input
kind gives the command line's density fraction, and the inputs that keep
the file's vertex numbering and edge order (the file itself, its edges as a
NumPy array) give the very same run: set, bounds and iteration count."""

from fractions import Fraction

import numpy as np
import pytest

import densest
from conftest import run_cli, shared_graph_names

# A looser target than the default keeps the largest graphs to seconds; it
# is the same on both sides.
GAP = 1e-3

NAMES = shared_graph_names()


@pytest.fixture(scope="module", params=NAMES or ["(no shared data)"])
def case(request, cli, shared_data):
    path = shared_data / f"{request.param}.txt"
    summary = run_cli(cli, path, "--gap", str(GAP))
    with open(path) as text:
        n, m = map(int, text.readline().split())
    edges = np.loadtxt(path, skiprows=1, dtype=np.int64, ndmin=2)
    assert edges.shape == (m, 2)
    return path, summary, n, edges


def same_run(result, summary):
    assert result.vertices == summary["vertices"]
    assert result.fraction == (summary["density_num"], summary["density_den"])
    assert result.density == summary["density"]
    assert result.upper_bound == summary["upper_bound"]
    assert result.iterations == summary["iterations"]
    assert result.stopped_by == summary["stopped_by"]


def test_file_read_by_the_module_runs_as_the_command_line(case):
    path, summary, _, _ = case
    same_run(densest.densest_subgraph(densest.read(path), gap=GAP), summary)


def test_numpy_edges_run_as_the_command_line(case):
    _, summary, _, edges = case
    same_run(densest.densest_subgraph(edges, gap=GAP), summary)


def as_sparse(edges, n):
    import scipy.sparse as sparse

    ones = np.ones(len(edges), dtype=np.int8)
    upper = sparse.coo_array((ones, (edges[:, 0], edges[:, 1])), shape=(n, n))
    return (upper + upper.T).tocsr()


def as_networkx(edges, n):
    import networkx as nx

    graph = nx.Graph()
    graph.add_nodes_from(range(n))
    graph.add_edges_from(edges.tolist())
    return graph


def as_pairs(edges, n):
    return [tuple(pair) for pair in edges.tolist()]


@pytest.mark.parametrize("convert", [as_sparse, as_networkx, as_pairs], ids=["scipy", "networkx", "pairs"])
def test_every_input_kind_finds_the_command_lines_density(case, convert):
    _, summary, n, edges = case
    result = densest.densest_subgraph(convert(edges, n), gap=GAP)
    assert result.fraction == (summary["density_num"], summary["density_den"])
    assert result.density == summary["density"]
    # The set itself has that density, counted here from the edges.
    inside = np.zeros(n, dtype=bool)
    inside[result.vertices] = True
    within = int(np.count_nonzero(inside[edges[:, 0]] & inside[edges[:, 1]]))
    assert Fraction(within, len(result.vertices)) == Fraction(*result.fraction)
