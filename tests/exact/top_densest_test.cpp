// The top dense sets against brute force (every subset of the graph left,
// n <= 12), with tied parts, isolated vertices and more rounds asked than
// the graph has; and on larger graphs against the rounds done plainly: a
// fresh single-set search on the graph left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brute_force.h"
#include "dense_core.h"
#include "exact_search.h"
#include "exact_support.h"
#include "min_degree_peeling.h"
#include "region_check.h"
#include "top_densest.h"

namespace {

using exact_test::edge_list;
using exact_test::edges_of;
using exact_test::graph_of;

TEST(TopDensestSets, AgreeWithBruteForce) {
    const edge_list k4 = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
    struct named {
        std::string name;
        simple_graph graph;
    };
    edge_list two_k4 = k4;
    for (const auto& [u, w] : k4) two_k4.push_back({u + 4, w + 4});
    std::vector<named> graphs = {
        {"no edges", graph_of(4, {})},
        {"two K4, one joining edge, two isolated vertices",
         graph_of(10, [&] {
             edge_list e = two_k4;
             e.push_back({3, 4});
             return e;
         }())},
        {"two K4 (one set: their union)", graph_of(8, two_k4)},
        {"K4 with a tail", graph_of(7, {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}, {3, 4}, {4, 5}, {5, 6}})},
        {"a star", graph_of(6, {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}})},
    };
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        const int n = 4 + static_cast<int>(seed % 9);
        graphs.push_back({"random " + std::to_string(seed),
                          exact_test::random_graph(seed, n, seed % 3 == 0 ? 0.15 : 0.3, n / 2, 0.7)});
    }
    int stopped_early = 0;
    for (const named& g : graphs) {
        for (const int k : {1, 3, 20}) {
            SCOPED_TRACE(g.name + ", k = " + std::to_string(k));
            const std::vector<brute_force::level> expected =
                brute_force::top_densest(static_cast<int>(vertex_count(g.graph)), edges_of(g.graph), k);
            const top_sets found = top_densest_sets(g.graph, peel_min_degree(g.graph), k);
            ASSERT_EQ(found.sets.size(), expected.size());
            for (size_t i = 0; i < expected.size(); ++i) {
                EXPECT_EQ(found.sets[i].members, expected[i].members) << "set " << i + 1;
                EXPECT_EQ(found.sets[i].edges, expected[i].edges) << "set " << i + 1;
                const density_fraction d = reduced(expected[i].edges, expected[i].vertices);
                EXPECT_EQ(found.sets[i].density.num, d.num);
                EXPECT_EQ(found.sets[i].density.den, d.den);
            }
            EXPECT_EQ(found.no_edges_left, static_cast<int>(expected.size()) < k);
            stopped_early += found.no_edges_left;
        }
    }
    EXPECT_GT(stopped_early, 20);
}

// Each round is the densest set of the graph left, as a fresh search on the
// subgraph of the vertices left finds it: R-MAT graphs, whose densities fall
// fast, and many rounds of road grids, whose sets are near one density and
// whose later rounds start from core bounds tightened by many peelings.
TEST(TopDensestSets, EachRoundIsTheGraphLeftsDensestSet) {
    struct rounds_case {
        std::string name;
        simple_graph graph;
        size_t rounds;
    };
    std::vector<rounds_case> cases;
    for (uint64_t seed = 1; seed <= 3; ++seed)
        cases.push_back({"rmat seed " + std::to_string(seed), exact_test::rmat_graph(seed, 11, 8), 8});
    for (uint64_t seed = 1; seed <= 2; ++seed)
        cases.push_back({"road seed " + std::to_string(seed), exact_test::road_graph(seed, 30, 30, 0.3, 0.1), 40});
    for (const rounds_case& c : cases) {
        const simple_graph& g = c.graph;
        const top_sets found = top_densest_sets(g, peel_min_degree(g), static_cast<int64_t>(c.rounds));
        ASSERT_TRUE(found.sets.size() == c.rounds || (found.no_edges_left && found.sets.size() > 8))
            << c.name << ": " << found.sets.size() << " sets";
        std::vector<char> alive(static_cast<size_t>(vertex_count(g)), 1);
        for (size_t i = 0; i < found.sets.size(); ++i) {
            SCOPED_TRACE(c.name + ", set " + std::to_string(i + 1));
            const induced_subgraph left = induce(g, alive);
            const peeling_outcome peel = peel_min_degree(left.graph);
            const exact_outcome plain = prove_densest(
                extract_core(left.graph, peel.core_number, core_order_for(peel.best)), peel.best_set, peel.best_edges);
            ASSERT_TRUE(plain.proved);
            std::vector<int32_t> expected;
            for (const int32_t u : plain.set) expected.push_back(left.original[static_cast<size_t>(u)]);
            EXPECT_EQ(found.sets[i].members, expected);
            EXPECT_EQ(found.sets[i].edges, plain.set_edges);
            for (const int32_t u : expected) alive[static_cast<size_t>(u)] = 0;
        }
    }
}

// A round whose cut does not fit the budget (or every round, with only the
// certified gap) takes the certified gap's set and carries its bound; the
// rounds after it go on exactly on the graph left. K30, K10 and a path of
// three: the K30's cut needs 23,655 bytes over the flow's 1 MiB, the K10's
// 2,985.
TEST(TopDensestSets, RoundsBeyondTheBudgetCarryBounds) {
    edge_list edges;
    exact_test::add_clique(edges, 0, 30);
    exact_test::add_clique(edges, 30, 10);
    edges.push_back({40, 41});
    edges.push_back({41, 42});
    const simple_graph g = graph_of(43, edges);
    const uint64_t flow = uint64_t{1} << 20;
    struct budget_case {
        std::string name;
        region_limits limits;
        std::vector<bool> proved;
        std::vector<double> upper;  // of the sets not proved: the largest core number of the graph left
    };
    region_limits without_gap;
    without_gap.cut_memory_budget = 1;
    const budget_case cases[] = {
        {"every cut fits", exact_test::peeling_limits(flow + 100000), {true, true, true}, {0, 0, 0}},
        {"the first cut too large", exact_test::peeling_limits(flow + 10000), {false, true, true}, {29, 0, 0}},
        {"no cut fits", exact_test::peeling_limits(1), {false, false, false}, {29, 9, 1}},
        {"the gap only", exact_test::peeling_limits(flow + 100000, true), {false, false, false}, {29, 9, 1}},
        {"a budget but no certified run: every cut made", without_gap, {true, true, true}, {0, 0, 0}},
    };
    std::vector<int32_t> first(30), second(10);
    for (int32_t u = 0; u < 30; ++u) first[static_cast<size_t>(u)] = u;
    for (int32_t u = 0; u < 10; ++u) second[static_cast<size_t>(u)] = 30 + u;
    const std::vector<std::vector<int32_t>> expected = {first, second, {40, 41, 42}};
    for (const budget_case& c : cases) {
        SCOPED_TRACE(c.name);
        const top_sets found = top_densest_sets(g, peel_min_degree(g), 5, {}, c.limits);
        EXPECT_EQ(top_sets_problem(g, found), "");
        ASSERT_EQ(found.sets.size(), 3u);
        EXPECT_TRUE(found.no_edges_left);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(found.sets[i].members, expected[i]) << "set " << i + 1;
            EXPECT_EQ(found.sets[i].proved, c.proved[i]) << "set " << i + 1;
            if (!c.proved[i]) {
                EXPECT_EQ(found.sets[i].upper, c.upper[i]) << "set " << i + 1;
            }
        }
    }
}

}  // namespace
