"""The module and the command line on the shared real graphs: every input
kind gives the command line's density fraction, and the inputs that keep
the file's vertex numbering and edge order (the file itself, its edges as a
NumPy array) give the very same run, in the exact mode and the certified
gap: set, fraction, bounds, optimal, how it stopped, iteration and round
counts. The default run (exact=True, no gap) is the command line's default
run, and never claims more than the known optimum. On small graphs, in
every mode, both call the same answers optimal."""

import warnings
from fractions import Fraction

import numpy as np
import pytest

import densest
from conftest import ground_truth, run_cli, shared_graph_names

# The certified gap only, with a looser target than the default: the largest
# graphs take seconds. The same on both sides.
GAP = 1e-3
CERTIFIED = {"exact": False, "gap": GAP}

NAMES = shared_graph_names()


@pytest.fixture(scope="module", params=NAMES or ["(no shared data)"])
def case(request, cli, shared_data):
    path = shared_data / f"{request.param}.txt"
    summary = run_cli(cli, path, "--gap", str(GAP))
    with open(path) as text:
        n, m = map(int, text.readline().split())
    edges = np.loadtxt(path, skiprows=1, dtype=np.int64, ndmin=2)
    assert edges.shape == (m, 2)
    return request.param, path, summary, n, edges


def same_run(result, summary):
    assert result.vertices == summary["vertices"]
    assert result.fraction == (summary["density_num"], summary["density_den"])
    assert result.density == summary["density"]
    assert result.upper_bound == summary["upper_bound"]
    assert result.gap == summary["gap"]
    assert result.optimal == summary["optimal"]
    assert result.iterations == summary["iterations"]
    assert result.rounds == summary["flow_rounds"]
    assert result.stopped_by == summary["stopped_by"]
    assert result.threads == summary["threads"]


def test_file_read_by_the_module_runs_as_the_command_line(case):
    _, path, summary, _, _ = case
    same_run(densest.densest_subgraph(densest.read(path), **CERTIFIED), summary)


def test_numpy_edges_run_as_the_command_line(case):
    _, _, summary, _, edges = case
    same_run(densest.densest_subgraph(edges, **CERTIFIED), summary)


def test_the_file_read_by_the_module_runs_the_command_lines_exact_mode(case, cli):
    _, path, _, _, _ = case
    same_run(densest.densest_subgraph(densest.read(path)), run_cli(cli, path))


def test_the_default_run_is_the_command_lines_and_claims_no_more_than_the_optimum(case, cli):
    name, path, _, _, edges = case
    summary = run_cli(cli, path)
    result = densest.densest_subgraph(edges)
    assert result.fraction == (summary["density_num"], summary["density_den"])
    assert result.vertices == summary["vertices"]
    assert result.optimal == summary["optimal"]
    assert (result.iterations, result.rounds, result.stopped_by) == (summary["iterations"], summary["flow_rounds"],
                                                                    summary["stopped_by"])
    assert (result.density, result.upper_bound, result.threads) == (summary["density"], summary["upper_bound"],
                                                                   summary["threads"])
    found, optimum = Fraction(*result.fraction), Fraction(*ground_truth()[name])
    # The bound is a double: at least the optimum rounded to the nearest.
    assert found <= optimum and optimum.numerator / optimum.denominator <= result.upper_bound
    if result.optimal:
        # The exact mode reports the largest densest set.
        assert found == optimum
        largest = (path.parent / "densest_sets" / f"{name}.txt").read_text().split()
        assert result.vertices == [int(v) for v in largest]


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
    _, _, summary, n, edges = case
    result = densest.densest_subgraph(convert(edges, n), **CERTIFIED)
    assert result.fraction == (summary["density_num"], summary["density_den"])
    assert result.density == summary["density"]
    # The set itself has that density, counted here from the edges.
    inside = np.zeros(n, dtype=bool)
    inside[result.vertices] = True
    within = int(np.count_nonzero(inside[edges[:, 0]] & inside[edges[:, 1]]))
    assert Fraction(within, len(result.vertices)) == Fraction(*result.fraction)


# Small graphs, where a bound can meet the density exactly: without edges
# every set has density 0 and so has every bound.
SMALL_GRAPHS = {
    "three vertices, no edge": ("3 0\n", True),
    "self-loops only": ("0 0\n1 1\n2 2\n", True),
    "one edge": ("0 1\n", False),
    "K4 with a tail": ("0 1\n0 2\n0 3\n1 2\n1 3\n2 3\n3 4\n4 5\n", False),
}

# Settings, and the command line's options for the same run.
MODES = {
    "exact": ({}, []),
    "exact, stopped before the cut": ({"time_limit": 1e-9}, ["--time-limit", "1e-9"]),
    "exact, cut beyond the memory budget": ({"memory_budget": 1024}, ["--memory-budget", "1K"]),
    "exact, fallback to frankwolfe": ({"memory_budget": 1024, "solver": "frankwolfe"},
                                      ["--memory-budget", "1K", "--solver", "frankwolfe"]),
    "fista-parallel": ({"exact": False}, ["--gap", "1e-4"]),
    "fista": ({"exact": False, "solver": "fista"}, ["--gap", "1e-4", "--solver", "fista"]),
    "frankwolfe": ({"exact": False, "solver": "frankwolfe"}, ["--gap", "1e-4", "--solver", "frankwolfe"]),
}


@pytest.mark.parametrize("settings, options", MODES.values(), ids=MODES.keys())
@pytest.mark.parametrize("text, edgeless", SMALL_GRAPHS.values(), ids=SMALL_GRAPHS.keys())
def test_both_call_the_same_answers_optimal(tmp_path, cli, text, edgeless, settings, options):
    path = tmp_path / "graph.txt"
    path.write_text(text)
    summary = run_cli(cli, path, *options)
    with warnings.catch_warnings():
        # The fallback's note; the command line's goes to its standard error.
        warnings.simplefilter("ignore", RuntimeWarning)
        result = densest.densest_subgraph(densest.read(path), **settings)
    same_run(result, summary)
    assert result.optimal == summary["optimal"]
    assert (result.vertices, result.fraction) == (summary["vertices"], (summary["density_num"], summary["density_den"]))
    assert (result.upper_bound, result.stopped_by) == (summary["upper_bound"], summary["stopped_by"])
    # Optimal means proved: by the cut, or by a bound that is the density
    # itself. Without edges, that holds in every mode, for the set of all
    # vertices (the largest densest set).
    proved_by_cut = result.stopped_by == "optimal"
    assert result.optimal == (proved_by_cut or Fraction(result.upper_bound) == Fraction(*result.fraction))
    if edgeless:
        assert result.optimal and result.vertices == [0, 1, 2]
