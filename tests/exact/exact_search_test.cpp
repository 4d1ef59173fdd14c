// The rounds of the exact search: random small graphs against brute force
// over all subsets, from good and from poor starts (so that rounds which
// find a denser set run), with and without a solver's warm start; and every
// graph of the shared data folder against its known optimum and largest
// densest set, from either peeling and with the first test given up
// (skipped when the folder is absent).
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "dense_core.h"
#include "exact_search.h"
#include "exact_support.h"
#include "graph_text.h"
#include "known_graphs.h"
#include "min_degree_peeling.h"
#include "parallel_peeling.h"
#include "table_rows.h"

namespace {

using exact_test::brute_force_densest;
using exact_test::random_graph;

// The two ends of the first edge: a poor start of density 1/2.
std::vector<int32_t> first_edge(const simple_graph& g) {
    for (int32_t u = 0; u < vertex_count(g); ++u)
        if (degree(g, u) > 0) return {u, g.neighbours[static_cast<size_t>(g.offsets[static_cast<size_t>(u)])]};
    return {};
}

void expect_answer(const exact_outcome& got, const exact_test::brute_force_answer& want, const simple_graph& g) {
    EXPECT_TRUE(got.proved);
    EXPECT_EQ(got.density.num, want.best.num);
    EXPECT_EQ(got.density.den, want.best.den);
    EXPECT_EQ(got.set, want.largest);
    EXPECT_EQ(got.set_edges, edges_within(g, got.set));
}

TEST(ExactSearch, RandomGraphsAgainstBruteForce) {
    struct shape {
        int n;
        double background;
        int dense;
        double planted;
    };
    const shape shapes[] = {{2, 1.0, 0, 0.0},   {7, 0.3, 0, 0.0},  {10, 0.2, 5, 0.9},
                            {12, 0.35, 0, 0.0}, {14, 0.15, 7, 0.7}, {14, 0.6, 0, 0.0}};
    int64_t improving_rounds = 0;
    for (const shape& s : shapes)
        for (uint64_t seed = 1; seed <= 25; ++seed) {
            const simple_graph g = random_graph(seed * 977, s.n, s.background, s.dense, s.planted);
            if (edge_count(g) == 0) continue;
            SCOPED_TRACE("n " + std::to_string(s.n) + " seed " + std::to_string(seed));
            const auto want = brute_force_densest(g);
            const peeling_outcome peel = peel_min_degree(g);

            // The peeling's start, pruned to its core.
            const exact_outcome from_peel = prove_densest(extract_core(g, peel.core_number, core_order_for(peel.best)),
                                                          peel.best_set, peel.best_edges);
            expect_answer(from_peel, want, g);
            EXPECT_GE(from_peel.rounds, 1);
            EXPECT_EQ(from_peel.core_k, core_order_for(want.best));

            // A poor start: one edge (density 1/2) in the 1-core.
            const std::vector<int32_t> edge = first_edge(g);
            int64_t rounds_seen = 0;
            const exact_outcome from_edge =
                prove_densest(extract_core(g, peel.core_number, 1), edge, 1, [&](const exact_round& round) {
                    EXPECT_EQ(round.round, ++rounds_seen);
                    return true;
                });
            expect_answer(from_edge, want, g);
            EXPECT_EQ(rounds_seen, from_edge.rounds);
            improving_rounds += from_edge.rounds - 1;

            // A solver's shares as the warm start, however poor.
            const dense_core core = extract_core(g, peel.core_number, 1);
            test_support::random_stream random{seed};
            std::vector<double> shares(static_cast<size_t>(edge_count(core.graph)));
            for (double& share : shares) share = static_cast<double>(random.below(1001)) / 1000.0;
            expect_answer(prove_densest(core, edge, 1, {}, shares), want, g);
        }
    EXPECT_GT(improving_rounds, 100);
}

TEST(ExactSearch, EdgelessGraphIsItsOwnLargestDensestSet) {
    const simple_graph g = exact_test::graph_of(3, {});
    const peeling_outcome peel = peel_min_degree(g);
    const exact_outcome got = prove_densest(extract_core(g, peel.core_number, 0), peel.best_set, peel.best_edges);
    EXPECT_TRUE(got.proved);
    EXPECT_EQ(got.density.num, 0);
    EXPECT_EQ(got.density.den, 1);
    EXPECT_EQ(got.set, (std::vector<int32_t>{0, 1, 2}));
}

TEST(ExactSearch, AStartDensityThatNoSetHasIsAFault) {
    // A triangle has no set of density 2; a start claiming it is refused.
    const simple_graph g = exact_test::graph_of(3, {{0, 1}, {1, 2}, {0, 2}});
    const peeling_outcome peel = peel_min_degree(g);
    try {
        prove_densest(extract_core(g, peel.core_number, 1), {0, 1}, 4);
        ADD_FAILURE() << "a start density of 2 was taken";
    } catch (const certificate_fault& fault) {
        EXPECT_STREQ(fault.what(), "no set of the start density 2/1 in the core");
    }
}

TEST(ExactSearch, StoppedAfterARoundKeepsTheDenserSetFound) {
    // K5 on 0..4 and a path 5 - 6 - 0, from the start {5, 6} (density 1/2):
    // the first round finds a denser set, the search is stopped there.
    exact_test::edge_list edges = {{5, 6}, {6, 0}};
    for (int u = 0; u < 5; ++u)
        for (int w = u + 1; w < 5; ++w) edges.push_back({u, w});
    const simple_graph g = exact_test::graph_of(7, edges);
    const peeling_outcome peel = peel_min_degree(g);
    const exact_outcome got =
        prove_densest(extract_core(g, peel.core_number, 1), {5, 6}, 1, [](const exact_round&) { return false; });
    EXPECT_FALSE(got.proved);
    EXPECT_EQ(got.rounds, 1);
    EXPECT_TRUE(denser(got.density, density_fraction{1, 2}));
    EXPECT_EQ(got.set_edges, edges_within(g, got.set));
    EXPECT_EQ(reduced(got.set_edges, static_cast<int64_t>(got.set.size())).num, got.density.num);
}

// ---- the shared data folder --------------------------------------------

class DataGraphTest : public testing::TestWithParam<std::string> {};

TEST_P(DataGraphTest, ProvesTheKnownOptimumAndFindsTheLargestDensestSet) {
    if (test_support::known_graphs(exact_test::data_dir()).empty())
        GTEST_SKIP() << "no graphs in " << exact_test::data_dir() << " (ground_truth.tsv not found)";
    const test_support::known_graph* known = test_support::find_known_graph(exact_test::data_dir(), GetParam());
    ASSERT_NE(known, nullptr);
    const simple_graph g = exact_test::load_data_graph(known->name);
    ASSERT_EQ(vertex_count(g), known->n);
    ASSERT_EQ(edge_count(g), known->m);

    // From either first peeling: by minimum degree, or level by level all
    // the way (the limits lowered from those of large graphs: tight bounds
    // of the scans, the rest as a subgraph once half its lists lead out) on
    // 1, 3 and 15 threads, which give the core numbers of the first and the
    // same first set as each other.
    const peeling_outcome plain = peel_min_degree(g);
    peeling_outcome on_one_thread;
    const std::vector<int32_t> listed = exact_test::listed_densest_set(known->name);
    // And from the minimum-degree peeling with the first test given up at
    // once, so that the search goes on by bisection above the first set's
    // density.
    exact_search_settings bisecting;
    bisecting.first_flow_budget = 0;
    for (const auto& [threads, settings] :
         {std::pair{0, exact_search_settings{}}, std::pair{1, exact_search_settings{}},
          std::pair{3, exact_search_settings{}}, std::pair{15, exact_search_settings{}}, std::pair{0, bisecting}}) {
        SCOPED_TRACE((threads == 0 ? std::string("minimum degree")
                                   : "level by level, " + std::to_string(threads) + " threads") +
                     (settings.first_flow_budget == 0 ? ", first test given up" : ""));
        parallel_peeling_settings level_by_level;
        level_by_level.threads = threads;
        level_by_level.serial_arcs = -1;
        level_by_level.parallel_step = 64;
        level_by_level.scan_step = 64;
        level_by_level.bound_floor = 0;
        level_by_level.compact_share = 0.5;
        const peeling_outcome peel = threads > 0 ? peel_in_parallel(g, level_by_level).peel : plain;
        EXPECT_EQ(peel.core_number, plain.core_number);
        EXPECT_EQ(peel.core_edges, plain.core_edges);
        if (threads == 1) on_one_thread = peel;
        if (threads > 1) {
            EXPECT_EQ(peel.best_set, on_one_thread.best_set);
            EXPECT_EQ(peel.best_edges, on_one_thread.best_edges);
        }
        const exact_outcome got = prove_densest(extract_core(g, peel.core_number, core_order_for(peel.best)),
                                                peel.best_set, peel.best_edges, {}, {}, settings);
        EXPECT_TRUE(got.proved);
        EXPECT_EQ(got.density.num, known->a);
        EXPECT_EQ(got.density.den, known->b);
        EXPECT_EQ(static_cast<int64_t>(got.set.size()), known->set_size);
        EXPECT_EQ(got.set_edges, known->set_edges);
        EXPECT_EQ(edges_within(g, got.set), known->set_edges);
        if (!listed.empty()) {
            EXPECT_EQ(got.set, listed);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(DataFolder, DataGraphTest,
                         testing::ValuesIn(test_support::known_graph_names(exact_test::data_dir())),
                         test_support::string_name());

}  // namespace
