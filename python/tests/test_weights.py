"""Weights through the module: every input form converts its weights
exactly (the graph's units and scale, the same as the command line reads
from a file of the same data), bad weights raise ValueError naming their
edge or vertex, weights a graph carries but the call does not ask for are
ignored with a warning, and the forms give the command line's answer on the
same data."""

import json
import re
import subprocess
import warnings
from decimal import Decimal
from fractions import Fraction

import networkx as nx
import numpy as np
import pytest
import scipy.sparse as sp

import densest
import densest.nx
from densest import _prepare


def weights(graph):
    """The graph's weights as exact fractions: {(u, v): w} over edges() (as
    the caller's labels when `labels` are given) and {u: a} for a > 0."""
    prepared, labels = graph
    scale, edge_units, vertex_units = prepared._weights()
    name = (lambda u: u) if labels is None else (lambda u: labels[u])
    edges = prepared.edges()
    edge_weights = {}
    for k, (u, v) in enumerate(edges):
        edge_weights[tuple(sorted((name(int(u)), name(int(v))), key=repr))] = Fraction(edge_units[k], scale)
    vertex_weights = {name(int(u)) if not prepared.named else u: Fraction(a, scale) for u, a in vertex_units}
    return edge_weights, vertex_weights


def test_networkx_attributes_with_their_defaults():
    G = nx.Graph()
    G.add_edge("a", "b", weight=0.5)
    G.add_edge("b", "c")  # no attribute: 1
    G.add_edge("c", "c", weight=2)  # a self-loop weighs its vertex
    G.nodes["a"]["prior"] = Decimal("0.125")
    edges, vertices = weights(_prepare(G, "weight", "prior"))
    assert edges == {("a", "b"): Fraction(1, 2), ("b", "c"): 1}
    assert vertices == {"a": Fraction(1, 8), "c": 2}
    assert _prepare(G, "weight", "prior")[0]._weights()[0] == 1000


def test_parallel_and_reversed_edges_add_up():
    M = nx.MultiDiGraph()
    M.add_edge(1, 2, w=1)
    M.add_edge(1, 2, w=2)
    M.add_edge(2, 1, w=0.25)
    assert weights(_prepare(M, "w"))[0] == {(1, 2): Fraction(13, 4)}


@pytest.mark.parametrize("value, exact", [
    (0.1, Fraction(1, 10)),
    (1e-3, Fraction(1, 1000)),
    (0.1 + 0.2, Fraction(30000000000000004, 10 ** 17)),
    (2.5e2, 250),
    (7, 7),
    (np.int64(9), 9),
    (np.float32(0.5), Fraction(1, 2)),
    (Decimal("1.50"), Fraction(3, 2)),
    (2 ** 62 - 1, 2 ** 62 - 1),
    (0, 0),
])
def test_a_weight_is_the_decimal_it_prints(value, exact):
    edges, _ = weights(_prepare(np.array([[0, 1]]), [value]))
    assert edges == {(0, 1): exact}


@pytest.mark.parametrize("dtype", [np.float16, np.float32, np.float64, np.longdouble])
def test_a_numpy_float_is_the_decimal_of_its_own_precision(dtype):
    # np.float32(0.7) prints 0.7; as a double it would be 0.699999988079071.
    values = np.array([0.7, 0.1, 2.5], dtype=dtype)
    exact = {(0, 1): Fraction(7, 10), (1, 2): Fraction(1, 10), (2, 3): Fraction(5, 2)}
    assert weights(_prepare(np.array([[0, 1], [1, 2], [2, 3]]), values))[0] == exact
    assert weights(_prepare(np.array([[0, 1], [1, 2], [2, 3]]), list(values)))[0] == exact
    A = sp.coo_array((values, ([0, 1, 2], [1, 2, 3])), shape=(4, 4)).tocsr()
    if A.dtype == dtype:  # SciPy keeps no float16 CSR matrix: its values become float32
        assert weights(_prepare(A, True))[0] == exact


