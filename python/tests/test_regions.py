"""densest.decompose and densest.top_densest: the command line's levels and
sets, in the caller's labels, with exact fractions; a prefix with levels=;
more sets asked than the graph has; brute force on small graphs; settings
that cannot be used."""

import itertools
import random
from fractions import Fraction

import networkx as nx
import numpy as np
import pytest

import densest
from conftest import K4_WITH_TAIL, run_cli


def brute_force_levels(graph):
    """The decomposition by its definition: every subset X of what is left,
    the largest density (|E(B + X)| - |E(B)|) / |X|, the largest such X."""
    nodes = list(graph.nodes)
    placed, levels = set(), []
    while len(placed) < len(nodes):
        rest = [v for v in nodes if v not in placed]
        base = graph.subgraph(placed).number_of_edges()
        best = None
        for size in range(1, len(rest) + 1):
            for chosen in itertools.combinations(rest, size):
                added = graph.subgraph(placed | set(chosen)).number_of_edges() - base
                key = (Fraction(added, size), size)
                if best is None or key > best[0]:
                    best = (key, set(chosen))
        levels.append((best[0][0], best[1]))
        placed |= best[1]
    return levels


@pytest.mark.parametrize("seed", range(12))
def test_decompose_agrees_with_brute_force(seed):
    rng = random.Random(seed)
    graph = nx.gnp_random_graph(rng.randint(4, 9), rng.choice([0.2, 0.35, 0.5]), seed=seed)
    graph.add_node("isolated")
    found = densest.decompose(graph)
    expected = brute_force_levels(graph)
    assert [Fraction(*level.fraction) for level in found] == [density for density, _ in expected]
    assert [set(level.vertices) for level in found] == [members for _, members in expected]
    assert found.complete and found.stopped_by == "optimal"
    assert found.density_of == {v: density for density, members in expected for v in members}


def test_decompose_keeps_labels_and_matches_the_command_line(cli, fixture_file):
    summary = run_cli(cli, fixture_file, "--decompose")
    found = densest.decompose(K4_WITH_TAIL)
    assert [level.fraction for level in found] == [(l["density_num"], l["density_den"]) for l in summary["levels"]]
    assert [len(level.vertices) for level in found] == [l["vertices"] for l in summary["levels"]]
    assert [level.edges for level in found] == [l["edges"] for l in summary["levels"]]
    assert found[0].vertices == ["a", "b", "c", "d"]
    assert found.density_of["a"] == Fraction(3, 2)
    assert all(isinstance(d, Fraction) for d in found.density_of.values())
    # The same from the file: ids, ascending.
    from_file = densest.decompose(densest.read(fixture_file))
    assert from_file[0].vertices == [10, 11, 12, 13]


def test_levels_gives_the_densest_prefix():
    graph = nx.disjoint_union_all([nx.complete_graph(k) for k in (6, 5, 4, 3)])
    every = densest.decompose(graph)
    assert [level.fraction for level in every] == [(5, 2), (2, 1), (3, 2), (1, 1)]
    two = densest.decompose(graph, levels=2)
    assert [level.fraction for level in two] == [level.fraction for level in every[:2]]
    assert not two.complete and two.stopped_by == "optimal"
    assert set(two.density_of) == set(every[0].vertices) | set(every[1].vertices)


def test_top_densest_with_more_sets_asked_than_rounds():
    # Two K4 joined by an edge, a triangle, a path and an isolated vertex.
    k4 = list(itertools.combinations(range(4), 2))
    edges = k4 + [(u + 4, v + 4) for u, v in k4] + [(3, 4), (8, 9), (9, 10), (8, 10), (11, 12), (12, 13)]
    graph = nx.Graph(edges)
    graph.add_node(14)
    found = densest.top_densest(graph, 10)
    assert [s.fraction for s in found] == [(13, 8), (1, 1), (2, 3)]
    assert [sorted(s.vertices) for s in found] == [list(range(8)), [8, 9, 10], [11, 12, 13]]
    assert found.complete and 14 not in found.density_of
    assert [s.fraction for s in densest.top_densest(np.array(edges), 1)] == [(13, 8)]


@pytest.mark.parametrize("call, error", [
    (lambda g: densest.top_densest(g, 0), ValueError),
    (lambda g: densest.top_densest(g, True), TypeError),
    (lambda g: densest.decompose(g, levels=0), ValueError),
    (lambda g: densest.decompose(g, levels=1.5), TypeError),
    (lambda g: densest.decompose(g, threads=0), ValueError),
    (lambda g: densest.decompose(g, time_limit=-1.0), ValueError),
])
def test_settings_that_cannot_be_used(call, error):
    with pytest.raises(error):
        call(K4_WITH_TAIL)


def test_time_limit_keeps_what_was_proved_before():
    # A limit that has passed at the first stop check: nothing proved, and
    # the run says why.
    graph = nx.disjoint_union_all([nx.complete_graph(k) for k in (6, 5, 4, 3)])
    for run in (lambda: densest.decompose(graph, time_limit=1e-12), lambda: densest.top_densest(graph, 3, time_limit=1e-12)):
        stopped = run()
        assert stopped.stopped_by == "time" and not stopped.complete
        assert len(stopped) == 0 and stopped.density_of == {}
