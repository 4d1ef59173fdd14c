"""The module in NetworkX's terms: densest.nx.densest_subgraph returns
``(density, set_of_nodes)`` as NetworkX's approximation does, with the
proved optimum, on every shared graph as an nx.Graph; the NetworkX backend
named densest where NetworkX dispatches (3.2 and later); the self-loops and
repeated pairs a result says were dropped; and the advice for a dense
adjacency matrix."""

from fractions import Fraction

import networkx as nx
import numpy as np
import pytest

import densest
import densest.nx
from conftest import K4_SET, K4_WITH_TAIL, ground_truth, run_cli, shared_graph_names

NAMES = shared_graph_names()

# NetworkX notes once that a second call on the same graph reuses its
# conversion to the backend's graph: expected here.
pytestmark = pytest.mark.filterwarnings("ignore:Note. conversions to backend graphs are saved to cache")


def nx_version():
    return tuple(int(part) for part in nx.__version__.split(".")[:2])


def backend_or_skip():
    if nx_version() < (3, 2):
        pytest.skip(f"NetworkX {nx.__version__} dispatches to no backends (3.2 and later do)")
    if "densest" not in nx.utils.backends.backends:
        pytest.skip("NetworkX does not see the package's metadata (its entry points) on sys.path")


def recounted_density(G, nodes):
    """The density of `nodes` counted by NetworkX, without self-loops."""
    H = G.subgraph(nodes).copy()
    H.remove_edges_from(nx.selfloop_edges(H))
    return Fraction(H.number_of_edges(), len(nodes))


@pytest.fixture(scope="module", params=NAMES or ["(no shared data)"])
def shared_nx(request, cli, shared_data):
    path = shared_data / f"{request.param}.txt"
    with open(path) as text:
        n, _ = map(int, text.readline().split())
    G = nx.Graph()
    G.add_nodes_from(range(n))
    G.add_edges_from(map(tuple, np.loadtxt(path, skiprows=1, dtype=np.int64, ndmin=2).tolist()))
    return request.param, path, G


def test_networkx_shape_gives_the_command_lines_optimum_on_every_shared_graph(shared_nx, cli):
    name, path, G = shared_nx
    density, nodes = densest.nx.densest_subgraph(G)
    assert type(density) is float and type(nodes) is set
    summary = run_cli(cli, path)
    optimum = Fraction(summary["density_num"], summary["density_den"])
    assert optimum == Fraction(*ground_truth()[name])
    assert density == summary["density"] == optimum.numerator / optimum.denominator
    assert nodes == set(summary["vertices"])
    assert recounted_density(G, nodes) == optimum


def test_backend_gives_the_optimum_on_every_shared_graph(shared_nx):
    backend_or_skip()
    name, _, G = shared_nx
    density, nodes = nx.approximation.densest_subgraph(G, backend="densest")
    assert recounted_density(G, nodes) == Fraction(*ground_truth()[name])
    assert (density, nodes) == densest.nx.densest_subgraph(G)


def labelled_k4_with_tail(graph_type=nx.Graph):
    G = graph_type()
    G.add_edges_from(K4_WITH_TAIL)
    return G


@pytest.mark.parametrize("iterations, method", [(1, None), (1, "fista"), (10, "greedy++"), (3, None)])
def test_the_solver_settings_are_accepted_and_change_nothing(iterations, method):
    assert densest.nx.densest_subgraph(labelled_k4_with_tail(), iterations, method=method) == (1.5, set(K4_SET))


@pytest.mark.parametrize("iterations, method, message", [
    (0, None, "iterations must be an integer >= 1"),
    (1.5, None, "iterations must be an integer >= 1"),
    (True, None, "iterations must be an integer >= 1"),
    (1, "greedy", "'greedy' is not a valid choice for method"),
])
def test_settings_networkx_refuses_are_refused(iterations, method, message):
    with pytest.raises(ValueError, match=message):
        densest.nx.densest_subgraph(labelled_k4_with_tail(), iterations, method=method)