def test_edge_arrays_pairs_and_matrices():
    assert weights(_prepare(np.array([[5, 6], [6, 7], [6, 5]]), [1, 0.5, 2])) == ({(5, 6): 3, (6, 7): Fraction(1, 2)}, {})
    assert weights(_prepare([("x", "y"), ("y", "z")], (3, 4))) == ({("x", "y"): 3, ("y", "z"): 4}, {})
    A = sp.csr_array(np.array([[0, 2.5, 0], [1, 0, 1], [0, 0, 4]]))
    assert weights(_prepare(A, True)) == ({(0, 1): Fraction(7, 2), (1, 2): 1}, {2: 4})


@pytest.mark.parametrize("graph, weight, message", [
    (np.array([[0, 1], [1, 2]]), [1, -2], "edge 1 (1, 2): weight '-2' is negative"),
    (np.array([[0, 1]]), [float("nan")], "edge 0 (0, 1): weight 'nan' is not a number (NaN)"),
    (np.array([[0, 1]]), [float("inf")], "edge 0 (0, 1): weight 'inf' is infinite"),
    (np.array([[0, 1]]), [True], "edge 0 (0, 1): weight True is a bool, not a number"),
    (np.array([[0, 1]]), [Fraction(1, 3)], "edge 0 (0, 1): weight Fraction(1, 3) is not an int, a float or a Decimal"),
    (np.array([[0, 1]]), ["2"], "edge 0 (0, 1): weight '2' is not an int, a float or a Decimal"),
    (np.array([[0, 1]]), [1e-19], "edge 0 (0, 1): weight '1e-19' has more than 18 decimals"),
    (np.array([[0, 1]]), [2 ** 62], "edge 0 (0, 1): weight '4611686018427387904' is too large"),
    (np.array([[0, 1], [1, 2]]), [2 ** 62 - 1, 1], "the weights add up to more than a graph may weigh"),
    (np.array([[0, 1], [1, 2]]), [1], "weight= gives 1 weights for the 2 edges"),
    ([("a", "b"), ("b", "c")], [1, Decimal("-0.5")], "edge 1 ('b', 'c'): weight '-0.5' is negative"),
    (sp.csr_array(np.array([[0, -1.0], [0, 0]])), True, "entry (0, 1): weight '-1.0' is negative"),
])
def test_bad_weights_name_their_edge(graph, weight, message):
    with pytest.raises(ValueError, match=r"^" + re.escape(message)):
        _prepare(graph, weight)


def test_bad_networkx_weights_name_the_edge_or_vertex():
    G = nx.path_graph(3)
    G.edges[1, 2]["weight"] = -1
    with pytest.raises(ValueError, match=r"^edge \(1, 2\): weight '-1' is negative"):
        _prepare(G, "weight")
    G.edges[1, 2]["weight"] = 1
    G.nodes[2]["prior"] = float("nan")
    with pytest.raises(ValueError, match=r"^vertex 2: weight 'nan' is not a number"):
        _prepare(G, "weight", "prior")


def test_weights_the_call_does_not_ask_for_are_ignored_with_a_warning():
    G = nx.Graph()
    G.add_edge(1, 2, weight=3)
    A = sp.csr_array(np.array([[0, 2.0], [0, 0]]))
    for graph in (G, A):
        with pytest.warns(UserWarning, match="are ignored"):
            prepared, _ = _prepare(graph)
        assert not prepared.weighted
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        _prepare(nx.path_graph(3))
        _prepare(sp.csr_array(np.array([[0, 1.0], [0, 0]])))


def test_weights_for_the_wrong_form_are_refused():
    with pytest.raises(TypeError):
        _prepare(np.array([[0, 1]]), "weight")
    with pytest.raises(TypeError):
        _prepare(sp.csr_array(np.array([[0, 1.0], [0, 0]])), "weight")
    with pytest.raises(TypeError):
        _prepare(np.array([[0, 1]]), None, "prior")


# ------------------------------------------------------- against the command line

EDGES = [(10, 11, "0.5"), (11, 12, "2"), (10, 12, "1e-3"), (12, 13, "0.25"), (11, 10, "1"), (13, 13, "3")]
PRIORS = {10: "0.125", 13: "1"}


