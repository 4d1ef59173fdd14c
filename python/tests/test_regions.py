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

import brute_force
import densest
from conftest import K4_WITH_TAIL, ctrl_c_during, run_cli


def brute_force_levels(graph):
    """The decomposition by its definition (brute_force.levels) on the edge
    count: (density, members) per level."""
    return [(density, members) for members, density, _ in
            brute_force.levels(graph.nodes, lambda chosen: graph.subgraph(chosen).number_of_edges())]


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
    (lambda g: densest.top_densest(g, 2, memory_budget=0), ValueError),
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


@pytest.mark.parametrize("name, run", [
    ("decompose", lambda graph: densest.decompose(graph)),
    ("top_densest", lambda graph: densest.top_densest(graph, 3)),
], ids=["decompose", "top_densest"])
def test_ctrl_c_at_the_end_keeps_what_was_proved(name, run):
    # The signal comes during the run, at a stop check or after the last one
    # (ctrl_c_during): the KeyboardInterrupt carries what was proved, all of
    # it when the run had proved everything asked for.
    rng = np.random.default_rng(5)
    graph = densest._core.graph_from_edge_array(rng.integers(0, 3000, size=(30_000, 2)))
    expected = run(graph)
    assert expected.stopped_by == "optimal"
    for ending in ctrl_c_during(lambda: run(graph), name, tries=40):
        if ending == "after the call":
            continue
        partial = ending.partial_result
        assert isinstance(partial, densest.Regions)
        assert partial.stopped_by in ("interrupt", "optimal")
        if partial.stopped_by == "optimal":
            assert [r.vertices for r in partial] == [r.vertices for r in expected]
        else:
            assert [r.vertices for r in partial] == [r.vertices for r in expected][:len(partial)]
            assert len(partial) < len(expected)


def random_weighted_graph(rng, with_priors):
    """Up to 8 nodes, edge weights of decimals, whole numbers and zeros (so
    that ties and weightless remainders occur), some node weights "prior"."""
    n = rng.randint(1, 8)
    graph = nx.Graph()
    graph.add_nodes_from(range(n))
    for u, v in itertools.combinations(range(n), 2):
        if rng.random() < 0.45:
            graph.add_edge(u, v, weight=rng.choice([0, 1, 2, 0.5, 1.25, 3]))
    for u in range(n):
        if with_priors and rng.random() < 0.4:
            graph.nodes[u]["prior"] = rng.choice([0, 1, 2.5])
    return graph


def weight_within(graph, chosen):
    """w(E(chosen)) + a(chosen), exactly."""
    inside = graph.subgraph(chosen)
    return (sum(Fraction(str(w)) for _, _, w in inside.edges(data="weight", default=1))
            + sum(Fraction(str(a)) for _, a in inside.nodes(data="prior", default=0)))


def brute_force_weighted_top(graph, k):
    """The weighted top sets by their definition (brute_force.top_sets):
    (sorted members, density, weight) per set."""
    return [(sorted(members), density, total) for members, density, total in
            brute_force.top_sets(graph.nodes, lambda chosen: weight_within(graph, chosen), k)]


def test_weighted_top_densest_against_brute_force():
    rng = random.Random(5)
    for trial in range(30):
        graph = random_weighted_graph(rng, with_priors=trial % 2 == 1)
        expected = brute_force_weighted_top(graph, 20)
        found = densest.top_densest(graph, 20, weight="weight", vertex_weight="prior")
        assert [sorted(s.vertices) for s in found] == [vertices for vertices, _, _ in expected], trial
        assert [Fraction(*s.fraction) for s in found] == [density for _, density, _ in expected], trial
        assert [Fraction(*s.weight) for s in found] == [total for _, _, total in expected], trial
        assert found.complete == (len(expected) < 20)


def test_weighted_top_densest_in_the_edge_arrays_terms():
    edges = np.array([(1, 2), (2, 3), (1, 3), (4, 5), (5, 6), (7, 8)])
    found = densest.top_densest(edges, 10, weight=[2.5, 2.5, 2.5, 1.5, 0.5, 0])
    assert [s.fraction for s in found] == [(5, 2), (3, 4)]
    assert [s.weight for s in found] == [(15, 2), (3, 2)]
    assert [s.vertices for s in found] == [[1, 2, 3], [4, 5]]
    assert found.complete and found.density_of[4] == Fraction(3, 4)
    # Every weight 1: the unweighted sets, which carry no weight.
    plain = densest.top_densest(edges, 10)
    ones = densest.top_densest(edges, 10, weight=[1] * 6)
    assert [(s.vertices, s.fraction, s.edges) for s in ones] == [(s.vertices, s.fraction, s.edges) for s in plain]
    assert plain[0].weight is None and ones[0].weight == (3, 1)


def brute_force_weighted_levels(graph):
    """The weighted decomposition by its definition (brute_force.levels), W
    the edge and vertex weights: (sorted members, density, weight added)."""
    return [(sorted(members), density, added) for members, density, added in
            brute_force.levels(graph.nodes, lambda chosen: weight_within(graph, chosen))]


def test_weighted_decompose_against_brute_force():
    rng = random.Random(8)
    for trial in range(25):
        graph = random_weighted_graph(rng, with_priors=trial % 2 == 1)
        expected = brute_force_weighted_levels(graph)
        found = densest.decompose(graph, weight="weight", vertex_weight="prior")
        assert found.complete
        assert [sorted(level.vertices) for level in found] == [vertices for vertices, _, _ in expected], trial
        assert [Fraction(*level.fraction) for level in found] == [density for _, density, _ in expected], trial
        # A graph of no edge and no vertex weight carries no weights.
        assert [Fraction(*level.weight) if level.weight else Fraction(level.edges) for level in found] == [
            added for _, _, added in expected], trial
        assert all(found.density_of[v] == density for vertices, density, _ in expected for v in vertices)


def test_regions_past_the_memory_budget_carry_bounds():
    """K30, K10 and a path: the K30's cut needs 23,655 bytes above the
    flow's 1 MiB, the K10's 2,985. The top set whose cut does not fit is the
    certified gap's, with its bound, and the rounds after it are proved; a
    decomposition ends at the level whose test does not fit."""
    graph = nx.complete_graph(30)
    graph.update(nx.relabel_nodes(nx.complete_graph(10), lambda v: v + 30))
    graph.add_edges_from([(40, 41), (41, 42)])
    budget = (1 << 20) + 10000
    sets = densest.top_densest(graph, 5, memory_budget=budget)
    assert [len(s.vertices) for s in sets] == [30, 10, 3]
    assert [s.proved for s in sets] == [False, True, True]
    assert sets[0].density <= sets[0].upper <= sets[0].density * (1 + 2e-4)
    assert sets[1].upper is None and sets.complete
    assert all(s.proved for s in densest.top_densest(graph, 5))

    prism = nx.circular_ladder_graph(50)
    prism.update(nx.relabel_nodes(nx.complete_graph(8), lambda v: v + 100))
    levels = densest.decompose(prism, memory_budget=(1 << 20) + 5000)
    assert [level.proved for level in levels] == [True, False]
    assert levels[1].fraction == (3, 2) and levels[1].upper == 3.5
    assert not levels.complete and levels.stopped_by == "memory_budget"
    whole = densest.decompose(prism)
    assert whole.complete and all(level.proved for level in whole)
