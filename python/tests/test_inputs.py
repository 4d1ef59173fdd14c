"""Every kind of input the module takes, on small graphs with known answers:
the set comes back in the caller's labels, whatever they are, and the
graph is made simple and undirected as the command line makes it."""

import networkx as nx
import numpy as np
import pytest
import scipy.sparse as sparse

import densest
from conftest import K4_SET, K4_WITH_TAIL, run_cli

# The K4 with a tail, numbered a..f -> 0..5.
K4_NUMBERED = np.array([["abcdef".index(x) for x in pair] for pair in K4_WITH_TAIL], dtype=np.int64)


def strided_from_rows_of_four():
    # Columns 0 and 2 of a wider array: a view with a row stride of 4 items.
    wide = np.zeros((len(K4_NUMBERED), 4), dtype=np.int32)
    wide[:, 0] = K4_NUMBERED[:, 0]
    wide[:, 2] = K4_NUMBERED[:, 1]
    return wide[:, ::2]


def sparse_upper(matrix_type):
    u, v = K4_NUMBERED[:, 0], K4_NUMBERED[:, 1]
    return matrix_type((np.ones(len(u)), (u, v)), shape=(6, 6))


def sparse_symmetric_csr():
    upper = sparse_upper(sparse.coo_matrix)
    return (upper + upper.T).tocsr()


INTEGER_KINDS = {
    "int64 array": lambda: K4_NUMBERED,
    "uint8 array": lambda: K4_NUMBERED.astype(np.uint8),
    "int16 Fortran-order array": lambda: np.asfortranarray(K4_NUMBERED.astype(np.int16)),
    "transposed (2, m) array": lambda: np.ascontiguousarray(K4_NUMBERED.T).T,
    "strided view": strided_from_rows_of_four,
    "reversed rows": lambda: K4_NUMBERED[::-1],
    "memoryview": lambda: memoryview(K4_NUMBERED),
    "big-endian int64 array": lambda: K4_NUMBERED.astype(">i8"),
    "big-endian uint16 strided view": lambda: np.ascontiguousarray(K4_NUMBERED.astype(">u2").T).T,
    "scipy coo_matrix, one triangle": lambda: sparse_upper(sparse.coo_matrix),
    "scipy coo_array, one triangle": lambda: sparse_upper(sparse.coo_array),
    "scipy csr_matrix, symmetric": sparse_symmetric_csr,
    "scipy csc_array": lambda: sparse.csc_array(sparse_symmetric_csr()),
    "scipy lil_matrix": lambda: sparse.lil_matrix(sparse_symmetric_csr()),
    "networkx Graph of ints": lambda: nx.Graph(K4_NUMBERED.tolist()),
    "list of int pairs": lambda: K4_NUMBERED.tolist(),
}


@pytest.mark.parametrize("make", INTEGER_KINDS.values(), ids=INTEGER_KINDS.keys())
def test_every_integer_kind_finds_the_k4(make):
    result = densest.densest_subgraph(make())
    assert result.vertices == [0, 1, 2, 3]
    assert result.fraction == (3, 2)
    assert result.density == 1.5
    assert sorted(tuple(sorted(edge)) for edge in result.edges) == [(0, 1), (0, 2), (0, 3), (1, 2), (1, 3), (2, 3)]


LABELLED_KINDS = {
    "networkx Graph": lambda: nx.Graph(K4_WITH_TAIL),
    "networkx DiGraph, one direction": lambda: nx.DiGraph(K4_WITH_TAIL),
    "networkx DiGraph, both directions": lambda: nx.DiGraph(K4_WITH_TAIL + [(v, u) for u, v in K4_WITH_TAIL]),
    "networkx MultiGraph, parallel edges": lambda: nx.MultiGraph(K4_WITH_TAIL + K4_WITH_TAIL[:3]),
    "networkx MultiDiGraph with self-loops": lambda: nx.MultiDiGraph(K4_WITH_TAIL + [("a", "a"), ("f", "f")]),
    "list of pairs": lambda: list(K4_WITH_TAIL),
    "generator of pairs": lambda: (pair for pair in K4_WITH_TAIL),
    "pairs in both orientations": lambda: K4_WITH_TAIL + [(v, u) for u, v in K4_WITH_TAIL],
    "pairs as lists": lambda: [list(pair) for pair in K4_WITH_TAIL],
}


