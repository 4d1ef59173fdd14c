// The level-by-level peeling against the minimum-degree peeling on one
// thread: the same core numbers and core sizes exactly, a first set that
// recounts to its density and is at least as dense as every k-core, and the
// same outcome for 1, 2, 3 and 16 threads. The size limits are lowered so
// that small graphs take every way: all level by level on the threads, all
// on the calling thread, a mixture, levels whose removals overflow the
// threads' own stacks into the queue, tight and loose bounds between the
// vertices scanned at every level and the far ones, the decrements to hubs
// counted by each thread apart (in tables that fill up, too), the rest taken as a subgraph at
// every level, a remainder peeled by minimum degree after some levels, and
// the whole graph by minimum degree.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "exact_support.h"
#include "min_degree_peeling.h"
#include "parallel_peeling.h"
#include "simple_graph.h"

namespace {

using exact_test::edge_list;
using exact_test::graph_of;

struct named_graph {
    std::string name;
    simple_graph graph;
};

std::vector<named_graph> test_graphs() {
    std::vector<named_graph> graphs;
    graphs.push_back({"empty", graph_of(0, {})});
    graphs.push_back({"isolated vertices", graph_of(5, {})});
    // A star: 0 joined to 1 .. 30; one level, one layer.
    edge_list star;
    for (int leaf = 1; leaf <= 30; ++leaf) star.push_back({0, leaf});
    graphs.push_back({"star", graph_of(31, star)});
    // A path 0 - 1 - ... - 39: level 1 eats it from both ends, a layer of
    // two vertices at a time, twenty layers.
    edge_list path;
    for (int u = 0; u + 1 < 40; ++u) path.push_back({u, u + 1});
    graphs.push_back({"path", graph_of(40, path)});
    // K8 on 0 .. 7, a tail 7 - 8 - ... - 17, vertices 18 and 19 alone:
    // levels 0, 1 and 7, the densest set the clique.
    edge_list clique_tail;
    for (int u = 0; u < 8; ++u)
        for (int w = u + 1; w < 8; ++w) clique_tail.push_back({u, w});
    for (int u = 7; u < 17; ++u) clique_tail.push_back({u, u + 1});
    graphs.push_back({"clique and tail", graph_of(20, clique_tail)});
    graphs.push_back({"sparse random", exact_test::random_graph(4, 300, 0.01, 0, 0.0)});
    graphs.push_back({"planted dense part", exact_test::random_graph(5, 200, 0.03, 30, 0.6)});
    graphs.push_back({"dense random", exact_test::random_graph(6, 60, 0.5, 0, 0.0)});
    graphs.push_back({"R-MAT 2^10", exact_test::rmat_graph(7, 10, 8)});
    graphs.push_back({"R-MAT 2^12", exact_test::rmat_graph(8, 12, 6)});
    return graphs;
}

// The ways through the peeling, by the limits; `tail_fraction` sets
// serial_arcs to that share of the graph's 2m (-1: never).
struct way {
    const char* name;
    double tail_fraction;
    int64_t parallel_step;
    int64_t scan_step = 1;
    double compact_share = 0.0;
    int own_stack = 4096;
    int64_t bound_floor = 0;
    int64_t hub_degree = 0;
    int hub_table_bits = 12;
};
const way ways[] = {
    {"level by level, every step on the threads", -1.0, 1},
    {"level by level, every step on the calling thread", -1.0, int64_t{1} << 40, int64_t{1} << 40},
    {"level by level, large steps on the threads", -1.0, 16, 64},
    {"level by level, the threads' stacks overflowing into the queue", -1.0, 1, 1, 0.0, 1},
    {"level by level, every vertex near (no far ones)", -1.0, 1, 1, 0.0, 4096, int64_t{1} << 30},
    {"level by level, the default bound", -1.0, 1, 1, 0.0, 4096, 16},
    {"level by level, hubs' decrements counted apart", -1.0, 1, 1, 0.0, 4096, 0, 2},
    {"level by level, hubs counted apart, tight bounds, small stacks", -1.0, 1, 1, 0.0, 2, 0, 5},
    {"level by level, hubs counted apart in tables that fill up", -1.0, 1, 1, 0.0, 4096, 16, 1, 2},
    {"hubs counted apart, a subgraph at every level", -1.0, 1, 1, 1.0, 4096, 0, 3, 3},
    {"a subgraph of what is left at every level", -1.0, 1, 1, 1.0},
    {"a subgraph once most lists lead out, one thread's steps", -1.0, int64_t{1} << 40, int64_t{1} << 40, 0.5},
    {"the last cores by minimum degree", 0.4, 4, 4, 0.5},
    {"the whole graph by minimum degree", 1.0, 1},
};

parallel_peeling_settings settings_for(const way& w, const simple_graph& g, int threads) {
    parallel_peeling_settings settings;
    settings.threads = threads;
    settings.parallel_step = w.parallel_step;
    settings.scan_step = w.scan_step;
    settings.compact_share = w.compact_share;
    settings.own_stack = w.own_stack;
    settings.bound_floor = w.bound_floor;
    settings.hub_degree = w.hub_degree;
    settings.hub_table_bits = w.hub_table_bits;
    settings.serial_arcs = w.tail_fraction < 0 ? -1
                                               : static_cast<int64_t>(w.tail_fraction *
                                                                      static_cast<double>(g.neighbours.size()));
    return settings;
}

void expect_same_cores(const peeling_outcome& got, const peeling_outcome& plain) {
    EXPECT_EQ(got.core_number, plain.core_number);
    EXPECT_EQ(got.max_core, plain.max_core);
    EXPECT_EQ(got.core_vertices, plain.core_vertices);
    EXPECT_EQ(got.core_edges, plain.core_edges);
}

// The first set is a set of the graph with the density it claims, at least
// that of every k-core.
void expect_sound_first_set(const simple_graph& g, const peeling_outcome& got) {
    EXPECT_TRUE(std::is_sorted(got.best_set.begin(), got.best_set.end()));
    EXPECT_EQ(std::set<int32_t>(got.best_set.begin(), got.best_set.end()).size(), got.best_set.size());
    EXPECT_EQ(edges_within(g, got.best_set), got.best_edges);
    if (vertex_count(g) == 0) {
        EXPECT_TRUE(got.best_set.empty());
        return;
    }
    const density_fraction recounted = reduced(got.best_edges, static_cast<int64_t>(got.best_set.size()));
    EXPECT_EQ(recounted.num, got.best.num);
    EXPECT_EQ(recounted.den, got.best.den);
    for (size_t k = 0; k < got.core_vertices.size(); ++k)
        EXPECT_FALSE(denser(density_fraction{got.core_edges[k], got.core_vertices[k]}, got.best)) << "the " << k << "-core";
}

TEST(ParallelPeeling, SameCoresAsTheMinimumDegreePeelingAndADenseFirstSet) {
    for (const named_graph& graph : test_graphs()) {
        const simple_graph& g = graph.graph;
        const peeling_outcome plain = peel_min_degree(g);
        for (const way& w : ways) {
            SCOPED_TRACE(graph.name + ", " + w.name);
            parallel_peeling_outcome first;
            for (const int threads : {1, 2, 3, 16}) {
                SCOPED_TRACE(std::to_string(threads) + " threads");
                const parallel_peeling_outcome got = peel_in_parallel(g, settings_for(w, g, threads));
                expect_same_cores(got.peel, plain);
                expect_sound_first_set(g, got.peel);
                if (w.tail_fraction >= 1.0) {
                    EXPECT_EQ(got.tail_k, 0);
                    EXPECT_EQ(got.peel.best_set, plain.best_set);
                }
                if (w.tail_fraction < 0 && vertex_count(g) > 0 && edge_count(g) > 0) {
                    EXPECT_EQ(got.tail_k, -1);
                    EXPECT_GT(got.levels, 0);
                }
                if (w.own_stack == 1 && threads > 1 && graph.name == "R-MAT 2^12") {
                    EXPECT_GT(got.handed_to_queue, 0);
                }
                if (w.hub_degree > 0 && threads > 1 && graph.name == "R-MAT 2^12") {
                    EXPECT_GT(got.hub_decrements, 0);
                }
                if (w.bound_floor == 0 && got.levels > 2) {
                    EXPECT_GT(got.bounds, 0);  // far vertices came back to the scans
                }
                if (w.compact_share >= 1.0 && got.levels > 1) {
                    EXPECT_GT(got.stages, 0);
                }
                if (threads == 1) {
                    first = got;
                    continue;
                }
                // Nothing depends on the threads.
                EXPECT_EQ(got.peel.best_set, first.peel.best_set);
                EXPECT_EQ(got.peel.best_edges, first.peel.best_edges);
                EXPECT_EQ(got.levels, first.levels);
                EXPECT_EQ(got.stages, first.stages);
                EXPECT_EQ(got.tail_k, first.tail_k);
            }
        }
    }
}

// The remainder goes to the minimum-degree peeling at the first level end
// where it fits serial_arcs: sweeping the limit over the core sizes of a
// graph with many levels moves that point through many levels, and each
// time the cores match and the first set stays sound.
TEST(ParallelPeeling, TheRemainderCanBeHandedOverAtAnyLevel) {
    const simple_graph g = exact_test::rmat_graph(9, 11, 10);
    const peeling_outcome plain = peel_min_degree(g);
    ASSERT_GE(plain.max_core, 8);
    std::set<int64_t> handed_over_at;
    for (size_t k = 0; k < plain.core_edges.size(); ++k) {
        SCOPED_TRACE("limit: the " + std::to_string(k) + "-core's lists");
        parallel_peeling_settings settings;
        settings.threads = 3;
        settings.parallel_step = 8;
        settings.serial_arcs = 2 * plain.core_edges[k];
        const parallel_peeling_outcome got = peel_in_parallel(g, settings);
        expect_same_cores(got.peel, plain);
        expect_sound_first_set(g, got.peel);
        // What was handed over is a core within the limit, and no larger
        // core within it was peeled level by level.
        ASSERT_GE(got.tail_k, 0);
        const size_t tail = static_cast<size_t>(got.tail_k);
        EXPECT_LE(2 * plain.core_edges[tail], settings.serial_arcs);
        for (size_t j = 0; j < tail; ++j)
            if (2 * plain.core_edges[j] <= settings.serial_arcs) {
                EXPECT_EQ(plain.core_vertices[j], plain.core_vertices[tail]) << "the " << j << "-core";
            }
        handed_over_at.insert(got.tail_k);
    }
    EXPECT_GE(handed_over_at.size(), 5u);
}

TEST(ParallelPeeling, FindsTheDensestSetOfSmallGraphsWithinHalfTheOptimum) {
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        const simple_graph g = exact_test::random_graph(seed, 14, 0.2, 6, 0.9);
        parallel_peeling_settings settings;
        settings.threads = 2;
        settings.serial_arcs = -1;
        settings.parallel_step = 1;
        const peeling_outcome got = peel_in_parallel(g, settings).peel;
        const density_fraction optimum = exact_test::brute_force_densest(g).best;
        EXPECT_FALSE(denser(got.best, optimum)) << "seed " << seed;
        EXPECT_FALSE(denser(optimum, density_fraction{2 * got.best.num, got.best.den})) << "seed " << seed;
    }
}

}  // namespace
