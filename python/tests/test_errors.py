"""Input and settings that cannot be used raise Python exceptions (with the
command line's messages where it has one), and never take the interpreter
down."""

import math
import os
import subprocess
import sys

import networkx as nx
import numpy as np
import pytest
import scipy.sparse as sparse

import densest
from conftest import K4_WITH_TAIL, cli_error

NO_VERTICES = "the input holds no vertices"

BAD_GRAPHS = {
    "empty list": ([], ValueError, NO_VERTICES),
    "empty networkx graph": (nx.Graph(), ValueError, NO_VERTICES),
    "empty (0, 2) array": (np.zeros((0, 2), dtype=np.int64), ValueError, NO_VERTICES),
    "empty sparse matrix": (sparse.csr_matrix((0, 0)), ValueError, NO_VERTICES),
    "one-dimensional array": (np.arange(6), ValueError, r"shape \(m, 2\), not \(6,\)"),
    "(m, 3) array": (np.zeros((4, 3), dtype=np.int64), ValueError, r"not \(4, 3\)"),
    "(2, m) array": (np.zeros((2, 5), dtype=np.int64), ValueError, r"transpose \(\.T\)"),
    "float array": (np.zeros((3, 2)), ValueError, "integer dtype, not float64"),
    "bool array": (np.zeros((3, 2), dtype=bool), ValueError, "integer dtype, not bool"),
    "big-endian memoryview": (memoryview(np.zeros((3, 2), dtype=">i8")), ValueError,
                              "an edge buffer other than a NumPy array must be in the machine's byte order"),
    "float memoryview": (memoryview(np.zeros((3, 2))), ValueError, "integer values"),
    "non-square matrix": (sparse.csr_matrix((3, 4)), ValueError, "the matrix is 3 x 4; a graph needs a square one"),
    "a triple": ([(1, 2), (1, 2, 3)], ValueError, r"item 1 of the edges is not a pair: \(1, 2, 3\)"),
    "a string of two letters": (["ab"], ValueError, "item 0 of the edges is not a pair: 'ab'"),
    "a number": ([(1, 2), 3], ValueError, "item 1 of the edges is not a pair: 3"),
    "an unhashable label": ([([1], 2)], TypeError, "unhashable"),
    "an int": (42, TypeError, "not int"),
    "a string": ("0 1", TypeError, "not str"),
    "None": (None, TypeError, "not NoneType"),
}


@pytest.mark.parametrize("graph, error, message", BAD_GRAPHS.values(), ids=BAD_GRAPHS.keys())
def test_bad_graphs_raise(graph, error, message):
    with pytest.raises(error, match=message):
        densest.densest_subgraph(graph)


BAD_SETTINGS = {
    "unknown solver": ({"solver": "simplex"}, "unknown solver 'simplex' \\(fista, fista-parallel, frankwolfe\\)"),
    "no threads": ({"threads": 0}, "threads needs a whole number from 1 to 1024, not 0"),
    "too many threads": ({"threads": 1025}, "threads needs a whole number from 1 to 1024, not 1025"),
    "negative gap": ({"gap": -1e-3}, "gap needs a relative gap from 0 to 1, not -0.001"),
    "gap NaN": ({"gap": math.nan}, "gap needs a relative gap from 0 to 1, not nan"),
    "gap infinite": ({"gap": math.inf}, "gap needs a relative gap from 0 to 1, not inf"),
    "time limit 0": ({"time_limit": 0}, "time_limit needs a number of seconds above 0, not 0"),
    "negative time limit": ({"time_limit": -2.5}, "time_limit needs a number of seconds above 0, not -2.5"),
}


@pytest.mark.parametrize("settings, message", BAD_SETTINGS.values(), ids=BAD_SETTINGS.keys())
def test_bad_settings_raise_value_error(settings, message):
    with pytest.raises(ValueError, match=message):
        densest.densest_subgraph(K4_WITH_TAIL, **settings)


@pytest.mark.parametrize("settings", [{"gap": "small"}, {"threads": 2.5}, {"solver": 3}],
                         ids=["gap as text", "threads as float", "solver as number"])
def test_settings_of_the_wrong_type_raise_type_error(settings):
    with pytest.raises(TypeError):
        densest.densest_subgraph(K4_WITH_TAIL, **settings)


def test_settings_are_keywords_only():
    with pytest.raises(TypeError):
        densest.densest_subgraph(K4_WITH_TAIL, True)