@pytest.mark.parametrize("G", [nx.Graph(), nx.empty_graph(4), nx.Graph([(1, 1), (2, 2)])],
                         ids=["no nodes", "no edges", "only self-loops"])
def test_a_graph_without_edges_gives_networkxs_empty_answer(G):
    assert densest.nx.densest_subgraph(G) == (0.0, set())


@pytest.mark.parametrize("graph_type", [nx.DiGraph, nx.MultiGraph, nx.MultiDiGraph])
def test_directed_graphs_and_multigraphs_are_read_as_their_simple_graph(graph_type):
    G = labelled_k4_with_tail(graph_type)
    G.add_edges_from([("b", "a"), ("c", "a"), ("e", "f")])
    assert densest.nx.densest_subgraph(G) == (1.5, set(K4_SET))


def test_the_drop_in_reads_what_the_module_reads():
    # An array of ids, as densest.densest_subgraph takes it: the set holds ids.
    edges = np.array([[10 + "abcdef".index(u), 10 + "abcdef".index(v)] for u, v in K4_WITH_TAIL])
    assert densest.nx.densest_subgraph(edges) == (1.5, {10, 11, 12, 13})


# Each input has the K4 with a tail as its simple graph, and some extra
# records: (input, self-loops dropped, repeated pairs dropped).
def with_extras(graph_type, extra):
    G = labelled_k4_with_tail(graph_type)
    G.add_edges_from(extra)
    return G


DROPS = {
    "nx.Graph with self-loops": (with_extras(nx.Graph, [("a", "a"), ("f", "f"), ("b", "b")]), 3, 0),
    "nx.DiGraph both ways": (with_extras(nx.DiGraph, [("b", "a"), ("d", "c"), ("d", "d")]), 1, 2),
    "nx.MultiGraph parallel": (with_extras(nx.MultiGraph, [("a", "b"), ("a", "b"), ("e", "f")]), 0, 3),
    "pairs": (K4_WITH_TAIL + [("a", "a"), ("b", "a"), ("a", "b")], 1, 2),
    "none": (labelled_k4_with_tail(), 0, 0),
}


@pytest.mark.parametrize("graph, loops, repeated", DROPS.values(), ids=DROPS.keys())
def test_the_result_says_how_many_self_loops_and_repeated_pairs_were_dropped(graph, loops, repeated):
    result = densest.densest_subgraph(graph)
    assert (result.self_loops_dropped, result.repeated_pairs_dropped) == (loops, repeated)
    assert (result.vertices, result.fraction) == (K4_SET, (3, 2))
    # The edges and the subgraph leave out what was dropped.
    assert sorted(tuple(sorted(edge)) for edge in result.edges) == sorted(K4_WITH_TAIL[:6])
    if isinstance(graph, nx.Graph):
        H = result.subgraph(graph)
        assert Fraction(H.number_of_edges(), H.number_of_nodes()) == Fraction(3, 2)
    shown = repr(result)
    assert ("self-loop" in shown) == bool(loops) and ("repeated pair" in shown) == bool(repeated)


def test_drops_are_counted_in_a_read_file(tmp_path):
    path = tmp_path / "loops.txt"
    path.write_text("0 1\n1 2\n2 0\n1 1\n1 0\n2 2\n")
    result = densest.densest_subgraph(densest.read(path))
    assert (result.self_loops_dropped, result.repeated_pairs_dropped) == (2, 1)
    assert result.edges == [(0, 1), (0, 2), (1, 2)]
    named = tmp_path / "names.txt"
    named.write_text("ann bob\nbob cy\ncy ann\nbob bob\nbob ann\n")
    assert densest.densest_subgraph(densest.read(named)).edges == [("ann", "bob"), ("ann", "cy"), ("bob", "cy")]


