// The exact search when its density tests run out of budget and it goes on
// by bisection above the set's density: the same optimum and the same
// largest densest set as brute force over all subsets (small graphs, among
// them graphs of several components with ties across them, a small dense
// component beside a large sparse one, and isolated vertices) and as
// Dinkelbach rounds of the Boost Graph Library's push-relabel on the whole
// graph (road-like grids, where the first tests do run out); and the whole
// exact run's answer on every thread count.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "boost_density_cut.h"
#include "dense_core.h"
#include "exact_run.h"
#include "exact_search.h"
#include "exact_support.h"
#include "min_degree_peeling.h"

namespace {

using exact_test::edge_list;

// Disjoint copies of graphs side by side, then `isolated` vertices.
simple_graph side_by_side(const std::vector<std::pair<int, edge_list>>& parts, int isolated) {
    edge_list edges;
    int base = 0;
    for (const auto& [n, part] : parts) {
        for (const auto& [u, w] : part) edges.push_back({base + u, base + w});
        base += n;
    }
    return exact_test::graph_of(base + isolated, edges);
}

edge_list clique(int n) {
    edge_list edges;
    for (int u = 0; u < n; ++u)
        for (int w = u + 1; w < n; ++w) edges.push_back({u, w});
    return edges;
}

edge_list cycle(int n) {
    edge_list edges;
    for (int u = 0; u < n; ++u) edges.push_back({u, (u + 1) % n});
    return edges;
}

// A cycle of n vertices, each joined to a hub, vertex n.
edge_list wheel(int n) {
    edge_list edges = cycle(n);
    for (int u = 0; u < n; ++u) edges.push_back({u, n});
    return edges;
}

// The triangular prism: 6 vertices, 9 edges, density 3/2 like K4.
const edge_list prism = {{0, 1}, {1, 2}, {0, 2}, {3, 4}, {4, 5}, {3, 5}, {0, 3}, {1, 4}, {2, 5}};

// The search with the given first budget (unset: the core's default),
// from the peeling's start in its core or (poor_start) from the first edge,
// density 1/2, in the 1-core, so that the guesses above it expose denser
// sets.
exact_outcome search(const simple_graph& g, std::optional<int64_t> first_budget, bool poor_start = false) {
    const peeling_outcome peel = peel_min_degree(g);
    exact_search_settings settings;
    settings.first_flow_budget = first_budget;
    if (poor_start) {
        for (int32_t u = 0; u < vertex_count(g); ++u)
            if (degree(g, u) > 0) {
                const int32_t w = g.neighbours[static_cast<size_t>(g.offsets[static_cast<size_t>(u)])];
                return prove_densest(extract_core(g, peel.core_number, 1), {std::min(u, w), std::max(u, w)}, 1, {}, {},
                                     settings);
            }
    }
    return prove_densest(extract_core(g, peel.core_number, core_order_for(peel.best)), peel.best_set, peel.best_edges,
                         {}, {}, settings);
}

TEST(BudgetedSearch, GivenUpTestsLeaveTheAnswerOfBruteForce) {
    struct named_graph {
        const char* name;
        simple_graph graph;
    };
    std::vector<named_graph> graphs = {
        {"two K4 and a path, tied across components",
         side_by_side({{4, clique(4)}, {4, clique(4)}, {3, {{0, 1}, {1, 2}}}}, 0)},
        {"K4 and the prism, tied, with isolated vertices", side_by_side({{4, clique(4)}, {6, prism}}, 3)},
        {"K5 beside a long cycle", side_by_side({{5, clique(5)}, {14, cycle(14)}}, 0)},
        {"a triangle beside a wheel of 12 spokes, and two isolated vertices",
         side_by_side({{3, clique(3)}, {13, wheel(12)}}, 2)},
        // From one edge, the first guess is the midpoint of 1/2 and half the
        // star's degree, 3/2: K4's density, proved by the guess itself.
        {"K4 beside a star of five leaves",
         side_by_side({{4, clique(4)}, {6, {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}}}}, 0)},
        {"one edge among isolated vertices", side_by_side({{2, {{0, 1}}}}, 6)},
        {"a 4 x 5 road grid", exact_test::road_graph(3, 4, 5, 0.4, 0.1)},
    };
    for (uint64_t seed = 1; seed <= 20; ++seed)
        graphs.push_back({"random", exact_test::random_graph(seed * 131, 16, 0.2, 6, 0.8)});
    int64_t given_up = 0;
    for (const named_graph& g : graphs) {
        SCOPED_TRACE(g.name);
        const auto want = exact_test::brute_force_densest(g.graph);
        const std::optional<int64_t> by_core = std::nullopt, at_once = 0;
        for (const auto& [budget, poor_start] : {std::pair{by_core, false}, std::pair{at_once, false},
                                                 std::pair{by_core, true}, std::pair{at_once, true}}) {
            if (poor_start && edge_count(g.graph) == 0) continue;
            SCOPED_TRACE("first budget " + (budget ? std::to_string(*budget) : std::string("by the core")) +
                         (poor_start ? ", from one edge" : ""));
            const exact_outcome got = search(g.graph, budget, poor_start);
            EXPECT_TRUE(got.proved);
            EXPECT_EQ(got.density.num, want.best.num);
            EXPECT_EQ(got.density.den, want.best.den);
            EXPECT_EQ(got.set, want.largest);
            EXPECT_EQ(got.set_edges, edges_within(g.graph, got.set));
            if (!budget) {
                EXPECT_EQ(got.tests_given_up, 0);
            }
            given_up += got.tests_given_up;
        }
    }
    EXPECT_GT(given_up, 0);
}

