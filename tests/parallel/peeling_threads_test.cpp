// The level-by-level peeling with every level and scan on the threads, on a
// graph with hubs, so that many threads lower the same degrees at once: the
// core numbers and core sizes of the minimum-degree peeling on one thread,
// every time. (Under ThreadSanitizer this is also the race check of the
// peeling's threads.)
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "graph.h"
#include "graph_text.h"
#include "min_degree_peeling.h"
#include "parallel_peeling.h"
#include "simple_graph.h"

namespace {

// Edges between ids drawn with a bias to small ones (the product of two
// uniform draws), so that the first few vertices are neighbours of most.
simple_graph hub_graph(uint64_t seed, int n, int edges) {
    test_support::random_stream random{seed};
    std::set<std::pair<int32_t, int32_t>> pairs;
    while (static_cast<int>(pairs.size()) < edges) {
        const auto draw = [&] {
            return static_cast<int32_t>(random.below(static_cast<uint64_t>(n)) * random.below(static_cast<uint64_t>(n)) /
                                        static_cast<uint64_t>(n));
        };
        const int32_t u = draw();
        const int32_t w = static_cast<int32_t>(random.below(static_cast<uint64_t>(n)));
        if (u != w) pairs.insert({std::min(u, w), std::max(u, w)});
    }
    std::vector<int32_t> endpoints;
    for (const auto& [u, w] : pairs) {
        endpoints.push_back(u);
        endpoints.push_back(w);
    }
    return simple_graph_from(build_adjacency_list(n, endpoints));
}

TEST(PeelingThreads, EveryLayerOnTheThreadsGivesTheCoresOfTheSerialPeeling) {
    const simple_graph g = hub_graph(11, 4000, 40000);
    const peeling_outcome plain = peel_min_degree(g);
    ASSERT_GE(plain.max_core, 5);
    for (const int threads : {2, 4, 8}) {
        for (int repeat = 0; repeat < 6; ++repeat) {
            parallel_peeling_settings settings;
            settings.threads = threads;
            settings.serial_arcs = -1;
            settings.parallel_step = 1;
            settings.scan_step = 1;
            // Every other run takes what is left as a subgraph at every
            // level, and overflows the threads' stacks; the bounds between
            // near and far vertices are tight.
            settings.compact_share = repeat % 2 == 0 ? 0.0 : 1.0;
            settings.own_stack = repeat % 2 == 0 ? 4096 : 2;
            settings.bound_floor = repeat % 3;
            const parallel_peeling_outcome got = peel_in_parallel(g, settings);
            ASSERT_EQ(got.peel.core_number, plain.core_number) << threads << " threads";
            ASSERT_EQ(got.peel.core_vertices, plain.core_vertices) << threads << " threads";
            ASSERT_EQ(got.peel.core_edges, plain.core_edges) << threads << " threads";
            ASSERT_EQ(edges_within(g, got.peel.best_set), got.peel.best_edges);
        }
    }
}

}  // namespace