BAD_FILES = {
    "edge list with an open quote": ('0 1\n"a b\n', "auto"),
    "edge list with one field": ("0 1\n2\n", "edgelist"),
    "comma file with a line without a comma": ("a,b\nb,c\nc d\n", "auto"),
    "more fields than a record has": ("0 1\n" + " ".join(map(str, range(20))) + "\n", "auto"),
    "native endpoint out of range": ("3 2\n0 1\n1 5\n", "native"),
    "native list ends early": ("3 4\n0 1\n1 2\n", "native"),
    "matrix market not square": ("%%MatrixMarket matrix coordinate pattern general\n3 4 1\n1 2\n", "mtx"),
    "matrix market bad banner": ("%%MatrixMarket matrix array real general\n3 3\n", "auto"),
    "no vertices": ("# nothing\n", "auto"),
    "gzip cut short": (None, "auto"),
    "bin32 of 13 bytes": (b"\0" * 13, "bin32"),
}


def write_bad_file(path, text):
    if text is None:
        import gzip

        path.write_bytes(gzip.compress(b"0 1\n1 2\n" * 1000)[:40])
    elif isinstance(text, bytes):
        path.write_bytes(text)
    else:
        path.write_text(text)


@pytest.mark.parametrize("text, fmt", BAD_FILES.values(), ids=BAD_FILES.keys())
def test_bad_files_raise_the_command_lines_message(tmp_path, cli, text, fmt):
    path = tmp_path / "bad.txt"
    write_bad_file(path, text)
    expected = cli_error(cli, path, "--format", fmt)
    with pytest.raises(ValueError) as raised:
        densest.read(path, format=fmt)
    assert str(raised.value) == expected


BAD_READ_SETTINGS = {
    "delimiter": ({"delimiter": "|"}, r"unknown delimiter '\|' \(',', tab, ';', blank, auto\)"),
    "header": ({"header": "maybe"}, r"unknown header 'maybe' \(yes, no, auto\)"),
    "delimiter of a native file": ({"format": "native", "delimiter": ","},
                                   r"delimiter and header need an edge list \(format 'auto', 'edgelist' or 'snap'\)"),
}


@pytest.mark.parametrize("settings, message", BAD_READ_SETTINGS.values(), ids=BAD_READ_SETTINGS.keys())
def test_read_refuses_unknown_settings(tmp_path, settings, message):
    path = tmp_path / "g.txt"
    path.write_text("0 1\n")
    with pytest.raises(ValueError, match=message):
        densest.read(path, **settings)


def test_read_refuses_an_unknown_format(tmp_path):
    path = tmp_path / "g.txt"
    path.write_text("0 1\n")
    with pytest.raises(ValueError, match=r"unknown format 'graphml' \(auto, native, edgelist, snap, mtx, bin32, bin32w\)"):
        densest.read(path, format="graphml")


def test_files_that_cannot_be_opened_raise_os_errors(tmp_path):
    with pytest.raises(FileNotFoundError):
        densest.read(tmp_path / "missing.txt")
    with pytest.raises(IsADirectoryError):
        densest.read(tmp_path)
    if os.geteuid() != 0:
        locked = tmp_path / "locked.txt"
        locked.write_text("0 1\n")
        locked.chmod(0)
        with pytest.raises(PermissionError):
            densest.read(locked)


def test_index_columns_out_of_range_are_refused():
    # The core's own entry for numbered vertices (the sparse and NetworkX
    # paths): an index outside [0, n) names its row.
    first = np.array([0, 1, 2], dtype=np.int32)
    second = np.array([1, 2, 3], dtype=np.int32)
    with pytest.raises(ValueError, match=r"row 2: vertex index 3 is outside \[0, 3\)"):
        densest._core.graph_from_indices(first, second, 3)
    with pytest.raises(ValueError, match=r"row 0: vertex index -1 is outside"):
        densest._core.graph_from_indices(-second, first, 4)


def available_memory_bytes():
    with open("/proc/meminfo") as info:
        for line in info:
            if line.startswith("MemAvailable:"):
                return int(line.split()[1]) * 1024
    return None


def test_a_graph_beyond_the_memory_raises_memory_error():
    # 2^31 - 1 vertices need more than 40 GB just to be made simple.
    available = available_memory_bytes()
    if available is None or available > 40e9:
        pytest.skip("this machine might have the memory for it")
    n = 2**31 - 1
    matrix = sparse.coo_matrix(([1], ([0], [n - 1])), shape=(n, n))
    with pytest.raises(MemoryError, match="out of memory"):
        densest.densest_subgraph(matrix)