// Dinkelbach rounds of the library's push-relabel on Goldberg's network of
// the whole graph, from the whole graph: the optimum and, from the cut at
// it, the largest densest set.
exact_test::brute_force_answer boost_dinkelbach(const simple_graph& g) {
    density_fraction rho = reduced(edge_count(g), vertex_count(g));
    for (;;) {
        const boost_cut cut = boost_density_cut(g, rho.num, rho.den, boost_flow::push_relabel);
        if (cut.flow == 2 * edge_count(g) * rho.den) return {rho, cut.side};
        rho = reduced(edges_within(g, cut.side), static_cast<int64_t>(cut.side.size()));
    }
}

TEST(BudgetedSearch, RoadGridsAgainstTheLibrarysFlowOnTheWholeGraph) {
    struct grid {
        uint64_t seed;
        int w, h;
        double diagonal, removed;
    };
    // Densities just under 2 (most of the graph in the 2-core), exactly 2,
    // and above 2 (the 3-core), on grids large enough for the first tests
    // to pass many safe points.
    const grid grids[] = {
        {1, 50, 40, 0.1, 0.1}, {2, 60, 30, 0.15, 0.1}, {3, 45, 45, 0.3, 0.15}, {4, 40, 40, 0.02, 0.03}};
    int64_t given_up = 0;
    for (const grid& r : grids) {
        SCOPED_TRACE("road grid seed " + std::to_string(r.seed));
        const simple_graph g = exact_test::road_graph(r.seed, r.w, r.h, r.diagonal, r.removed);
        const auto want = boost_dinkelbach(g);
        for (const std::optional<int64_t> budget : {std::optional<int64_t>(), std::optional<int64_t>(1),
                                                    std::optional<int64_t>(0)}) {
            SCOPED_TRACE("first budget " + (budget ? std::to_string(*budget) : std::string("by the core")));
            const exact_outcome got = search(g, budget);
            EXPECT_TRUE(got.proved);
            EXPECT_EQ(got.density.num, want.best.num);
            EXPECT_EQ(got.density.den, want.best.den);
            EXPECT_EQ(got.set, want.largest);
            if (budget) {
                EXPECT_GE(got.tests_given_up, 1);
            }
            given_up += got.tests_given_up;
        }
    }
    EXPECT_GT(given_up, 4);
}

TEST(BudgetedSearch, TheWholeRunGivesOneAnswerOnEveryThreadCount) {
    const simple_graph g = exact_test::road_graph(5, 120, 80, 0.1, 0.1);
    const int threads = omp_get_max_threads();
    std::vector<exact_run_result> runs;
    for (const int t : {1, 2, 4}) {
        omp_set_num_threads(t);
        runs.push_back(exact_run(g, uint64_t{1} << 40, {}, {}));
    }
    omp_set_num_threads(threads);
    for (const exact_run_result& run : runs) {
        EXPECT_TRUE(run.proved);
        EXPECT_EQ(run.density.num, runs[0].density.num);
        EXPECT_EQ(run.density.den, runs[0].density.den);
        EXPECT_EQ(run.set, runs[0].set);
        EXPECT_EQ(run.rounds, runs[0].rounds);
        EXPECT_EQ(run.core_vertices, runs[0].core_vertices);
    }
}

}  // namespace