@pytest.fixture()
def weighted_files(tmp_path):
    graph = tmp_path / "weighted.csv"
    graph.write_text("source,target,time,weight\n" + "".join(f"{u},{v},0,{w}\n" for u, v, w in EDGES))
    priors = tmp_path / "priors.txt"
    priors.write_text("".join(f"{u} {a}\n" for u, a in PRIORS.items()))
    return graph, priors


def in_memory_forms():
    G = nx.MultiGraph()
    for u, v, w in EDGES:
        G.add_edge(u, v, weight=Decimal(w))
    for u, a in PRIORS.items():
        G.nodes[u]["prior"] = float(a)
    return {
        "networkx": (G, {"weight": "weight", "vertex_weight": "prior"}),
        "array": (np.array([(u, v) for u, v, _ in EDGES]), {"weight": [float(w) for _, _, w in EDGES]}),
        "pairs": ([(u, v) for u, v, _ in EDGES], {"weight": [Decimal(w) for _, _, w in EDGES]}),
    }


def test_every_form_reads_the_weights_the_file_holds(weighted_files):
    graph, priors = weighted_files
    read = densest.read(graph, weighted=True, weight_column="weight", vertex_weights=priors)
    assert read.weighted
    expected_edges, expected_vertices = weights((read, None))
    for name, (data, options) in in_memory_forms().items():
        edges, vertices = weights(_prepare(data, options["weight"], options.get("vertex_weight")))
        assert edges == expected_edges, name
        if name == "networkx":
            assert vertices == expected_vertices
        else:
            assert vertices == {13: 3}  # the self-loop alone
    assert expected_vertices == {10: Fraction(1, 8), 13: 4}


def outcome_of(call):
    """('solved', vertices, fraction) or ('refused', message)."""
    try:
        result = call()
    except ValueError as error:
        return ("refused", str(error).split(": ")[-1])
    return ("solved", sorted(result.vertices), result.fraction)


def cli_outcome(cli, *arguments):
    """The command line's outcome in the form of outcome_of."""
    done = subprocess.run([cli, "--json", "--silent", "--weighted", *map(str, arguments)], capture_output=True,
                          text=True)
    if done.returncode != 0:
        assert done.returncode == 1 and done.stdout == "", done.stderr
        return ("refused", done.stderr.rstrip("\n").split(": ")[-1])
    summary = json.loads(done.stdout)
    return ("solved", sorted(int(v) for v in summary["vertices"]), (summary["density_num"], summary["density_den"]))


def test_every_form_gives_the_command_lines_answer(cli, weighted_files):
    graph, priors = weighted_files
    expected = cli_outcome(cli, "--weight-column", "weight", "--vertex-weights", priors, graph)
    # 13 alone: its self-loop 3 and its prior 1.
    assert expected == ("solved", [13], (4, 1))
    G, options = in_memory_forms()["networkx"]
    assert outcome_of(lambda: densest.densest_subgraph(G, **options)) == expected
    read = densest.read(graph, weighted=True, weight_column=4, vertex_weights=priors)
    assert outcome_of(lambda: densest.densest_subgraph(read)) == expected
    for name, (data, options) in in_memory_forms().items():
        if name != "networkx":
            without_priors = cli_outcome(cli, "--weight-column", "weight", graph)
            assert without_priors == ("solved", [13], (3, 1))
            assert outcome_of(lambda: densest.densest_subgraph(data, weight=options["weight"])) == without_priors


def test_the_networkx_drop_in_takes_weight(cli, weighted_files):
    graph, _ = weighted_files
    expected = cli_outcome(cli, "--weight-column", "weight", graph)
    G, _ = in_memory_forms()["networkx"]
    density, nodes = densest.nx.densest_subgraph(G, weight="weight")
    assert expected[0] == "solved"
    assert nodes == set(expected[1])
    assert density == expected[2][0] / expected[2][1]


def test_read_refuses_a_weight_column_without_weighted(weighted_files):
    graph, _ = weighted_files
    with pytest.raises(ValueError, match="weight_column"):
        densest.read(graph, weight_column="weight")
    with pytest.raises(ValueError, match=r"line 2: weight 'x' is not a decimal number"):
        bad = graph.parent / "bad.txt"
        bad.write_text("1 2 1\n2 3 x\n")
        densest.read(bad, weighted=True)