@pytest.mark.parametrize("make", LABELLED_KINDS.values(), ids=LABELLED_KINDS.keys())
def test_labels_come_back_as_given(make):
    graph = make()
    result = densest.densest_subgraph(graph)
    assert result.vertices == K4_SET
    assert result.fraction == (3, 2)
    # The set's edges, each once, in the caller's labels.
    assert sorted(tuple(sorted(edge)) for edge in result.edges) == sorted(K4_WITH_TAIL[:6])
    if isinstance(graph, nx.Graph):
        H = result.subgraph(graph)
        assert (sorted(H.nodes), H.number_of_edges()) == (K4_SET, 6)


def test_labels_of_any_hashable_type_come_back_as_given():
    # The K4 on four labels of four types, with the tail on tuples.
    labels = ["a", (1, 2), 3.5, frozenset({7})]
    pairs = [(labels[i], labels[j]) for i in range(4) for j in range(i + 1, 4)]
    pairs += [(labels[3], ("tail", 1)), (("tail", 1), ("tail", 2))]
    result = densest.densest_subgraph(pairs)
    assert result.vertices == labels
    for vertex, label in zip(result.vertices, labels):
        assert type(vertex) is type(label)


def test_networkx_nodes_come_back_in_node_order():
    graph = nx.Graph()
    graph.add_nodes_from(["d", "c", "b", "a", "e", "f"])
    graph.add_edges_from(K4_WITH_TAIL)
    assert densest.densest_subgraph(graph).vertices == ["d", "c", "b", "a"]


def test_tuple_nodes_of_a_grid():
    # The 3 x 3 grid: 12 edges on 9 vertices, the whole grid is densest (4/3).
    grid = nx.grid_2d_graph(3, 3)
    result = densest.densest_subgraph(grid)
    assert result.vertices == list(grid)
    assert result.fraction == (4, 3)


@pytest.mark.parametrize("dtype", [np.int64, np.int32, np.int8], ids=["int64", "int32", "int8"])
def test_negative_ids_are_labels(dtype):
    ids = np.array([-3, -1, 0, 100, 17, 5], dtype=dtype)  # a..f
    result = densest.densest_subgraph(ids[K4_NUMBERED])
    assert result.vertices == sorted(ids[:4].tolist())
    assert all(type(v) is int for v in result.vertices)


def test_ids_far_apart_and_beyond_int64():
    ids = np.array([2**64 - 1, 2**63, 12, 2**40, 0, 1], dtype=np.uint64)
    result = densest.densest_subgraph(ids[K4_NUMBERED])
    assert result.vertices == sorted(int(x) for x in ids[:4])


def test_ids_that_do_not_occur_are_never_reported():
    # Ids 0..4 are below the largest, 5, but are no vertex of the caller's.
    assert densest.densest_subgraph(np.array([[5, 5]])).vertices == [5]
    assert densest.densest_subgraph(np.array([[3, 9]])).vertices == [3, 9]


EDGELESS = {
    "networkx, three isolated nodes": (lambda: nx.empty_graph(["x", "y", "z"]), ["x", "y", "z"]),
    "networkx, a self-loop only": (lambda: nx.Graph([("x", "x")]), ["x"]),
    "pairs, a self-loop only": (lambda: [(7, 7)], [7]),
    "array, a self-loop only": (lambda: np.array([[7, 7]]), [7]),
    "scipy, a diagonal": (lambda: sparse.eye(3, format="csr"), [0, 1, 2]),
}


@pytest.mark.parametrize("make, vertices", EDGELESS.values(), ids=EDGELESS.keys())
def test_a_graph_without_edges_has_density_zero_proved(make, vertices):
    result = densest.densest_subgraph(make())
    assert result.vertices == vertices
    assert result.fraction == (0, 1)
    assert result.density == 0.0
    assert result.upper_bound == 0.0
    assert result.optimal


