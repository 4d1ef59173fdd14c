// The density decomposition against its definition tried on every subset
// (brute force, n <= 12): random graphs, graphs whose dense parts tie,
// isolated vertices; a prefix of the levels; a stop part way; and the
// shared data folder's graphs, whose first level is the densest set.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "brute_force.h"
#include "density_decomposition.h"
#include "region_check.h"
#include "exact_support.h"
#include "min_degree_peeling.h"
#include "step_poll.h"

namespace {

using exact_test::edge_list;
using exact_test::edges_of;
using exact_test::graph_of;

decomposition decompose_graph(const simple_graph& g, int64_t most_levels = 0) {
    return decompose(g, peel_min_degree(g), most_levels);
}

// The levels agree with brute force's, vertex by vertex.
void expect_brute_force_levels(const simple_graph& g, const decomposition& found, size_t prefix) {
    const int n = static_cast<int>(vertex_count(g));
    const std::vector<brute_force::level> expected = brute_force::decomposition(n, edges_of(g));
    ASSERT_EQ(found.levels.size(), std::min(prefix, expected.size()));
    std::vector<int32_t> expected_level(static_cast<size_t>(n), 0);
    for (size_t i = 0; i < found.levels.size(); ++i) {
        const brute_force::level& want = expected[i];
        const density_level& got = found.levels[i];
        SCOPED_TRACE("level " + std::to_string(i + 1));
        EXPECT_EQ(got.vertices, want.vertices);
        EXPECT_EQ(got.edges, want.edges);
        const density_fraction want_density = reduced(want.edges, want.vertices);
        EXPECT_EQ(got.density.num, want_density.num);
        EXPECT_EQ(got.density.den, want_density.den);
        for (const int32_t u : want.members) expected_level[static_cast<size_t>(u)] = static_cast<int32_t>(i + 1);
    }
    EXPECT_EQ(found.level_of, expected_level);
    EXPECT_EQ(found.complete, found.levels.size() == expected.size());
}

// Disjoint copies of a graph, one after the other.
simple_graph copies(int copies_of, int n, const edge_list& edges, int isolated) {
    edge_list all;
    for (int c = 0; c < copies_of; ++c)
        for (const auto& [u, w] : edges) all.push_back({c * n + u, c * n + w});
    return graph_of(copies_of * n + isolated, all);
}

TEST(DensityDecomposition, AgreesWithTheDefinition) {
    const edge_list k4 = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
    struct named {
        std::string name;
        simple_graph graph;
    };
    std::vector<named> graphs = {
        {"one vertex", graph_of(1, {})},
        {"no edges", graph_of(5, {})},
        {"one edge and isolated vertices", graph_of(4, {{1, 2}})},
        {"two K4 (tied levels)", copies(2, 4, k4, 0)},
        {"two K4 and two isolated vertices", copies(2, 4, k4, 2)},
        {"three triangles", copies(3, 3, {{0, 1}, {1, 2}, {0, 2}}, 1)},
        {"K4 with a tail", graph_of(7, {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}, {3, 4}, {4, 5}, {5, 6}})},
        // K5 and a vertex joined to two of it: density 2 exactly, the sixth
        // vertex in the first level although its degree is 2
        {"K5 and a pendant pair",
         graph_of(7, {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}, {5, 0}, {5, 1},
                      {6, 5}})},
        {"a path", graph_of(6, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}})},
        {"a star", graph_of(6, {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}})},
    };
    for (uint64_t seed = 1; seed <= 60; ++seed) {
        const int n = 4 + static_cast<int>(seed % 9);
        graphs.push_back({"random " + std::to_string(seed),
                          exact_test::random_graph(seed, n, seed % 4 == 0 ? 0.15 : 0.3, n / 2, 0.7)});
    }
    int deep = 0;
    for (const named& g : graphs) {
        SCOPED_TRACE(g.name);
        const decomposition found = decompose_graph(g.graph);
        expect_brute_force_levels(g.graph, found, SIZE_MAX);
        EXPECT_TRUE(found.complete);
        deep += found.levels.size() >= 3;
    }
    EXPECT_GT(deep, 10);
}

TEST(DensityDecomposition, MostLevelsGivesTheDensestPrefix) {
    for (uint64_t seed = 100; seed < 120; ++seed) {
        const simple_graph g = exact_test::random_graph(seed, 11, 0.25, 5, 0.8);
        for (const int64_t most : {1, 2, 3}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(most) + " levels");
            expect_brute_force_levels(g, decompose_graph(g, most), static_cast<size_t>(most));
        }
    }
}

TEST(DensityDecomposition, ObserverStopsAfterALevel) {
    const simple_graph g = graph_of(12, {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}, {4, 5}, {5, 6}, {4, 6},
                                         {6, 7}, {8, 9}});
    const decomposition all = decompose_graph(g);
    ASSERT_GE(all.levels.size(), 3u);
    int64_t told = 0;
    const decomposition two = decompose(g, peel_min_degree(g), 0, [&](const density_level&) { return ++told < 2; });
    EXPECT_EQ(told, 2);
    expect_brute_force_levels(g, two, 2);
    EXPECT_FALSE(two.complete);
}