def test_the_sets_edges_become_python_pairs_when_first_read(tmp_path):
    """A densest set may hold millions of edges, which most callers never
    look at: the call makes no Python pair of them, reading .edges makes
    them all, once."""
    import itertools
    import tracemalloc

    n = 300
    path = tmp_path / "clique.txt"
    path.write_text("".join(f"{u + 1000} {v + 1000}\n" for u, v in itertools.combinations(range(n), 2)))
    graph = densest.read(path)
    tracemalloc.start()
    try:
        result = densest.densest_subgraph(graph)
        call_peak = tracemalloc.get_traced_memory()[1]
        held = tracemalloc.get_traced_memory()[0]
        edges = result.edges
        pairs_size = tracemalloc.get_traced_memory()[0] - held
    finally:
        tracemalloc.stop()
    assert result.fraction == (n - 1, 2) and len(edges) == n * (n - 1) // 2
    assert sorted(edges) == [(u + 1000, v + 1000) for u, v in itertools.combinations(range(n), 2)]
    assert result.edges is edges
    # The pairs take megabytes; the call itself, without them, far less.
    assert call_peak < pairs_size / 4, (call_peak, pairs_size)


def test_the_readme_check_recounts_the_density_networkx_overcounts_with_loops():
    G = with_extras(nx.Graph, [("a", "a"), ("b", "b")])
    density, nodes = densest.nx.densest_subgraph(G)
    assert G.subgraph(nodes).number_of_edges() / len(nodes) == 2.0  # the self-loops counted
    assert recounted_density(G, nodes) == Fraction(3, 2) == density


@pytest.mark.parametrize("dtype", [np.float64, np.int64, np.uint8])
def test_a_dense_adjacency_matrix_is_refused_with_its_sparse_form_suggested(dtype):
    G = nx.karate_club_graph()
    with pytest.raises(ValueError, match=r"shape \(34, 34\).*scipy\.sparse\.csr_array\(A\)"):
        densest.densest_subgraph(nx.to_numpy_array(G, dtype=dtype))
    sparse = pytest.importorskip("scipy.sparse", reason="SciPy is not installed")
    suggested = densest.densest_subgraph(sparse.csr_array(nx.to_numpy_array(G, dtype=dtype)))
    assert suggested.fraction == (21, 8)


def test_a_two_by_two_array_is_still_two_edges():
    assert densest.densest_subgraph(np.array([[0, 1], [1, 2]])).fraction == (2, 3)


def test_the_backend_answers_nx_approximation_with_the_optimum():
    backend_or_skip()
    G = nx.karate_club_graph()
    G.add_edge(0, 0)  # a self-loop, counted by NetworkX's density and not here
    for method in ["fista", "greedy++"]:
        assert nx.approximation.densest_subgraph(G, backend="densest", method=method) == \
            densest.nx.densest_subgraph(G)
    density, nodes = nx.approximation.densest_subgraph(G, backend="densest")
    assert density == 21 / 8 and recounted_density(G, nodes) == Fraction(21, 8)
    assert nx.approximation.densest_subgraph(nx.Graph(), backend="densest") == (0.0, set())


def test_the_backend_converts_both_ways_and_says_what_it_cannot_run():
    G = labelled_k4_with_tail()
    G.add_node("lone")
    interface = densest.nx.backend_interface
    converted = interface.convert_from_nx(G, edge_attrs=None, name="densest_subgraph")
    assert converted.__networkx_backend__ == "densest"
    assert interface.densest_subgraph(converted) == (1.5, set(K4_SET))
    back = interface.convert_to_nx(converted)
    assert set(back.nodes) == set(G.nodes) and {frozenset(e) for e in back.edges} == {frozenset(e) for e in G.edges}
    assert interface.convert_to_nx((1.5, {"a"})) == (1.5, {"a"})
    assert interface.can_run("densest_subgraph", (G,), {}) is True
    assert "densest_subgraph only" in interface.can_run("pagerank", (G,), {})
    assert densest.nx.backend_info()["functions"].keys() == {"densest_subgraph"}
