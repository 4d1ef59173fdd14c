"""Weighted answers of the module against the brute force over every vertex
set, and against the command line on the same data: random small graphs
with integer or decimal weights (some written with exponents), zero
weights, repeated pairs, self-loops and vertex weights, given as a
NetworkX multigraph (a missing edge attribute counting 1, a missing node
attribute 0), a NumPy edge array with a weight sequence, pairs with
Decimals, a SciPy matrix with weight=True, the NetworkX drop-in, and an
edge list, a Matrix Market, a native and a bin32w file read with
densest.read(weighted=True)."""

import json
import random
import struct
import subprocess
from decimal import Decimal
from fractions import Fraction

import networkx as nx
import numpy as np
import pytest
import scipy.sparse as sp

import densest
import densest.nx
from brute_force import densest as densest_by_trying

# name, n, records, integer weights, chance of a zero weight, of a repeated
# pair, of a self-loop, of a vertex weight
SHAPES = [
    ("integers", 7, 12, True, 0.1, 0.15, 0.1, 0.0),
    ("decimals", 8, 14, False, 0.1, 0.15, 0.1, 0.0),
    ("decimal priors", 9, 16, False, 0.2, 0.1, 0.05, 0.5),
    ("integer priors", 9, 18, True, 0.1, 0.2, 0.1, 0.4),
    ("many zeros", 8, 16, True, 0.6, 0.1, 0.1, 0.3),
    ("sparse", 10, 8, False, 0.0, 0.0, 0.2, 0.3),
]
SEEDS = range(8)


def weight_text(rng, integers, zero):
    """A weight as the text a file holds."""
    if rng.random() < zero:
        return rng.choice(["0", "0.0"])
    if integers:
        return str(rng.randint(1, 50))
    digits = rng.randint(1, 6)
    k = rng.randint(1, 20 * 10 ** digits)
    form = rng.randrange(3)
    if form == 0:
        return str(Decimal(k).scaleb(-digits))
    if form == 1:
        return f"{k}e-{digits}"
    return f"{Decimal(k).scaleb(-digits - 1)}E+1"


def draw(shape, seed):
    """(records [(u, v, text)], priors {u: text})."""
    _, n, count, integers, zero, repeat, loop, prior = shape
    rng = random.Random(f"{shape[0]} {seed}")
    records = []
    while len(records) < count:
        if records and rng.random() < repeat:
            u, v, _ = rng.choice(records)
            if rng.random() < 0.5:
                u, v = v, u
        elif rng.random() < loop:
            u = v = rng.randrange(n)
        else:
            u, v = rng.sample(range(n), 2)
        records.append((u, v, weight_text(rng, integers, zero)))
    u, v, w = records[0]
    if Decimal(w) == 0:
        records[0] = (u, v, "1")
    present = sorted({u for u, _, _ in records} | {v for _, v, _ in records})
    priors = {u: weight_text(rng, integers, zero) for u in present if rng.random() < prior}
    return records, priors


def brute_force(records, priors):
    """(fraction, largest densest set) by trying every non-empty set."""
    vertex = {}
    edge = {}
    for u, v, w in records:
        if u == v:
            vertex[u] = vertex.get(u, 0) + Fraction(Decimal(w))
        else:
            key = (min(u, v), max(u, v))
            edge[key] = edge.get(key, 0) + Fraction(Decimal(w))
    for u, a in priors.items():
        vertex[u] = vertex.get(u, 0) + Fraction(Decimal(a))
    present = sorted({u for u, _, _ in records} | {v for _, v, _ in records})

    def weight(chosen):
        return sum(vertex.get(u, 0) for u in chosen) + sum(w for (u, v), w in edge.items()
                                                           if u in chosen and v in chosen)
    best, largest = densest_by_trying(present, weight)
    return (best.numerator, best.denominator), sorted(largest)


def networkx_form(records, priors, rng):
    G = nx.MultiGraph()
    for u, v, w in records:
        if Decimal(w) == 1 and rng.random() < 0.5:
            G.add_edge(u, v)  # no attribute: weight 1
        else:
            G.add_edge(u, v, weight=float(w) if rng.random() < 0.5 else Decimal(w))
    for u, a in priors.items():
        G.nodes[u]["prior"] = float(a)
    return G


def scipy_form(records, n):
    """A matrix whose stored entries are the records, or None when a pair
    comes up more often than its two entries can hold."""
    entries = {}
    for u, v, w in records:
        for key in ((u, v), (v, u)):
            if key not in entries:
                entries[key] = float(w)
                break
        else:
            return None
    rows, columns = zip(*entries)
    return sp.csr_array((list(entries.values()), (rows, columns)), shape=(n, n))