def test_more_vertices_than_32_bits_hold_are_refused():
    n = 2**31
    matrix = sparse.coo_matrix(([1], ([0], [1])), shape=(n, n))
    with pytest.raises(ValueError, match="at most 2147483647"):
        densest.densest_subgraph(matrix)


# The opening of a fresh interpreter with NumPy loaded whose address space
# is then capped: address_space() is what it holds.
LIMITED_INTERPRETER = r"""
import resource, sys
import numpy
import densest

def address_space():
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmSize:"):
                return int(line.split()[1]) * 1024
"""

# Run in a fresh interpreter with NumPy loaded: its address space is capped
# at what it holds plus a margin, densest.read() reads the file, and the
# interpreter prints how the call ended and goes on.
UNDER_A_LIMIT = LIMITED_INTERPRETER + r"""
limit = address_space() + int(sys.argv[2]) * 2**20
resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
try:
    densest.read(sys.argv[1])
    print("read")
except MemoryError:
    print("MemoryError")
except BaseException as error:
    print("other", type(error).__name__, error)
print("still running")
"""


def test_reading_under_an_address_space_limit_raises_memory_error(tmp_path):
    # 1.3 million edges, 20 MB of text: reading them takes about 60 MB.
    rows = np.random.default_rng(7).integers(0, 2**18, size=(1_300_000, 2))
    path = tmp_path / "graph.txt"
    path.write_text("\n".join(f"{u} {v}" for u, v in rows.tolist()) + "\n")
    outcomes = set()
    for threads in ("1", "3", None):
        environment = dict(os.environ)
        environment.pop("OMP_NUM_THREADS", None)
        if threads is not None:
            environment["OMP_NUM_THREADS"] = threads
        for margin_mib in range(0, 200, 10):
            done = subprocess.run([sys.executable, "-c", UNDER_A_LIMIT, str(path), str(margin_mib)],
                                  capture_output=True, text=True, env=environment, timeout=300)
            where = f"{margin_mib} MiB more, OMP_NUM_THREADS={threads}: {done.stdout!r} {done.stderr[-400:]!r}"
            assert done.returncode == 0, where
            lines = done.stdout.splitlines()
            assert lines in (["read", "still running"], ["MemoryError", "still running"]), where
            outcomes.add(lines[0])
    # The margins reach from too little to enough.
    assert outcomes == {"read", "MemoryError"}


# In a fresh interpreter whose address space leaves room for the stacks of
# about 30 threads: a run asked for more threads, by threads= or by
# OMP_NUM_THREADS, runs on those that can be started (the count is "at
# most"), as reading does; it neither fails nor raises.
FEW_THREADS_FIT = LIMITED_INTERPRETER + r"""
graph = densest.read(sys.argv[1])
limit = address_space() + 256 * 2**20
resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
settings = {} if sys.argv[2] == "environment" else {"threads": 1024}
runs = {
    "exact": lambda: densest.densest_subgraph(graph, **settings).fraction,
    "gap": lambda: densest.densest_subgraph(graph, exact=False, **settings).fraction,
    "decompose": lambda: densest.decompose(graph, **settings)[0].fraction,
    "top": lambda: densest.top_densest(graph, 1, **settings)[0].fraction,
}
for name, run in runs.items():
    try:
        print(name, run())
    except BaseException as error:
        print(name, type(error).__name__, error)
print("still running")
"""


@pytest.mark.parametrize("asked_by", ["environment", "argument"])
def test_more_threads_than_the_address_space_holds_run_on_fewer(tmp_path, asked_by):
    path = tmp_path / "k4.txt"
    path.write_text("".join(f"{u} {v}\n" for u, v in K4_WITH_TAIL))
    environment = dict(os.environ)
    environment.pop("OMP_NUM_THREADS", None)
    if asked_by == "environment":
        environment["OMP_NUM_THREADS"] = "1024"
    done = subprocess.run([sys.executable, "-c", FEW_THREADS_FIT, str(path), asked_by], capture_output=True,
                          text=True, env=environment, timeout=300)
    assert done.returncode == 0, done.stderr[-400:]
    assert done.stdout.splitlines() == ["exact (3, 2)", "gap (3, 2)", "decompose (3, 2)", "top (3, 2)",
                                        "still running"], done.stdout
