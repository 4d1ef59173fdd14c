// The compact graph, the peeling and the cores, each against a plain
// version: the lists of the solvers' graph, repeated removal of every
// vertex below k, and brute force over all subsets.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "dense_core.h"
#include "graph_text.h"
#include "exact_support.h"
#include "min_degree_peeling.h"
#include "simple_graph.h"
#include "step_poll.h"

namespace {

using exact_test::edge_list;
using exact_test::graph_of;
using exact_test::random_graph;

std::vector<int32_t> list_of_vertex(const simple_graph& g, int64_t u) {
    return {g.neighbours.begin() + g.offsets[static_cast<size_t>(u)],
            g.neighbours.begin() + g.offsets[static_cast<size_t>(u) + 1]};
}

// The k-core by removing every vertex of degree below k until none is left.
std::vector<char> plain_core(const simple_graph& g, int64_t k) {
    const int64_t n = vertex_count(g);
    std::vector<char> alive(static_cast<size_t>(n), 1);
    for (bool changed = true; changed;) {
        changed = false;
        for (int64_t u = 0; u < n; ++u) {
            if (!alive[static_cast<size_t>(u)]) continue;
            int64_t d = 0;
            for (const int32_t w : list_of_vertex(g, u)) d += alive[static_cast<size_t>(w)];
            if (d < k) {
                alive[static_cast<size_t>(u)] = 0;
                changed = true;
            }
        }
    }
    return alive;
}

TEST(SimpleGraph, SameNeighboursAsTheListsAscendingAndEdgesPaired) {
    //   0 - 3     the edges are given in scrambled orientation and order
    //   | \ |
    //   1   2 - 4      5 isolated
    const simple_graph g = graph_of(6, {{3, 0}, {2, 4}, {0, 1}, {2, 0}, {3, 2}});
    EXPECT_EQ(vertex_count(g), 6);
    EXPECT_EQ(edge_count(g), 5);
    EXPECT_EQ(list_of_vertex(g, 0), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(list_of_vertex(g, 2), (std::vector<int32_t>{0, 3, 4}));
    EXPECT_TRUE(list_of_vertex(g, 5).empty());

    // Edge e is the e-th pair u < w in walking order; both entries share it.
    const std::vector<int32_t> ids = edge_ids(g);
    const std::vector<std::pair<int, int>> pairs = {{0, 1}, {0, 2}, {0, 3}, {2, 3}, {2, 4}};
    for (int64_t u = 0; u < 6; ++u)
        for (int64_t a = g.offsets[static_cast<size_t>(u)]; a < g.offsets[static_cast<size_t>(u) + 1]; ++a) {
            const int w = g.neighbours[static_cast<size_t>(a)];
            const std::pair<int, int> pair{std::min<int>(static_cast<int>(u), w), std::max<int>(static_cast<int>(u), w)};
            EXPECT_EQ(pairs[static_cast<size_t>(ids[static_cast<size_t>(a)])], pair) << "entry " << a;
        }

    // The solvers' lists in that numbering: arc 2e at the smaller endpoint.
    const adjacency_list lists = adjacency_list_from(g);
    for (int64_t u = 0; u < 6; ++u)
        for (const list_entry& entry : list_of(lists, u)) {
            const auto& pair = pairs[static_cast<size_t>(entry.second / 2)];
            EXPECT_EQ(entry.second % 2 == 0 ? pair.first : pair.second, u);
        }
    EXPECT_EQ(simple_graph_from(lists).neighbours, g.neighbours);
}

// A graph large enough (5 million list entries) to be built by sorting the
// lists in parallel instead of the transpose: the same ascending lists.
TEST(SimpleGraph, LargeGraphsListsAreTheSortedInputLists) {
    // u joined to u + s (mod n) for 13 distinct steps s below n / 2: simple,
    // and the edges are given in a scrambled order, so no list is ascending.
    test_support::random_stream random{5};
    const int64_t n = 200000;
    std::set<int64_t> steps;
    while (steps.size() < 13) steps.insert(1 + static_cast<int64_t>(random.below(n / 2 - 1)));
    std::vector<std::pair<int32_t, int32_t>> edges;
    for (int64_t u = 0; u < n; ++u)
        for (const int64_t step : steps) edges.push_back({static_cast<int32_t>(u), static_cast<int32_t>((u + step) % n)});
    for (size_t i = edges.size() - 1; i > 0; --i) std::swap(edges[i], edges[random.below(i + 1)]);
    std::vector<int32_t> endpoints;
    for (const auto& [u, w] : edges) {
        endpoints.push_back(u);
        endpoints.push_back(w);
    }
    const adjacency_list lists = build_adjacency_list(n, endpoints);
    const simple_graph g = simple_graph_from(lists);
    ASSERT_EQ(g.offsets, std::vector<int64_t>(lists.offsets.begin(), lists.offsets.end()));
    for (int64_t u = 0; u < n; ++u) {
        std::vector<int32_t> expected;
        for (const list_entry& entry : list_of(lists, u)) expected.push_back(entry.first);
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(list_of_vertex(g, u), expected) << "vertex " << u;
    }
}

TEST(SimpleGraph, NumberingRefusesListsThatAreNotAscending) {
    // 0 - 2 - 1, with vertex 2's list written [1, 0].
    simple_graph g = graph_of(3, {{0, 2}, {1, 2}});
    std::swap(g.neighbours[2], g.neighbours[3]);
    EXPECT_THROW(edge_ids(g), std::invalid_argument);
}

TEST(SimpleGraph, InducedSubgraphKeepsInnerEdgesAndMapsBack) {
    const simple_graph g = random_graph(7, 40, 0.2, 0, 0.0);
    std::vector<char> keep(40, 0);
    for (int u = 0; u < 40; u += 3) keep[static_cast<size_t>(u)] = 1;
    const induced_subgraph sub = induce(g, keep);
    ASSERT_EQ(sub.original.size(), 14u);
    std::set<std::pair<int, int>> expected;
    for (int64_t u = 0; u < 40; ++u)
        for (const int32_t w : list_of_vertex(g, u))
            if (keep[static_cast<size_t>(u)] && keep[static_cast<size_t>(w)]) expected.insert({u, w});
    std::set<std::pair<int, int>> got;
    for (int64_t i = 0; i < vertex_count(sub.graph); ++i) {
        const std::vector<int32_t> list = list_of_vertex(sub.graph, i);
        EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
        for (const int32_t j : list) got.insert({sub.original[static_cast<size_t>(i)], sub.original[static_cast<size_t>(j)]});
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(edges_within(g, sub.original), edge_count(sub.graph));
}

// Random shapes: sparse, dense, a planted dense part, several components.
struct shape {
    int n;
    double background;
    int dense;
    double planted;
};
const shape shapes[] = {{1, 0.0, 0, 0.0},   {12, 0.15, 0, 0.0}, {14, 0.5, 0, 0.0},  {14, 0.1, 6, 0.9},
                        {60, 0.05, 12, 0.7}, {80, 0.02, 0, 0.0}, {200, 0.03, 25, 0.5}};

TEST(Peeling, CoreNumbersAndTheDensestRemainder) {
    for (const shape& s : shapes)
        for (uint64_t seed = 1; seed <= 12; ++seed) {
            SCOPED_TRACE("n " + std::to_string(s.n) + " seed " + std::to_string(seed));
            const simple_graph g = random_graph(seed, s.n, s.background, s.dense, s.planted);
            const peeling_outcome peel = peel_min_degree(g);
            const int64_t n = vertex_count(g);

            // Core numbers: u is in the k-core exactly for k <= core_number[u].
            int32_t largest = 0;
            for (int64_t k = 0;; ++k) {
                const std::vector<char> core = plain_core(g, k);
                bool any = false;
                for (int64_t u = 0; u < n; ++u) {
                    EXPECT_EQ(core[static_cast<size_t>(u)] != 0, peel.core_number[static_cast<size_t>(u)] >= k)
                        << "vertex " << u << " k " << k;
                    any = any || core[static_cast<size_t>(u)] != 0;
                }
                if (!any) break;
                largest = static_cast<int32_t>(k);
                std::vector<int32_t> members;
                for (int64_t u = 0; u < n; ++u)
                    if (core[static_cast<size_t>(u)]) members.push_back(static_cast<int32_t>(u));
                ASSERT_LT(static_cast<size_t>(k), peel.core_vertices.size());
                EXPECT_EQ(peel.core_vertices[static_cast<size_t>(k)], static_cast<int64_t>(members.size()));
                EXPECT_EQ(peel.core_edges[static_cast<size_t>(k)], edges_within(g, members));
                // Every core is a remainder of a minimum-degree peeling.
                EXPECT_FALSE(denser(density_fraction{edges_within(g, members), static_cast<int64_t>(members.size())},
                                    peel.best));
            }
            EXPECT_EQ(peel.max_core, largest);
            EXPECT_EQ(peel.core_vertices.size(), static_cast<size_t>(largest) + 1);

            // The remainder recounts to its fraction, and is at least half the optimum.
            EXPECT_EQ(edges_within(g, peel.best_set), peel.best_edges);
            EXPECT_TRUE(std::is_sorted(peel.best_set.begin(), peel.best_set.end()));
            const density_fraction recounted = reduced(peel.best_edges, static_cast<int64_t>(peel.best_set.size()));
            EXPECT_EQ(recounted.num, peel.best.num);
            EXPECT_EQ(recounted.den, peel.best.den);
            if (n <= 14) {
                const density_fraction optimum = exact_test::brute_force_densest(g).best;
                EXPECT_FALSE(denser(optimum, density_fraction{2 * peel.best.num, peel.best.den}));
                EXPECT_FALSE(denser(peel.best, optimum));
            }
        }
}

TEST(Peeling, EmptyGraph) {
    const peeling_outcome peel = peel_min_degree(graph_of(0, {}));
    EXPECT_TRUE(peel.best_set.empty());
    EXPECT_EQ(peel.best.num, 0);
    EXPECT_EQ(peel.best.den, 1);
}

TEST(DenseCore, ThresholdOfCoreNumbersAndShrinkingAgree) {
    const simple_graph g = random_graph(3, 200, 0.03, 25, 0.5);
    const peeling_outcome peel = peel_min_degree(g);
    const dense_core two = extract_core(g, peel.core_number, 2);
    for (int64_t k = 2; k <= peel.max_core + 1; ++k) {
        const dense_core direct = extract_core(g, peel.core_number, k);
        const dense_core shrunk = shrink_core(two, k);
        EXPECT_EQ(shrunk.original, direct.original);
        EXPECT_EQ(shrunk.graph.neighbours, direct.graph.neighbours);
        std::vector<int32_t> expected;
        const std::vector<char> plain = plain_core(g, k);
        for (int32_t u = 0; u < 200; ++u)
            if (plain[static_cast<size_t>(u)]) expected.push_back(u);
        EXPECT_EQ(direct.original, expected) << "k " << k;
    }
}

TEST(DenseCore, CeilingCoreKeepsTheLargestDensestSetWhenTheOptimumIsAnInteger) {
    // K5 on 0..4 and vertex 5 joined to 0 and 1: 12 edges on 6 vertices,
    // density 2, the largest densest set is all six vertices.
    edge_list edges = {{0, 5}, {1, 5}};
    for (int u = 0; u < 5; ++u)
        for (int w = u + 1; w < 5; ++w) edges.push_back({u, w});
    const simple_graph g = graph_of(6, edges);
    ASSERT_EQ(exact_test::brute_force_densest(g).largest, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    const peeling_outcome peel = peel_min_degree(g);
    const density_fraction optimum{2, 1};
    EXPECT_EQ(extract_core(g, peel.core_number, core_order_for(optimum)).original.size(), 6u);
    // The (floor + 1)-core would drop vertex 5.
    EXPECT_EQ(extract_core(g, peel.core_number, optimum.num / optimum.den + 1).original.size(), 5u);
}

// Extracting a core reaches safe points (step_poll.h) along its work, so
// that a stop asked meanwhile is answered soon: on a graph of many short
// lists (most vertices left out) and on one of long lists (a dense core),
// the step is given up at the first safe point, and a whole extraction
// meets one at least every 8192 vertices and before each of its two passes
// over the lists.
TEST(DenseCore, ExtractionReachesSafePointsAlongItsWork) {
    struct extraction {
        const char* name;
        simple_graph graph;
        int64_t k;
    };
    // 100 000 vertices on a cycle, a 2-core, and K6 on six of them: the 3-core.
    edge_list cycle;
    const int n = 100000;
    for (int u = 0; u < n; ++u) cycle.push_back({u, (u + 1) % n});
    for (int u = 0; u < 6; ++u)
        for (int w = u + 2; w < 6; ++w) cycle.push_back({u, w});
    const extraction extractions[] = {{"short lists, most left out", graph_of(n, cycle), 3},
                                      {"long lists, all kept", random_graph(7, 2200, 0.9, 0, 0.0), 1}};
    for (const extraction& s : extractions) {
        SCOPED_TRACE(s.name);
        const peeling_outcome peel = peel_min_degree(s.graph);
        int64_t polls = 0;
        {
            const step_poll_scope counting([&] { ++polls; });
            const dense_core core = extract_core(s.graph, peel.core_number, s.k);
            EXPECT_EQ(core.k, s.k);
        }
        EXPECT_GE(polls, vertex_count(s.graph) / 8192);
        EXPECT_GE(polls, 2);
        const step_poll_scope giving_up([] { throw step_abandoned{}; });
        EXPECT_THROW(extract_core(s.graph, peel.core_number, s.k), step_abandoned);
    }
}

}  // namespace