def other_files(folder, records, n, integers):
    """The records as a Matrix Market real file (ids from 1), a native file
    and, with integer weights, a bin32w file: (format, path, id shift)."""
    mtx = folder / "graph.mtx"
    mtx.write_text(f"%%MatrixMarket matrix coordinate real general\n{n} {n} {len(records)}\n" +
                   "".join(f"{u + 1} {v + 1} {w}\n" for u, v, w in records))
    native = folder / "graph.native"
    native.write_text(f"{n} {len(records)}\n" + "".join(f"{u} {v} {w}\n" for u, v, w in records))
    files = [("mtx", mtx, 1), ("native", native, 0)]
    if integers:
        binary = folder / "graph.bin32w"
        binary.write_bytes(b"".join(struct.pack("<III", u, v, int(Decimal(w))) for u, v, w in records))
        files.append(("bin32w", binary, 0))
    return files


def answer(result):
    return result.fraction, sorted(result.vertices), result.optimal


def cli_answer(cli, path, *options):
    done = subprocess.run([cli, "--json", "--silent", "--weighted", *options, str(path)], capture_output=True,
                          text=True)
    assert done.returncode == 0, done.stderr
    summary = json.loads(done.stdout)
    return (summary["density_num"], summary["density_den"]), sorted(int(v) for v in summary["vertices"]), \
        summary["optimal"]


@pytest.mark.parametrize("shape", SHAPES, ids=[s[0] for s in SHAPES])
def test_every_form_gives_the_brute_force_optimum(cli, tmp_path, shape):
    for seed in SEEDS:
        records, priors = draw(shape, seed)
        fraction, largest = brute_force(records, priors)
        expected = (fraction, largest, True)
        case = f"seed {seed}: {records} priors {priors}"
        rng = random.Random(seed)

        graph = tmp_path / "graph.txt"
        graph.write_text("".join(f"{u} {v} {w}\n" for u, v, w in records))
        prior_file = tmp_path / "priors.txt"
        prior_file.write_text("".join(f"{u} {a}\n" for u, a in priors.items()))
        prior_options = ["--vertex-weights", str(prior_file)] if priors else []
        assert cli_answer(cli, graph, *prior_options) == expected, case
        read = densest.read(graph, weighted=True, vertex_weights=prior_file if priors else None)
        assert answer(densest.densest_subgraph(read)) == expected, case
        for form, path, shift in other_files(tmp_path, records, shape[1], shape[3]):
            shifted_priors = tmp_path / "shifted_priors.txt"
            shifted_priors.write_text("".join(f"{u + shift} {a}\n" for u, a in priors.items()))
            read = densest.read(path, form, weighted=True, vertex_weights=shifted_priors if priors else None)
            fraction_read, vertices_read, optimal_read = answer(densest.densest_subgraph(read))
            assert (fraction_read, [v - shift for v in vertices_read], optimal_read) == expected, (form, case)

        G = networkx_form(records, priors, rng)
        assert answer(densest.densest_subgraph(G, weight="weight", vertex_weight="prior")) == expected, case
        named = densest.densest_subgraph(nx.relabel_nodes(G, lambda u: f"n{u:02d}"), weight="weight",
                                         vertex_weight="prior")
        assert (named.fraction, sorted(named.vertices), named.optimal) == \
            (fraction, [f"n{u:02d}" for u in largest], True), case

        if priors:
            # The other forms carry no vertex weights: the records' own answer.
            fraction, largest = brute_force(records, {})
            expected = (fraction, largest, True)
        if not priors:
            density, nodes = densest.nx.densest_subgraph(G, weight="weight")
            assert (density, sorted(nodes)) == (fraction[0] / fraction[1], largest), case
        edges = np.array([(u, v) for u, v, _ in records])
        assert answer(densest.densest_subgraph(edges, weight=[float(w) for _, _, w in records])) == expected, case
        pairs = [(u, v) for u, v, _ in records]
        assert answer(densest.densest_subgraph(pairs, weight=[Decimal(w) for _, _, w in records])) == expected, case
        A = scipy_form(records, shape[1])
        if A is not None:
            assert answer(densest.densest_subgraph(A, weight=True)) == expected, case


@pytest.mark.parametrize("shape", SHAPES[:3], ids=[s[0] for s in SHAPES[:3]])
def test_the_certified_gap_brackets_the_optimum(shape):
    for seed in SEEDS:
        records, priors = draw(shape, seed)
        (num, den), _ = brute_force(records, priors)
        G = networkx_form(records, priors, random.Random(seed))
        result = densest.densest_subgraph(G, weight="weight", vertex_weight="prior", gap=1e-3)
        case = f"seed {seed}: {records} priors {priors}"
        assert Fraction(*result.fraction) <= Fraction(num, den), case
        assert result.upper_bound >= num / den * (1 - 1e-12), case
        if result.optimal:
            assert result.fraction == (num, den), case