@pytest.mark.parametrize("text, options", [("3 0\n", []), ("7 7\n", ["--format", "edgelist"])],
                         ids=["native without edges", "edge list of a self-loop"])
def test_graphs_without_edges_as_the_command_line(tmp_path, cli, text, options):
    path = tmp_path / "graph.txt"
    path.write_text(text)
    summary = run_cli(cli, path, *options)
    fmt = options[1] if options else "auto"
    result = densest.densest_subgraph(densest.read(path, format=fmt))
    assert result.vertices == summary["vertices"]
    assert result.fraction == (summary["density_num"], summary["density_den"])


def test_read_reports_how_the_file_was_made_simple(tmp_path):
    # A SNAP-style list: a comment, the K4 with one edge repeated reversed, a self-loop.
    path = tmp_path / "graph.txt"
    path.write_text("# K4\n10 20\n10 30\n10 40\n20 30\n20 40\n30 40\n40 10\n30 30\n")
    graph = densest.read(path)
    assert (graph.n, graph.m, graph.format) == (4, 6, "edge list")
    assert (graph.records, graph.self_loops_dropped, graph.repeated_pairs_dropped, graph.comment_lines) == (8, 1, 1, 1)
    assert graph.edges().tolist() == [[10, 20], [10, 30], [10, 40], [20, 30], [20, 40], [30, 40]]
    assert densest.densest_subgraph(graph).vertices == [10, 20, 30, 40]


@pytest.mark.parametrize("text, fmt, n, m",
                         [(b"10 20\r10 30\r10 40\r20 30\r\r20 40\r30 40\r40 50\r", "auto", 5, 7),
                          (b"4 6\r\n1 2\r\n1 3\r\n1 4\r\n2 3\r\n2 4\r\n3 4\r\n", "snap", 4, 6)],
                         ids=["lone CR line ends", "a count line under snap"])
def test_read_takes_the_lines_the_command_line_takes(tmp_path, cli, text, fmt, n, m):
    path = tmp_path / "graph.txt"
    path.write_bytes(text)
    graph = densest.read(path, format=fmt)
    summary = run_cli(cli, path, "--format", fmt)
    assert (graph.n, graph.m, graph.records) == (n, m, m) == (summary["n"], summary["m"], summary["records"])
    assert densest.densest_subgraph(graph).vertices == summary["vertices"]


def test_read_takes_gzip_and_matrix_market(tmp_path):
    import gzip

    path = tmp_path / "graph.mtx.gz"
    entries = "".join(f"{u + 1} {v + 1}\n" for u, v in K4_NUMBERED.tolist())
    with gzip.open(path, "wt") as out:
        out.write(f"%%MatrixMarket matrix coordinate pattern symmetric\n6 6 {len(K4_NUMBERED)}\n{entries}")
    graph = densest.read(path)
    assert (graph.format, graph.gzip, graph.n, graph.m) == ("Matrix Market", True, 6, 8)
    assert densest.densest_subgraph(graph).vertices == [1, 2, 3, 4]  # 1-based, as the command line writes them


def test_a_read_only_array_is_read_in_place():
    edges = K4_NUMBERED.copy()
    edges.flags.writeable = False
    assert densest.densest_subgraph(edges).vertices == [0, 1, 2, 3]


def test_read_keeps_vertex_names(tmp_path, cli):
    path = tmp_path / "named.txt"
    path.write_text("".join(f"{u} {v}\n" for u, v in K4_WITH_TAIL))
    graph = densest.read(path)
    assert graph.named and (graph.n, graph.m) == (6, 8)
    assert graph.edges()[:3] == [("a", "b"), ("a", "c"), ("a", "d")]
    result = densest.densest_subgraph(graph)
    assert result.vertices == K4_SET == run_cli(cli, path)["vertices"]