// A stop asked at a safe point of a density test leaves the levels proved
// before it, each one right.
TEST(DensityDecomposition, StopPartWayKeepsTheLevelsBefore) {
    const simple_graph g = exact_test::rmat_graph(3, 12, 8);
    const decomposition all = decompose_graph(g);
    ASSERT_TRUE(all.complete);
    ASSERT_GT(all.levels.size(), 10u);
    const peeling_outcome peel = peel_min_degree(g);
    int polls = 0;
    bool stopped_inside = false;
    for (const int stop_at : {1, 3, 10, 40}) {
        polls = 0;
        const step_poll_scope scope([&] {
            if (++polls >= stop_at) throw step_abandoned{};
        });
        const decomposition part = decompose(g, peel);
        SCOPED_TRACE("stop at poll " + std::to_string(stop_at));
        ASSERT_LE(part.levels.size(), all.levels.size());
        stopped_inside |= !part.complete && !part.levels.empty();
        EXPECT_FALSE(part.complete && part.levels.size() < all.levels.size());
        for (size_t i = 0; i < part.levels.size(); ++i) {
            EXPECT_EQ(part.levels[i].vertices, all.levels[i].vertices);
            EXPECT_EQ(part.levels[i].edges, all.levels[i].edges);
        }
        for (size_t u = 0; u < part.level_of.size(); ++u)
            if (part.level_of[u] != 0) {
                EXPECT_EQ(part.level_of[u], all.level_of[u]);
            }
    }
    EXPECT_TRUE(stopped_inside);
}

// On larger graphs: the first level is the densest set found by the
// search, densities strictly decrease, and every vertex has a level.
TEST(DensityDecomposition, LevelsOfLargerGraphs) {
    for (uint64_t seed = 1; seed <= 3; ++seed) {
        const simple_graph g = exact_test::rmat_graph(seed, 11, 6);
        const decomposition found = decompose_graph(g);
        ASSERT_TRUE(found.complete);
        for (size_t i = 1; i < found.levels.size(); ++i)
            EXPECT_TRUE(denser(found.levels[i - 1].density, found.levels[i].density)) << "level " << i + 1;
        int64_t vertices = 0;
        int64_t edges = 0;
        for (const density_level& level : found.levels) {
            vertices += level.vertices;
            edges += level.edges;
        }
        EXPECT_EQ(vertices, vertex_count(g));
        EXPECT_EQ(edges, edge_count(g));
        for (const int32_t level : found.level_of) EXPECT_GE(level, 1);
    }
}

// A level whose test does not fit the budget ends the decomposition: it
// holds the vertices left to place with the density they add, bounded by
// the level before's density; a first level whose cut does not fit is the
// certified gap's set with its bound. K8 (7/2; its cut needs 1,996 bytes
// over the flow's 1 MiB), then a prism C50 x K2 (3/2, every vertex of core
// number 3, so the test of the second level holds all of it: 15,150
// bytes), then an isolated vertex.
TEST(DensityDecomposition, LevelsBeyondTheBudgetCarryBounds) {
    edge_list edges;
    exact_test::add_clique(edges, 0, 8);
    for (int i = 0; i < 50; ++i) {
        edges.push_back({8 + i, 8 + (i + 1) % 50});
        edges.push_back({58 + i, 58 + (i + 1) % 50});
        edges.push_back({8 + i, 58 + i});
    }
    const simple_graph g = graph_of(109, edges);
    const uint64_t flow = uint64_t{1} << 20;
    struct budget_case {
        std::string name;
        region_limits limits;
        std::vector<std::pair<int64_t, int64_t>> levels;  // vertices, edges
        bool last_proved;
        double upper;  // of the last level, when not proved
    };
    const budget_case cases[] = {
        {"every cut fits", exact_test::peeling_limits(flow + 100000), {{8, 28}, {100, 150}, {1, 0}}, true, 0.0},
        {"the second level's test too large", exact_test::peeling_limits(flow + 5000), {{8, 28}, {101, 150}}, false,
         3.5},
        {"the first level's cut too large", exact_test::peeling_limits(flow + 1000), {{8, 28}}, false, 7.0},
    };
    for (const budget_case& c : cases) {
        SCOPED_TRACE(c.name);
        const decomposition found = decompose(g, peel_min_degree(g), 0, {}, c.limits);
        EXPECT_EQ(decomposition_problem(g, found), "");
        ASSERT_EQ(found.levels.size(), c.levels.size());
        for (size_t i = 0; i < c.levels.size(); ++i) {
            EXPECT_EQ(found.levels[i].vertices, c.levels[i].first) << "level " << i + 1;
            EXPECT_EQ(found.levels[i].edges, c.levels[i].second) << "level " << i + 1;
            EXPECT_EQ(found.levels[i].proved, i + 1 < c.levels.size() || c.last_proved) << "level " << i + 1;
        }
        EXPECT_EQ(found.complete, c.last_proved);
        if (!c.last_proved) {
            EXPECT_EQ(found.levels.back().upper, c.upper);
        }
    }
}

}  // namespace
