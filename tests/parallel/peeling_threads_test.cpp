// The level-by-level peeling with every level and scan on the threads, on a
// graph with hubs, so that many threads lower the same degrees at once: the
// core numbers and core sizes of the minimum-degree peeling on one thread,
// every time; and the same for the weighted peeling's threshold cores.
// (Under ThreadSanitizer this is also the race check of the peelings'
// threads.)
#include <gtest/gtest.h>
#include <omp.h>

#include <set>
#include <utility>
#include <vector>

#include "graph.h"
#include "graph_text.h"
#include "min_degree_peeling.h"
#include "parallel_peeling.h"
#include "simple_graph.h"
#include "weighted_peeling.h"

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
            // Decrements to hubs counted by each thread apart, in tables
            // that fill up in every other run, or one by one.
            settings.hub_degree = repeat % 3 == 2 ? 0 : 8;
            settings.hub_table_bits = repeat % 2 == 0 ? 12 : 3;
            const parallel_peeling_outcome got = peel_in_parallel(g, settings);
            ASSERT_EQ(got.peel.core_number, plain.core_number) << threads << " threads";
            ASSERT_EQ(got.peel.core_vertices, plain.core_vertices) << threads << " threads";
            ASSERT_EQ(got.peel.core_edges, plain.core_edges) << threads << " threads";
            ASSERT_EQ(edges_within(g, got.peel.best_set), got.peel.best_edges);
        }
    }
}

// The hub graph's edges weighing 1..1000 by a hash of their ends, and
// every tenth vertex a weight of its own.
graph_weights hashed_weights(const simple_graph& g) {
    graph_weights weights;
    for (int64_t u = 0; u < vertex_count(g); ++u)
        for (int64_t a = g.offsets[static_cast<size_t>(u)]; a < g.offsets[static_cast<size_t>(u) + 1]; ++a) {
            const uint64_t w = static_cast<uint64_t>(g.neighbours[static_cast<size_t>(a)]);
            const uint64_t lo = std::min(static_cast<uint64_t>(u), w);
            const uint64_t hi = std::max(static_cast<uint64_t>(u), w);
            weights.edge_narrow.push_back(static_cast<uint32_t>(1 + (lo * 2654435761u + hi * 40503u) % 1000));
        }
    for (int64_t u = 0; u < vertex_count(g); ++u) weights.vertex.push_back(u % 10 == 0 ? 500 : 0);
    return weights;
}

TEST(WeightedPeelingThreads, EveryLayerOnTheThreadsGivesTheOutcomeOfOneThread) {
    struct {
        simple_graph graph;
        graph_weights weights;
    } g;
    g.graph = hub_graph(11, 4000, 40000);
    g.weights = hashed_weights(g.graph);
    weighted_peeling_settings serial;
    serial.serial_entries = INT64_MAX;
    const weighted_peeling_outcome plain = peel_min_weighted_degree(g.graph, g.weights, serial);
    ASSERT_GT(plain.pruned_below, 0u);
    weighted_peeling_settings on_threads;
    on_threads.serial_entries = 0;
    on_threads.parallel_entries = 1;
    const int threads_before = omp_get_max_threads();
    for (const int threads : {2, 4, 8}) {
        omp_set_num_threads(threads);
        for (int repeat = 0; repeat < 5; ++repeat) {
            const weighted_peeling_outcome got = peel_min_weighted_degree(g.graph, g.weights, on_threads);
            ASSERT_EQ(got.core_number, plain.core_number) << threads << " threads";
            ASSERT_EQ(got.pruned_below, plain.pruned_below) << threads << " threads";
            ASSERT_EQ(got.best_set, plain.best_set) << threads << " threads";
            ASSERT_EQ(got.best_units, plain.best_units) << threads << " threads";
        }
    }
    omp_set_num_threads(threads_before);
}

}  // namespace