def test_read_takes_bin32(tmp_path):
    path = tmp_path / "graph.bin"
    path.write_bytes(K4_NUMBERED.astype("<u4").tobytes())
    graph = densest.read(path, format="bin32")
    assert (graph.format, graph.n, graph.m, graph.named) == ("bin32", 6, 8, False)
    assert densest.densest_subgraph(graph).vertices == [0, 1, 2, 3]


def karate_name(v):
    return "Mr Hi" if v == 0 else "Officer" if v == 33 else f"Member {v + 1}"


def test_the_karate_club_as_pythons_csv_writes_it(tmp_path, cli, shared_data):
    # csv's defaults: a header, commas, names with blanks unquoted, CRLF line ends.
    import csv

    lines = (shared_data / "karate.txt").read_text().split("\n")[1:]
    path = tmp_path / "karate.csv"
    with open(path, "w", newline="") as out:
        writer = csv.writer(out)
        writer.writerow(["source", "target"])
        for line in lines:
            if line.strip():
                u, v = map(int, line.split())
                writer.writerow([karate_name(u), karate_name(v)])
    graph = densest.read(path)
    assert (graph.n, graph.m, graph.named) == (34, 78, True)
    assert (graph.delimiter, graph.first_line, graph.column_names) == (",", "column names", ["source", "target"])
    result = densest.densest_subgraph(graph)
    assert result.fraction == (21, 8) and result.optimal
    summary = run_cli(cli, path)
    assert (summary["n"], summary["m"], summary["density_num"], summary["density_den"]) == (34, 78, 21, 8)
    assert result.vertices == summary["vertices"]


# Files and reading settings: the module reads each as the command line does.
READ_SETTINGS = {
    "names with blanks under a header": ("source,target\nMr Hi,Member 2\nMr Hi,Member 3\nMember 2,Member 3\n", {}),
    "unknown column names": ("author,coauthor\nann,bob\nbob,cy\ncy,ann\n", {}),
    "column names with blanks": ("Character A,Character B\nann,bob\nbob,cy\ncy,ann\n", {}),
    "a weight column named": ("name1,name2,weight\nann,bob,1\nbob,cy,2.5\ncy,ann,3\n", {}),
    "tab-separated, trimmed": ("Mr Hi \t Member 2\nMr Hi\tMember 3 \nMember 2\tMember 3\n", {}),
    "semicolons": ("Smith, Ann;Lee\nLee;Kim\nKim;Smith, Ann\n", {}),
    "blank delimiter given": ("a,1 b,2\nb,2 c,3\nc,3 a,1\n", {"delimiter": "blank"}),
    "tab delimiter given": ("a, 1\tb, 2\nb, 2\tc, 3\nc, 3\ta, 1\n", {"delimiter": "tab"}),
    "header yes over ids": ("1 2\n10 20\n20 30\n30 10\n", {"header": "yes"}),
    "header no over usual names": ("source,target\nann,bob\nbob,cy\ncy,ann\n", {"header": "no"}),
    "blank-separated ids": ("10 20\n20 30\n30 10\n", {}),
}


@pytest.mark.parametrize("text, settings", READ_SETTINGS.values(), ids=READ_SETTINGS.keys())
def test_read_settings_as_the_command_line(tmp_path, cli, text, settings):
    path = tmp_path / "graph.txt"
    path.write_text(text)
    options = [part for key, value in settings.items() for part in (f"--{key}", value)]
    summary = run_cli(cli, path, *options)
    graph = densest.read(path, **settings)
    assert (graph.n, graph.m, graph.records) == (summary["n"], summary["m"], summary["records"])
    assert (graph.delimiter, graph.first_line, graph.column_names) == (
        summary["delimiter"], summary["first_line"], summary["column_names"])
    assert densest.densest_subgraph(graph).vertices == summary["vertices"]


def test_other_inputs_have_no_delimiter_or_first_line(tmp_path):
    path = tmp_path / "native.txt"
    path.write_text("3 2\n0 1\n1 2\n")
    for graph in (densest.read(path), densest._core.graph_from_edge_array(K4_NUMBERED)):
        assert (graph.delimiter, graph.first_line, graph.column_names) == (None, None, None)
